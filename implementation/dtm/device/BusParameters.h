#pragma once
// CBusParameters: the PROFIBUS bus parameters of the DTM's own master station as fifteen parameters
// of one parameter set (interface, station address, baud rate, highest station address, timing,
// scan range), mirrored with the driver through the pipe adapter. The user interfaces edit a working
// copy that is verified with the driver before it is committed; the set is stored in the DTM data
// set as the hexadecimal text of its 60 value bytes and printed in the DTM documentation.
//
// Threads: the frame's and the user interfaces' calls and the autodetection worker all reach the
// set; one lock serialises every access to the working copy and its flags. The lock is held across
// driver round trips, so a second caller waits for the first one's answers; the worker holds it only
// while it reads and writes one detected value, never while the driver detects. The worker never
// outlives the set: EndAutoDetect (the device's termination) stops it and waits for it.
#include "implementation/dtm/device/DeviceServices.h"
#include "implementation/dtm/device/MiniModel/ParameterDescriptionBuilder.h"
#include "implementation/dtm/device/MiniModel/VirtualMemory.h"
#include "implementation/dtm/device/PersistentText.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CQVMAdapter;
class CEnum32Parameter;
class CNumericParameter;
class CPrimitiveParameter;

class CBusParameters : public IDevicePersistence {
public:
    using DefaultsTable = std::map<_bstr_t, std::uint32_t>;

    // Neither argument is owned; both outlive the set.
    CBusParameters(IDeviceContainer* container, CQVMAdapter* adapter);
    ~CBusParameters() override;
    CBusParameters(const CBusParameters&) = delete;
    CBusParameters& operator=(const CBusParameters&) = delete;

    // ---- Persistence (the payload is the hexadecimal text of the 60 value bytes).
    // Refuses a text that is not hexadecimal or not 60 bytes long; the previous values stay.
    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override;
    bool IsModified() override;
    void ResetModified() override;
    void Print(IDeviceDocumentation& documentation);

    // ---- Construction, driver round trips, values.
    void Initialize(bool queryDriver, IUserControlNotifier* uiManager);
    void BuildParameters(bool queryDriver);
    void LoadDriverDefaults();
    void SendCommittedToDriver();
    _bstr_t GetDescription(std::uint32_t id);
    _bstr_t SetEngineeringValue(std::uint32_t id, const _bstr_t& text);
    void RebuildHsaChoices(std::uint8_t start);
    void RebuildStationAddressChoices(const _bstr_t& usedAddresses);

    std::uint32_t GetStationAddress() const;
    std::uint32_t GetWorkingStationAddress() const;
    std::uint32_t GetHighestStationAddress() const;
    std::uint32_t GetWorkingHighestStationAddress() const;
    std::uint32_t GetScanRangeBegin() const;
    std::uint32_t GetScanRangeEnd() const;
    std::uint8_t GetHsaUpperBound() const;
    CPersistentText& GetBoardNameObject() { return boardName; }
    _bstr_t GetSelectedBoardName() const;
    bool IsKnownBoardName(const _bstr_t& name) const;
    // The texts a set built without the driver stores for "no interface chosen yet", in every
    // language the DTM ships (a data set keeps the text of the language it was saved in).
    void SetUnchosenBoardNames(std::vector<_bstr_t> names);
    bool IsSelectedBoardKnown() const;

    // ---- Apply, discard and the detection on the bus.
    // Verifies the changes (also with the driver), commits them and sends every committed value to
    // the driver. False when the verification refused them: nothing is committed, the edits stay and
    // the driver holds the committed values.
    bool Apply();
    // Restarts the edit from the committed values; nothing is sent.
    void Discard();
    // Starts the detection worker and returns at once; false (nothing started) while one runs.
    bool StartAutoDetect();
    // Asks the worker to take no further value and the driver to end its detection; the driver's answer.
    bool StopAutoDetect();
    // Asks a running detection to end without waiting for the driver's answer: the worker takes no
    // further value and the driver is told at once to end its detection (nothing when the pipe is closed).
    void AbortAutoDetect();
    // Stops a running detection and waits until its worker has ended. Needs the adapter alive.
    void EndAutoDetect();
    bool IsAutoDetectRunning() const;
    // The worker's body: the driver's detection, then its values into the working copy.
    std::uint32_t AutoDetectThread();
    // Set each time a worker ends.
    Threading::CEvent& GetAutoDetectFinished() { return autoDetectFinished; }

    // ---- Checks with the driver.
    void CheckStoredBoardName();
    // The driver's pipe opened after the set was built or loaded without it: the interface list is
    // asked again, a set whose interface was never chosen takes the driver's first one, and the
    // committed values go to the driver.
    void DriverReached();
    bool VerifyChanges();
    bool SendChangedForCheck(const std::vector<std::uint32_t>& ids);
    bool CheckWithDriver();
    bool CheckStatus(const std::vector<std::uint32_t>& ids);

    // The parameter set, for the checks and the tests; callers outside the set hold no lock.
    const CVirtualMemory& GetMemory() const { return memory; }
    const std::vector<_bstr_t>& GetBoardNames() const { return boardNames; }

private:
    // The fifteen parameters, registered one by one (BuildParameters undoes them when this throws).
    void BuildAllParameters(bool queryDriver);
    using Lock = std::lock_guard<std::recursive_mutex>;

    // The driver's answer to key + suffix, its quotes removed; false when it gave none.
    bool AskDriver(const char* key, const char* suffix, _bstr_t& answer);
    void ApplyDriverLimits(bool queryDriver, const char* key, std::uint32_t builtInDefault, CNumericParameter& parameter);
    void FillAddressChoices(CEnum32Parameter& parameter, const _bstr_t& usedAddresses, std::uint32_t lo, std::uint32_t hi);
    // Replaces boardNames and the choices of parameter 0 by the driver's list; false (nothing
    // changed) when the driver lists nothing.
    bool TakeInterfaceList(const _bstr_t& list, bool clearFirst);
    // True for a name that names no interface: empty, or the text a set built without the driver
    // stores ("BOARD_NAME_NOT_YET_INITIALIZED" in the current or any shipped language, or the key).
    bool IsUnchosenBoardName(const _bstr_t& name) const;
    // A set whose interface was never chosen takes the driver's first listed one, selected in the
    // committed and the working values alike; false when the driver listed none.
    bool TakeFirstListedInterface();
    void RefreshInterfaceChoices();
    void MarkBoardNameMissing(_bstr_t& description) const;
    // An empty-text notification (implementation/dtm/typelib/DeviceNotifications.h) to the
    // configuration control, or to the offline address control.
    void Notify(std::int32_t notificationId);
    void NotifyAddressSetting(std::int32_t notificationId);
    // Reads the detected values into the working copy until a stop is asked for.
    void TakeDetectedValues();
    // Logs at level 3 and, for a warning, shows the text to the user.
    void Report(const _bstr_t& text, bool show);
    bool RestoreAndWarn(const _bstr_t& text);
    _bstr_t LabelText(std::uint32_t id) const;
    _bstr_t ValueText(std::uint32_t id, bool fromWorking) const;
    std::uint32_t Value(std::uint32_t id, bool fromWorking) const;
    CEnum32Parameter& Enum(std::uint32_t id) const;
    CPrimitiveParameter& Primitive(std::uint32_t id) const;

    IDeviceContainer* container;
    CQVMAdapter* adapter;
    CVirtualMemory memory;
    CParameterDescriptionBuilder descriptionBuilder{&memory};
    IUserControlNotifier* uiManager = nullptr;
    bool built = false;
    bool loaded = false;
    std::uint8_t hsaUpperBound = 0;
    std::vector<_bstr_t> boardNames;
    std::vector<_bstr_t> unchosenBoardNames;
    CPersistentText boardName;
    std::uint32_t masterAddressMinimum = 0xFFFFFFFF;
    std::uint32_t masterAddressMaximum = 0xFFFFFFFF;
    mutable std::recursive_mutex lock;

    // The detection: the stop request, read by the worker before each value; the end of a worker;
    // the running worker's record (guarded by workerLock, never taken while `lock` is held).
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> autoDetectRunning{false};
    Threading::CEvent autoDetectFinished{false, false};
    Threading::ThreadInfo autoDetectWorker;
    mutable std::mutex workerLock;
};
