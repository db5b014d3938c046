// Bytes from the frame's stream through the data-set reader: every outcome is a loaded data set or a
// CBaseException; nothing may crash, hang or read past the stream.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/IDTMBaseCallback.h"
#include "implementation/dtmbaselibrary/base/IInternalPersistenceAdapter.h"
#include "implementation/dtmbaselibrary/base/PersistenceManager.h"
#include "implementation/dtmbaselibrary/base/StringObject.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"
#include "platform/com/StreamBytes.h"

#include <cstdint>

namespace {

// Agrees to whatever device type it is asked about, so a refusal by the device does not cut a read
// short.
class AcceptingDevice : public IDTMBaseCallback {
public:
    bool AcceptDeviceType(CDeviceType&) override { return true; }
};

// Keeps the device type, state and device flag in plain members, so values set during a read can
// be queried again in the same run. Modification is not tracked: IsModified answers false even
// after SetModified.
class OwnState : public IInternalPersistenceAdapter {
public:
    bool IsModified() override { return false; }
    void SetModified() override {}
    void ResetModified() override {}
    // Without a node there is nothing to serialise, so the answer is an empty text.
    _bstr_t GetDeviceTypeXml() override { return deviceType.HasNode() ? deviceType.WriteToXML() : _bstr_t(); }
    long GetDataSetState() override { return state; }
    bool GetIsModifiedInDevice() override { return modifiedInDevice; }
    void SetIsModifiedInDevice(bool value) override { modifiedInDevice = value; }
    void SetDataSetState(long value) override { state = value; }
    void SetDeviceType(CDeviceType& type) override { type.CopyTo(deviceType); }
    bool IsDeviceTypeEmpty() override { return !deviceType.HasNode(); }

private:
    CDeviceType deviceType;
    long state = 0;
    bool modifiedInDevice = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built anew for each input, so no outcome depends on an earlier one. The manager is declared
    // after the objects whose addresses it is given and is therefore destroyed before them.
    AcceptingDevice device;
    OwnState own;
    CStringObject first;
    CStringObject second;
    CPersistenceManager manager;
    manager.Initialize(nullptr, nullptr, nullptr, &device, &own);
    manager.AddPersistence(&first);
    manager.AddPersistence(&second);
    const com::ComPtr<IStream> stream = com::streamOf(data, size);
    if (!stream)
        return 0;
    // Only CBaseException counts as a proper rejection; any other exception leaves the function
    // and is reported by the fuzzer as a crash.
    try {
        manager.ReadFromStream(stream.get());
    } catch (const CBaseException&) {
    }
    return 0;
}
