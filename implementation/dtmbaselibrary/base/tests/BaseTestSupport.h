#pragma once
// The harness of the DTM base's tests: a logger that captures every entry (from any thread), a stub
// device with scripted hooks, a fake user-interface control that records its notifications, and a
// fixture that gives each test an apartment, the registered satellite server and a frame.
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "implementation/dtmbaselibrary/base/DTMBase.h"
#include "implementation/dtmbaselibrary/base/DTMBaseImpl.h"
#include "implementation/dtmbaselibrary/base/tests/stub/DtmWithoutBodies.h"
#include "platform/com/Apartment.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "implementation/dtmbaselibrary/IChannelConfiguration.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/fdt/IUpdateUI.h"
#include "tools/fdtframe/Frame.h"
#include "tools/testsupport/WaitUntil.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace basetest {

// The device type a frame hands to IDtm::InitNew, and a planning engineer's user information.
inline constexpr const char16_t* kDeviceType =
    u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType manufacturerId='42' deviceTypeId='1234' "
    u"dtmDevTypeID='Osmarel' dtmDevTypeIDVersion='3'>"
    u"<fdt:VersionInformation name='Osmarel' vendor='VELDQUARN' version='1.2' date='2024-03-15'/>"
    u"</fdt:DtmDeviceType></FDT>";
inline constexpr const char16_t* kUserInformation =
    u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='planningEngineer' "
    u"userName='anna'/></FDT>";

struct Entry {
    long level = 0;
    std::string component;
    std::string location;
    std::string text;
    std::string details;
};

// Captures every entry, from any thread, while it lives.
class CapturingLogger : public CLogger {
public:
    CapturingLogger() { previous_ = ReplaceLogger(this); }
    ~CapturingLogger() override { ReplaceLogger(previous_); }
    CapturingLogger(const CapturingLogger&) = delete;
    CapturingLogger& operator=(const CapturingLogger&) = delete;

    bool Trace(const _bstr_t& text) override { return Log(LOG_LEVEL_INFO, {}, {}, text, {}); }
    bool Write(long, long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
               const _bstr_t& details) override
    {
        return Log(level, component, location, text, details);
    }
    bool Log(long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
             const _bstr_t& details) override
    {
        std::lock_guard guard(lock_);
        entries_.push_back({level, component.toUtf8(), location.toUtf8(), text.toUtf8(), details.toUtf8()});
        return true;
    }
    bool Configure(const _bstr_t&) override { return true; }

    std::vector<Entry> entries() const
    {
        std::lock_guard guard(lock_);
        return entries_;
    }
    // The entries whose text is `text`.
    std::vector<Entry> withText(const std::string& text) const
    {
        std::vector<Entry> found;
        for (const Entry& entry : entries())
            if (entry.text == text)
                found.push_back(entry);
        return found;
    }
    bool has(const std::string& text) const { return !withText(text).empty(); }
    void clear()
    {
        std::lock_guard guard(lock_);
        entries_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    CLogger* previous_ = nullptr;
};

// A device with the framework's defaults unless a test scripts a hook.
class StubDevice : public CDTMBase {
public:
    _bstr_t GetTag() override { return tag.empty() ? CDTMBase::GetTag() : _bstr_t(tag.c_str()); }
    void GetLoggerConfiguration() override
    {
        if (onLoggerConfiguration)
            onLoggerConfiguration();
    }
    void LoadConfiguration(const _bstr_t& language) override { loadedLanguage = language.toUtf8(); }
    _bstr_t GetText3() override { return _bstr_t(versionText.c_str()); }

    std::string tag;
    std::string versionText;
    std::string loadedLanguage;
    std::function<void()> onLoggerConfiguration;
};

// An address inside the test program: the "module" of an in-process DTM.
inline const void* TestModule()
{
    return reinterpret_cast<const void*>(&TestModule);
}

// A user-interface control that records every notification (id, text, thread) it gets.
class FakeControl : public IDtmActiveXControl, public IUpdateUI {
public:
    using Interfaces = com::InterfaceMap<IDtmActiveXControl, com::As<IDispatch, IDtmActiveXControl>, IUpdateUI>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    struct Notification {
        long id;
        std::string text;
        std::thread::id thread;
    };

    HRESULT Init(BSTR, BSTR, IUnknown*, VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override
    {
        std::lock_guard guard(lock_);
        notifications_.push_back({id, _bstr_t(data.bstrVal, true).toUtf8(), std::this_thread::get_id()});
        return S_OK;
    }

    std::vector<Notification> notifications() const
    {
        std::lock_guard guard(lock_);
        return notifications_;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> found;
        for (const Notification& notification : notifications())
            found.push_back(notification.text);
        return found;
    }

protected:
    ~FakeControl() = default;

private:
    mutable std::mutex lock_;
    std::vector<Notification> notifications_;
};

// A channel that answers IFdtChannel (its path) and the framework's channel configuration (its id).
class Channel : public IFdtChannel, public IChannelConfiguration {
public:
    using Interfaces = com::InterfaceMap<IFdtChannel, com::As<IDispatch, IFdtChannel>, IChannelConfiguration>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    HRESULT GetChannelPath(BSTR* path) override
    {
        *path = (_bstr_t(u"System/Tag/") + id).copy();
        return S_OK;
    }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetParameterXML(BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsChannelProtected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetChannelProperties(long*) override { return E_NOTIMPL; }
    HRESULT GetChannelId(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelId(BSTR value) override
    {
        id = _bstr_t(value, true);
        return S_OK;
    }
    HRESULT GetChannelTag(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelTag(BSTR) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocolsXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT AddSupportedProtocol(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT Reserved1(BSTR, BSTR, BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT Reserved2(BSTR, BSTR) override { return E_NOTIMPL; }

    _bstr_t id;

protected:
    ~Channel() = default;
};

// The DTM's own IDtm, for the first form of Initialize (the DTM keeps it; nothing is called).
class SelfDtm : public stubdtm::DtmWithoutBodies {
public:
    using Interfaces = com::InterfaceMap<IDtm, com::As<IDispatch, IDtm>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

protected:
    ~SelfDtm() = default;
};

// On an apartment thread: serves its messages until the condition holds; false after the deadline.
inline bool ServeUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    return testsupport::waitUntil(condition, deadline, std::chrono::milliseconds(1),
                                  [] { Threading::PumpMessagesWithoutInput(); });
}

// Serves the apartment's messages for a while: long enough for queued work to arrive if it were
// coming (used to show that nothing arrives).
inline void ServeFor(std::chrono::milliseconds duration)
{
    ServeUntil([] { return false; }, duration);
}

// Each test: a single-threaded apartment on the test thread, the satellite server registered in the
// test's own registry store, and a frame of the test's script.
class BaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(com::registerServerLibrary(std::filesystem::canonical(ZX_FDT_SATELLITE).string()), S_OK);
    }

    // A frame with the script, given to the device as its container with the system tag.
    fdtframe::Frame* MakeFrame(CDTMBase& dtm, fdtframe::FrameScript script = {})
    {
        auto made = fdtframe::Frame::create(std::move(script));
        container_ = made.container;
        dtm.GetImplementation()->SetSystemTag(_bstr_t(u"System/Tag"));
        dtm.GetImplementation()->SetFdtContainer(container_.get());
        return made.frame;
    }

    // A control registered with the DTM's user-interface manager under the key.
    FakeControl* AddControl(CDTMBase& dtm, const char16_t* key, const char16_t* invokeId)
    {
        auto control = com::makeObject<FakeControl, IDtmActiveXControl>();
        dtm.GetUIManager().RegisterUserControl(_bstr_t(key), _bstr_t(invokeId), control.get());
        controls_.push_back(control);
        return static_cast<FakeControl*>(control.get());
    }

    // Serves the apartment until the control got `count` notifications, then a little longer, so
    // that one too many would show; the texts.
    std::vector<std::string> TextsOf(FakeControl* control, std::size_t count)
    {
        EXPECT_TRUE(ServeUntil([&] { return control->notifications().size() >= count; }));
        ServeFor(std::chrono::milliseconds(50));
        return control->texts();
    }

    com::ApartmentScope apartment_;
    CapturingLogger logger_;
    com::ComPtr<IFdtContainer> container_;
    std::vector<com::ComPtr<IDtmActiveXControl>> controls_;
};

// Each test: a stub device with the tag "TAG", initialised in process, terminated after the test.
class InitializedDtmTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        dtm.tag = "TAG";
        ASSERT_TRUE(dtm.Initialize(TestModule()));
    }
    void TearDown() override { dtm.TerminateBase(); }

    StubDevice dtm;
};

} // namespace basetest
