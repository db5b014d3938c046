// The user-interface manager and the services for the controls: registration with a data-set lock,
// DTMInfo, queued fragments in order on the controls' thread, keys with a function id, only the
// registration's own lock given back, close requests, and a shutdown while a delivery is under way.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"
#include "implementation/dtmbaselibrary/base/FunctionActiveX.h"

#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/documents/DeviceType.h"

#include <atomic>
#include <future>
#include <thread>

namespace basetest {
namespace {

constexpr const char* kDeviceType =
    "<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation name='Stub &amp; Co'/>"
    "</fdt:DtmDeviceType>";

class UIManagerTest : public InitializedDtmTest {
protected:
    // A control announced through IDTMBaseServices with the lock flag; the answer.
    VARIANT_BOOL Register(const char16_t* progId, const char16_t* invokeId, VARIANT_BOOL lock,
                          FakeControl** made = nullptr)
    {
        auto control = com::makeObject<FakeControl, IDtmActiveXControl>();
        controls_.push_back(control);
        if (made != nullptr)
            *made = static_cast<FakeControl*>(control.get());
        VARIANT_BOOL answer = 7;
        EXPECT_EQ(dtm._RegisterActiveXControl(_bstr_t(progId), _bstr_t(invokeId), control.get(), lock, &answer),
                  S_OK);
        return answer;
    }
    VARIANT_BOOL Unregister(const char16_t* invokeId, VARIANT_BOOL unlock)
    {
        VARIANT_BOOL answer = 7;
        EXPECT_EQ(dtm._UnregisterActiveXControl(_bstr_t(invokeId), unlock, &answer), S_OK);
        return answer;
    }
    std::size_t CallsOf(const char* method) { return frame->log().callsOf(method).size(); }

    void SetUp() override
    {
        InitializedDtmTest::SetUp();
        frame = MakeFrame(dtm);
        CDeviceType type(_bstr_t(kDeviceType), nullptr);
        dtm.GetImplementation()->SetDeviceType(type);
        // An engineer: an observer's controls get no lock.
        GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_DOCUMENT_SCHEMAS), true);
        dtm.GetImplementation()->SetUserInfo(_bstr_t(
            u"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='planningEngineer'/></FDT>"));
        // A saved (clean) data set: the last unlock gives the frame's lock back at once.
        com::ComPtr<IStream> saved;
        CreateStreamOnHGlobal(nullptr, TRUE, saved.put());
        dtm.GetPersistenceManager().WriteToStream(saved.get(), true);
    }

    fdtframe::Frame* frame = nullptr;
};

TEST_F(UIManagerTest, TwoControlsRegisterReadTheStatusAndGetFragmentsInOrderOnTheirThread)
{
    FakeControl* first = nullptr;
    FakeControl* second = nullptr;
    EXPECT_EQ(Register(u"OsmarelArdelune.UICtrl", u"inv1", VARIANT_TRUE, &first), VARIANT_TRUE);
    EXPECT_EQ(Register(u"OsmarelCorvisel.UICtrl", u"inv2", VARIANT_TRUE, &second), VARIANT_TRUE);
    EXPECT_EQ(CallsOf("IFdtContainer::LockDataSet"), 1u);
    EXPECT_EQ(CallsOf("IDtmEvents::OnFunctionChanged"), 2u);

    BSTR info = nullptr;
    ASSERT_EQ(dtm._GetDTMInfo(&info), S_OK);
    EXPECT_EQ(_bstr_t(info, false).toUtf8(),
              "<DTMInfo state=\"Up\" dataSetState=\"default\" tag=\"TAG\" deviceDescription=\"\" name=\"Stub &amp; Co\" "
              "userLevel=\"planningEngineer\" isPrivateDialogEnabled=\"0\" modifiedInDevice=\"0\"/>\r\n");

    // From a worker: every control gets every fragment, in the order sent, on the test's thread.
    std::async(std::launch::async, [&] {
        for (int i = 0; i < 20; ++i)
            dtm.GetUIManager().NotifyAllUserControls(1, _bstr_t(("<DTMInfo n='" + std::to_string(i) + "' />").c_str()));
        dtm.GetUIManager().NotifyUserControl(_bstr_t(u"OsmarelCorvisel.UICtrl"), 0xFF0000D4, _bstr_t(u"only"));
    }).get();
    const std::vector<std::string> firstTexts = TextsOf(first, 20);
    const std::vector<std::string> secondTexts = TextsOf(second, 21);
    ASSERT_EQ(firstTexts.size(), 20u);
    ASSERT_EQ(secondTexts.size(), 21u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(firstTexts[i], "<DTMInfo n='" + std::to_string(i) + "' />");
        EXPECT_EQ(secondTexts[i], firstTexts[i]);
    }
    EXPECT_EQ(secondTexts.back(), "only");
    for (const auto& notification : first->notifications())
        EXPECT_EQ(notification.thread, std::this_thread::get_id());

    // Both leave with their lock: the frame's lock is given back once, at the second.
    EXPECT_EQ(Unregister(u"INV1", VARIANT_TRUE), VARIANT_TRUE); // invoke ids compare without case
    EXPECT_EQ(CallsOf("IFdtContainer::UnlockDataSet"), 0u);
    EXPECT_EQ(Unregister(u"inv2", VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_EQ(CallsOf("IFdtContainer::UnlockDataSet"), 1u);
    EXPECT_EQ(CallsOf("IDtmEvents::OnApplicationClosed"), 2u);
}

TEST_F(UIManagerTest, OnlyARegistrationsOwnLockIsGivenBack)
{
    EXPECT_EQ(Register(u"A.UICtrl", u"locked", VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_EQ(Register(u"B.UICtrl", u"flagOne", 1), VARIANT_TRUE); // 1 is not VARIANT_TRUE: no lock
    EXPECT_EQ(dtm.GetPersistenceManager().GetLockCount(), 1u);
    // A stray unregistration and one of a control without a lock release nothing.
    EXPECT_EQ(Unregister(u"nobody", VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_EQ(Unregister(u"flagOne", VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_EQ(dtm.GetPersistenceManager().GetLockCount(), 1u);
    EXPECT_EQ(Unregister(u"locked", VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_EQ(dtm.GetPersistenceManager().GetLockCount(), 0u);

    // A refused lock leaves the control registered.
    auto script = frame->script();
    script.lockAnswer = VARIANT_FALSE;
    frame->setScript(script);
    EXPECT_EQ(Register(u"C.UICtrl", u"refused", VARIANT_TRUE), VARIANT_FALSE);
    EXPECT_TRUE(dtm.GetUIManager().IsUserControlRegistered(_bstr_t(u"C.UICtrl"), -1));
}

struct KeyCase {
    const char16_t* registered;
    const char16_t* asked;
    long functionId;
    bool found;
};

TEST_F(UIManagerTest, KeysWithAFunctionIdAreFoundOnlyForThatId)
{
    const KeyCase cases[] = {
        {u"P.UICtrl", u"P.UICtrl", -1, true},        {u"P.UICtrl", u"P.UICtrl", 6, true},
        {u"P.UICtrl", u"p.uictrl", -1, false},       {u"P.UICtrl.6=FunctionId", u"P.UICtrl", 6, true},
        {u"P.UICtrl.6=FunctionId", u"P.UICtrl", 7, false}, {u"P.UICtrl.6=FunctionId", u"P.UICtrl", -1, false},
        {u"P.UICtrl.-1=FunctionId", u"P.UICtrl", -1, true},
    };
    for (const KeyCase& row : cases) {
        CUIManager manager;
        manager.RegisterUserControl(_bstr_t(row.registered), _bstr_t(u"i"), nullptr);
        EXPECT_EQ(manager.IsUserControlRegistered(_bstr_t(row.asked), row.functionId), row.found)
            << _bstr_t(row.registered).toUtf8() << " / " << row.functionId;
    }
}

TEST_F(UIManagerTest, CloseRequestsAndOpeningAFunctionReachTheFrame)
{
    Register(u"A.UICtrl", u"inv1", VARIANT_FALSE);
    EXPECT_EQ(dtm._CloseRequest(_bstr_t(u"inv1")), S_OK);
    // Answered before the frame acts: the request comes from a thread of its own.
    EXPECT_EQ(CallsOf("IFdtActiveX::CloseActiveXControlRequest"), 0u);
    ASSERT_TRUE(frame->log().serveUntil("IFdtActiveX::CloseActiveXControlRequest"));
    EXPECT_EQ(frame->log().callsOf("IFdtActiveX::CloseActiveXControlRequest")[0].arguments.at(0), "inv1");

    CFunctionActiveX setAddress(7, _bstr_t(u"OsmarelDantrevo.UICtrl"), &dtm.GetUIManager());
    EXPECT_TRUE(dtm.GetUIManager().OpenUserControl(&setAddress));
    const auto opened = frame->log().callsOf("IFdtActiveX::OpenActiveXControlRequest");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].arguments.at(1).find("func:functionId=\"7\""), std::string::npos) << opened[0].arguments.at(1);
}

// The delivery is a call into the test's own thread, which is inside Shutdown: Shutdown serves it.
TEST_F(UIManagerTest, ShutdownDuringADeliveryJoins)
{
    FakeControl* control = nullptr;
    Register(u"A.UICtrl", u"inv1", VARIANT_FALSE, &control);
    dtm.GetUIManager().NotifyAllUserControls(1, _bstr_t(u"in flight"));
    // Without serving messages: the queue's thread takes the item and waits for this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    dtm.GetUIManager().Shutdown();
    EXPECT_EQ(control->texts(), std::vector<std::string>{"in flight"});
    EXPECT_EQ(CallsOf("IFdtActiveX::CloseActiveXControlRequest"), 1u);

    // Afterwards notifications are dropped and a second Shutdown does nothing.
    dtm.GetUIManager().NotifyAllUserControls(1, _bstr_t(u"late"));
    dtm.GetUIManager().Shutdown();
    ServeFor(std::chrono::milliseconds(50));
    EXPECT_EQ(control->texts().size(), 1u);
    EXPECT_EQ(CallsOf("IFdtActiveX::CloseActiveXControlRequest"), 1u);
}

TEST(UIManagerLifetime, TheDestructorEndsTheThreadWhenShutdownNeverRan)
{
    com::ApartmentScope apartment;
    auto control = com::makeObject<FakeControl, IDtmActiveXControl>();
    {
        CUIManager manager;
        manager.Initialize(nullptr, nullptr);
        manager.RegisterUserControl(_bstr_t(u"A.UICtrl"), _bstr_t(u"i"), control.get());
        manager.NotifyAllUserControls(1, _bstr_t(u"x"));
    }
    // The table no longer holds the control: only the test's reference is left.
    control->AddRef();
    EXPECT_EQ(control->Release(), 1u);
}


// A close request's thread calls the container services; the container (the DTM) may go as soon as
// the manager has shut down, so Shutdown waits for that thread.
class BlockingCloseContainer : public IContainerServices {
public:
    bool OpenActiveXRequest(const _bstr_t&) override { return false; }
    bool CloseActiveXRequest(const _bstr_t&, bool) override
    {
        entered.set_value();
        release.wait_for(std::chrono::seconds(10));
        ended = true;
        return true;
    }
    bool LockDataSet() override { return false; }
    bool UnlockDataSet() override { return false; }
    com::ComPtr<IUnknown> GetDTMForSystemTag(const _bstr_t&) override { return {}; }
    bool ReleaseDTMForSystemTag(const _bstr_t&) override { return false; }
    bool IsProtocolRequired(const _bstr_t&, const _bstr_t&) override { return false; }
    void GetLinkedDTMs(const _bstr_t&, const _bstr_t&, std::vector<_bstr_t>&) override {}
    _bstr_t UserDialog(const _bstr_t&) override { return {}; }
    com::ComPtr<IFdtContainer> GetFdtContainer() override { return {}; }
    void GetChildren(const _bstr_t&, std::vector<_bstr_t>&) override {}
    void DeleteChild(const _bstr_t&, const _bstr_t&) override {}
    _bstr_t CreateChild(const _bstr_t&, const _bstr_t&) override { return {}; }

    std::promise<void> entered;
    std::shared_future<void> release;
    std::atomic<bool> ended{false};
};

TEST(UIManagerLifetime, ShutdownAndTheDestructorWaitForACloseRequestUnderWay)
{
    com::ApartmentScope apartment;
    for (const bool shutdown : {true, false}) {
        std::promise<void> release;
        BlockingCloseContainer container;
        container.release = release.get_future().share();
        std::thread releaser;
        {
            CUIManager manager;
            manager.Initialize(&container, nullptr);
            ASSERT_TRUE(manager.CloseRequest(_bstr_t(u"inv1")));
            ASSERT_EQ(container.entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
            releaser = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                release.set_value();
            });
            if (shutdown) {
                manager.Shutdown();
                EXPECT_TRUE(container.ended) << "Shutdown returned while the close request still ran";
            }
        }
        // The manager is gone (after Shutdown, or by its destructor alone): the call has ended.
        EXPECT_TRUE(container.ended) << "shutdown " << shutdown;
        releaser.join();
    }
}

} // namespace
} // namespace basetest
