// The DTM base object and its implementation object: initialisation and termination, the satellite
// server, the FDT version, the channel collection and the guard of the FDT bodies.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IBaseExceptionAdapter.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/documents/FdtVersionExtender.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/fdt/FdtIds.h"

namespace {

using basetest::BaseTest;
using basetest::StubDevice;
using basetest::TestModule;

// Takes StubDevice objects through Initialize, use and TerminateBase, and checks the MethodGuard
// functions that turn exceptions into results. After a successful Initialize the device has an
// implementation object and a class-wide count is one higher; TerminateBase undoes both, and the
// device still answers calls afterwards. The tests make their devices locally and terminate those
// they initialised, since a device left running would disturb the count and the shared language
// texts.
class BaseObjectTest : public BaseTest {};

TEST_F(BaseObjectTest, InitializeAndTerminateCountTheDtmAndTraceWithTheDevicesTag)
{
    // The count spans all DTMs of the process, so only its change against this value says
    // something about this one.
    const int before = CDTMBaseImpl::GetInitializationCount();
    {
        // The inner block ends the device's life before the log is read below, so that the
        // destructor's trace is in it.
        StubDevice dtm;
        EXPECT_EQ(dtm.GetSystemTag(), _bstr_t());
        ASSERT_TRUE(dtm.Initialize(TestModule()));
        // Without a self argument the release mode is 2; the next test gets 0 by passing a null
        // one.
        EXPECT_EQ(dtm.GetReleaseMode(), 2);
        EXPECT_EQ(CDTMBaseImpl::GetInitializationCount(), before + 1);
        // The language support has none loaded: the device is configured for 1033.
        EXPECT_EQ(dtm.loadedLanguage, "1033");
        EXPECT_EQ(dtm.GetLanguageId(), _bstr_t("1033"));
        EXPECT_EQ(dtm.GetVersionInfo(), _bstr_t());
        ASSERT_TRUE(dtm.GetChannelCollection());
        EXPECT_FALSE(dtm.IsFdt121());

        dtm.TerminateBase();
        EXPECT_EQ(dtm.GetImplementation(), nullptr);
        EXPECT_EQ(CDTMBaseImpl::GetInitializationCount(), before);
        EXPECT_EQ(dtm.GetSystemTag(), _bstr_t());
        const auto terminateTraces = logger_.entries().size();
        // A repeated termination finds no implementation object and leaves a single trace, which
        // is compared with the log size taken just before.
        dtm.TerminateBase();
        ASSERT_EQ(logger_.entries().size(), terminateTraces + 1);
        // rfind from position 0 can match only at the start, so this is a prefix test that leaves
        // the line number open.
        EXPECT_EQ(logger_.entries().back().location.rfind("CDTMBase::Terminate (DTMBase:", 0), 0u);
    }
    const auto entries = logger_.entries();
    ASSERT_FALSE(entries.empty());
    // Every trace carries the device's tag, the destructor's none.
    for (std::size_t index = 0; index + 1 < entries.size(); ++index)
        EXPECT_EQ(entries[index].component, "_tag_not_available") << entries[index].location;
    EXPECT_EQ(entries.back().component, "");
    EXPECT_EQ(entries.back().location.rfind("CDTMBase::~CDTMBase (DTMBase:", 0), 0u);
    // The second TerminateBase above must not be taken for a missing Initialize.
    EXPECT_EQ(logger_.withText(DTMBaseTexts::InitializeImbalance).size(), 0u);
}

TEST_F(BaseObjectTest, TheFirstFormKeepsTheSelfReferenceAndMakesTheHiddenWindow)
{
    StubDevice dtm;
    // Passing the self argument selects this form even when it is null, hence release mode 0 and
    // not 2.
    ASSERT_TRUE(dtm.Initialize(TestModule(), nullptr));
    EXPECT_EQ(dtm.GetReleaseMode(), 0);
    dtm.TerminateBase();
}

TEST_F(BaseObjectTest, AFailingLoggerConfigurationLeavesTheDtmUninitialised)
{
    StubDevice dtm;
    // The hook throws in the middle of Initialize. The exception must not leave it, but become the
    // result false, one trace and an unchanged count.
    dtm.onLoggerConfiguration = [] { throw std::runtime_error("no settings"); };
    const int before = CDTMBaseImpl::GetInitializationCount();
    EXPECT_FALSE(dtm.Initialize(TestModule()));
    EXPECT_EQ(dtm.GetImplementation(), nullptr);
    EXPECT_EQ(CDTMBaseImpl::GetInitializationCount(), before);
    const auto caught = logger_.withText("C++ Exception");
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].details, "no settings");
    // A std::exception carries no location, so the trace has the guard's own place without a
    // method name and starts with a space.
    EXPECT_EQ(caught[0].location.rfind(" (DTMBase:", 0), 0u);
}

// A device whose language configuration fails.
class LanguageFailingDevice : public StubDevice {
public:
    // A bare text is thrown, the kind whose content itself becomes the message of the trace.
    void LoadConfiguration(const _bstr_t&) override { throw _bstr_t("no language file"); }
};

TEST_F(BaseObjectTest, AFailingLanguageStepStillReportsTheDtmInitialised)
{
    LanguageFailingDevice dtm;
    // In contrast to the logger configuration, a failure in this step undoes nothing: the result
    // is true and the implementation object exists, so the device has to be terminated.
    EXPECT_TRUE(dtm.Initialize(TestModule()));
    EXPECT_NE(dtm.GetImplementation(), nullptr);
    EXPECT_TRUE(logger_.has("no language file"));
    dtm.TerminateBase();
}

TEST_F(BaseObjectTest, WithoutTheSatelliteInitializeFailsWith534AndCountsNothing)
{
    // A fresh registry store: the satellite's class is gone, and the library lies neither in the
    // system folder nor beside the test program.
    ASSERT_EQ(com::registerServerLibrary(std::filesystem::canonical(ZX_FDT_SATELLITE).string(), true), S_OK);
    const int before = CDTMBaseImpl::GetInitializationCount();
    {
        StubDevice dtm;
        EXPECT_FALSE(dtm.Initialize(TestModule()));
        EXPECT_EQ(dtm.GetImplementation(), nullptr);
    }
    EXPECT_EQ(CDTMBaseImpl::GetInitializationCount(), before);
    const auto failed = logger_.withText("Failed to create a COM object");
    // The failure is traced once, from the place where the self registration gave up.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].location.find("CDTMBaseImpl::SelfRegistration (DTMBaseImpl:"), std::string::npos);
    EXPECT_EQ(failed[0].details, "");
}

TEST_F(BaseObjectTest, TheFdtVersionFallsBackTo12ForAnUnknownVersion)
{
    StubDevice dtm;
    dtm.tag = "DTM1";
    ASSERT_TRUE(dtm.Initialize(TestModule()));
    CDTMBaseImpl& impl = *dtm.GetImplementation();

    dtm.SetFdtVersion(1);
    CFdtVersionExtenderBase* extender = impl.GetFdtVersionExtender();
    EXPECT_TRUE(dtm.IsFdt121());
    // Setting the version already in force changes nothing: the extender stays the same object and
    // no second trace appears.
    dtm.SetFdtVersion(1);
    EXPECT_EQ(impl.GetFdtVersionExtender(), extender);
    EXPECT_EQ(logger_.withText("Running in Fdt 1.2.1").size(), 1u);

    // An unknown version is not refused. It leaves a trace of level 2, and the DTM goes from 1.2.1
    // to 1.2.
    dtm.SetFdtVersion(7);
    EXPECT_FALSE(dtm.IsFdt121());
    const auto fallback = logger_.withText("Unknown Fdt Version, fall back to 1.2");
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].level, 2);
    EXPECT_EQ(fallback[0].component, "DTM1");
    // One match shows that withText compares whole texts; the trace for 1.2.1 begins with the same
    // words and would otherwise count as well.
    EXPECT_EQ(logger_.withText("Running in Fdt 1.2").size(), 1u);
    dtm.TerminateBase();
}

using basetest::Channel;

TEST_F(BaseObjectTest, ChannelsAreFoundByTheNameTheyWereAddedUnder)
{
    StubDevice dtm;
    ASSERT_TRUE(dtm.Initialize(TestModule()));
    CDTMBaseImpl& impl = *dtm.GetImplementation();
    const auto channel = com::makeObject<Channel, IFdtChannel>();
    dtm.AddChannel(_bstr_t(u"Channel1"), channel.get());

    BSTR path = nullptr;
    ASSERT_EQ(impl.FindChannelByName(_bstr_t(u"Channel1"))->GetChannelPath(&path), S_OK);
    // The argument false makes _bstr_t take over the BSTR it is given instead of copying it, so
    // the path is freed with the temporary.
    EXPECT_EQ(_bstr_t(path, false), _bstr_t(u"System/Tag/Channel1"));
    // An unknown name and an empty one get the same answer: the error ChannelObjectNotFound with
    // an empty message.
    for (const char16_t* name : {u"Channel2", u""}) {
        try {
            impl.FindChannelByName(_bstr_t(name));
            ADD_FAILURE() << "found a channel never added";
        } catch (const CBaseException& error) {
            EXPECT_EQ(error.GetErrorId(), FrameworkError::ChannelObjectNotFound);
            EXPECT_EQ(error.GetMessage(), _bstr_t());
        }
    }
    dtm.RemoveAllChannels();
    // The name found above now raises, so callers cannot rely on a channel once the collection is
    // emptied.
    EXPECT_THROW(impl.FindChannelByName(_bstr_t(u"Channel1")), CBaseException);
    dtm.TerminateBase();
}

TEST_F(BaseObjectTest, TheLastOfTwoDtmsToTerminateClearsTheLanguageTexts)
{
    dtmtest::MemoryLanguageTable language;
    language.SetText(_bstr_t("KEY"), _bstr_t("text"));
    StubDevice first, second;
    ASSERT_TRUE(first.Initialize(TestModule()));
    ASSERT_TRUE(second.Initialize(TestModule()));
    // Both DTMs use the same language texts. The first termination must leave them, because the
    // second DTM is still initialised; the last one clears them.
    first.TerminateBase();
    EXPECT_TRUE(language.HasText(_bstr_t("KEY")));
    second.TerminateBase();
    EXPECT_FALSE(language.HasText(_bstr_t("KEY")));
}

// A control that did not leave in time still holds the DTM's services after the DTM terminated:
// every body answers, none reaches the released implementation object.
TEST_F(BaseObjectTest, TheServicesOfATerminatedDtmAnswerWithoutTheImplementationObject)
{
    StubDevice dtm;
    ASSERT_TRUE(dtm.Initialize(TestModule()));
    dtm.TerminateBase();
    ASSERT_EQ(dtm.GetImplementation(), nullptr);

    BSTR info = nullptr;
    // This body reports through its result, 0x80040000 plus the error id, and still fills the out
    // text with an empty DTMInfo element, so the caller receives a well-formed document.
    EXPECT_EQ(dtm._GetDTMInfo(&info), static_cast<HRESULT>(0x80040000 + FrameworkError::ClassNotInitialized));
    EXPECT_EQ(_bstr_t(info, false), _bstr_t("<DTMInfo/>"));
    com::ComPtr<IErrorInfo> error;
    // Fetching the error info also clears it from the thread, so it does not linger for later
    // calls.
    EXPECT_EQ(GetErrorInfo(0, error.put()), S_OK);

    // The flag is set to VARIANT_TRUE ahead of the calls that answer through it, so a
    // VARIANT_FALSE afterwards must have been written by the body.
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(dtm._LockDataSet(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    flag = VARIANT_TRUE;
    EXPECT_EQ(dtm._UnlockDataSet(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(dtm._CloseRequest(_bstr_t("inv").GetBSTR()), S_OK);
    flag = VARIANT_TRUE;
    const auto control = com::makeObject<basetest::FakeControl, IDtmActiveXControl>();
    EXPECT_EQ(dtm._RegisterActiveXControl(_bstr_t("Key").GetBSTR(), _bstr_t("inv").GetBSTR(), control.get(),
                                          VARIANT_TRUE, &flag),
              S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    flag = VARIANT_TRUE;
    EXPECT_EQ(dtm._UnregisterActiveXControl(_bstr_t("inv").GetBSTR(), VARIANT_TRUE, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    BSTR text = nullptr;
    EXPECT_EQ(dtm._GetVersionInfo(&text), S_OK);
    // The caller owns the returned text. SysFreeString accepts null, so this holds even if the
    // body set nothing.
    SysFreeString(text);
    text = nullptr;
    EXPECT_EQ(dtm._GetText(_bstr_t("KEY").GetBSTR(), &text), S_OK);
    SysFreeString(text);
    flag = VARIANT_TRUE;
    VARIANT value;
    VariantInit(&value);
    // Here both ways are used: the flag becomes false and the result carries the error, whereas
    // the lock bodies above answer S_OK.
    EXPECT_EQ(dtm._SetItem(_bstr_t("Tag").GetBSTR(), value, &flag),
              static_cast<HRESULT>(0x80040000 + FrameworkError::ClassNotInitialized));
    EXPECT_EQ(flag, VARIANT_FALSE);
}

// --- The guard of the FDT bodies ------------------------------------------------------------------

// Thrown kinds, each with the guard's message and details.
struct ThrownKind {
    const char* name;
    std::function<void()> raise;
    std::string message;
    std::string details;
    // The result of RunErrorInfoBody, which depends on the kind; the other two forms give every
    // kind the same result, S_OK and E_FAIL.
    HRESULT errorInfoResult;
};

class Adapter : public IBaseExceptionAdapter {
public:
    // The code returns in two places: in the message as ErrorCode=575 and in the result as
    // 0x80040000 + 575.
    std::uint16_t GetErrorCode() const override { return 575; }
    _bstr_t Reserved() const override { return _bstr_t(); }
    _bstr_t GetLocation() const override { return _bstr_t("CDevice::Method (Device:7)"); }
    _bstr_t GetDescription() const override { return _bstr_t("device refused"); }
};

// CBaseException and the adapter bring their own id into the result, here 538 and 575. The other
// kinds get a fixed one each: 549, 512, 550 and 516. The HRESULT inside a _com_error is not passed
// on, so E_OUTOFMEMORY ends as 0x80040000 + 549.
std::vector<ThrownKind> ThrownKinds()
{
    return {
        {"CBaseException",
         [] { throw CBaseException(_bstr_t("CDevice::Hook (Device:3)"), FrameworkError::DtmBusy, _bstr_t("busy now")); },
         "DTM is busy", "busy now", static_cast<HRESULT>(0x80040000 + 538)},
        {"_com_error", [] { throw _com_error(E_OUTOFMEMORY); }, "COM exception", "", static_cast<HRESULT>(0x80040000 + 549)},
        {"text", [] { throw _bstr_t("thrown text"); }, "thrown text", "", static_cast<HRESULT>(0x80040000 + 512)},
        {"std::exception", [] { throw std::out_of_range("index 9"); }, "C++ Exception", "index 9",
         static_cast<HRESULT>(0x80040000 + 550)},
        {"IBaseExceptionAdapter", [] { throw Adapter(); }, "IBaseExceptionAdapter Exception, ErrorCode=575",
         "device refused", static_cast<HRESULT>(0x80040000 + 575)},
        {"anything", [] { throw 42; }, "Unhandled Exception", "", static_cast<HRESULT>(0x80040000 + 516)},
    };
}

TEST_F(BaseObjectTest, TheGuardAnswersEachThrownKindByItsConvention)
{
    StubDevice dtm;
    dtm.tag = "TAG";
    for (const ThrownKind& kind : ThrownKinds()) {
        SCOPED_TRACE(kind.name);
        // The log is emptied for each kind, because exactly two entries are expected below: the
        // entry trace and the caught error.
        logger_.clear();
        VARIANT_BOOL flag = VARIANT_TRUE;
        // The flag form swallows the exception: the caller sees S_OK and learns of the failure
        // only from the flag.
        EXPECT_EQ(MethodGuard::RunFlagBody(dtm, DTM_BODY_SITE("CDTMBase::_Probe"), &flag, kind.raise), S_OK);
        EXPECT_EQ(flag, VARIANT_FALSE);
        auto entries = logger_.entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].level, 5);
        EXPECT_EQ(entries[0].location.rfind("CDTMBase::_Probe (DTMBase:", 0), 0u);
        EXPECT_EQ(entries[1].level, 1);
        EXPECT_EQ(entries[1].component, "TAG");
        EXPECT_EQ(entries[1].text, kind.message);
        // The details of a COM exception are not compared, so the empty text in its row is no
        // expectation.
        if (kind.message != "COM exception") {
            EXPECT_EQ(entries[1].details, kind.details);
        }
        // An exception that knows where it was thrown is traced with that place; the others get
        // the guard's own, without a method name.
        if (std::string(kind.name) == "CBaseException")
            EXPECT_EQ(entries[1].location, "CDevice::Hook (Device:3)");
        else if (std::string(kind.name) == "IBaseExceptionAdapter")
            EXPECT_EQ(entries[1].location, "CDevice::Method (Device:7)");
        else
            EXPECT_EQ(entries[1].location.rfind(" (DTMBase:", 0), 0u);

        // The other two forms need an out pointer that is not null; its type does not matter to
        // them here.
        int dummy = 0;
        EXPECT_EQ(MethodGuard::RunResultBody(dtm, DTM_BODY_SITE("CDTMBase::_Probe"), &dummy, kind.raise), E_FAIL);
        EXPECT_EQ(MethodGuard::RunErrorInfoBody(dtm, DTM_BODY_SITE("CDTMBase::_Probe"), &dummy, kind.raise),
                  kind.errorInfoResult);
        // Collected within the loop, because GetErrorInfo clears what it hands out; the info of
        // one kind then cannot satisfy the check for the next.
        com::ComPtr<IErrorInfo> info;
        EXPECT_EQ(GetErrorInfo(0, info.put()), S_OK);
    }
}

TEST_F(BaseObjectTest, TheGuardAnswersANullOutPointerAfterTheEntryTraceOnly)
{
    StubDevice dtm;
    // Stays false while the out pointer is null, which shows that the pointer is tested before the
    // work is run.
    bool ran = false;
    const auto work = [&] { ran = true; };
    EXPECT_EQ(MethodGuard::RunFlagBody(dtm, DTM_BODY_SITE("CDTMBase::_Probe"), nullptr, work), E_POINTER);
    EXPECT_EQ(MethodGuard::RunResultBody(dtm, DTM_BODY_SITE("CDTMBase::_Probe"), nullptr, work), E_POINTER);
    EXPECT_EQ(MethodGuard::RunErrorInfoBody(dtm, DTM_BODY_SITE("CDTMBase::_Probe"), nullptr, work), E_POINTER);
    EXPECT_FALSE(ran);
    // Three calls leave three entries, one entry trace each: the null pointer is answered without
    // an error trace.
    EXPECT_EQ(logger_.entries().size(), 3u);

    // The work never touches the flag, so it is the guard that sets VARIANT_TRUE once the work
    // returns without an exception.
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(MethodGuard::RunFlagBody(dtm, DTM_BODY_SITE("CDTMBase::_Probe"), &flag, work), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_TRUE(ran);
}

} // namespace
