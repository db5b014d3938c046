#pragma once
// The controls' real peer: the DTM library Osmarel installed and registered in a folder of the
// test's own, created by its ProgID in the frame stand-in on the Qt GUI thread (the controls'
// apartment, as in the frame application), with the scripted driver on the real pipe.
#include "implementation/dtm/core/tests/CoreTestSupport.h"
#include "implementation/dtm/device/tests/DeviceTestSupport.h"
#include "implementation/ui/common/tests/HostedControl.h"
#include "platform/com/qt/QtApartment.h"

#include <chrono>
#include <functional>
#include <string>

namespace ui::test {

inline constexpr const char16_t* kObserver =
    u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='observer' userName='otto'/></FDT>";

// Handles the Qt GUI thread's events, and with them the apartment's calls and messages, until
// `ready` holds; false after the limit.
bool ServeUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(10));

class RealDtm {
public:
    // The driver serves one board; the library is registered and the frame made. Start follows.
    RealDtm();
    ~RealDtm();
    RealDtm(const RealDtm&) = delete;
    RealDtm& operator=(const RealDtm&) = delete;

    // A DTM as a frame starts one: a new data set (or the stored one), the frame's environment, the
    // device type, and the user (a planning engineer unless given).
    void Start(IStream* stored = nullptr, const char16_t* user = coretest::PlanningEngineer);
    // PrepareToRelease (after ReleaseCommunication while communicating) until the DTM announced its
    // release; the DTM is dropped.
    void Release();
    // The data set of this DTM with the topology replaced, for Start of the next.
    com::ComPtr<IStream> DataSetWithTopology(const std::u16string& topology);

    // SetCommunication with the frame's communication; its answer.
    bool SetCommunication();
    // PrepareToReleaseCommunication, the frame's notice, ReleaseCommunication.
    void ReleaseCommunication();

    IDtm* get() const { return dtm_.get(); }
    template <class Interface>
    com::ComPtr<Interface> As() const
    {
        com::ComPtr<Interface> result;
        dtm_->QueryInterface(com::uuidOf<Interface>(), result.putVoid());
        return result;
    }

    bool Sent(const std::string& command) const;
    bool ServeUntilSent(const std::string& command);

    devicetest::ScriptedDriver driver;
    fdtframe::Frame* frame = nullptr;

private:
    com::QtApartment apartment_;
    coretest::Installation installation_{true, true};
    com::ComPtr<IFdtContainer> container_;
    com::ComPtr<IDtm> dtm_;
    bool communicating_ = false;
};

} // namespace ui::test
