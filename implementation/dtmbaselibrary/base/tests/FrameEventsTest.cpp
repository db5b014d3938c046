// The frame's events to the DTM (IFdtEvents): a child's changed parameters reach the device, and a
// data set locked elsewhere blocks the DTM's own publishing until the frame unlocks it, unless the
// event names another DTM.
#include "implementation/dtmbaselibrary/base/tests/PersistenceTestSupport.h"

#include "platform/fdt/IFdtEvents.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <stdexcept>

namespace {

using basetest::PersistDevice;
using basetest::TestModule;

// Keeps the tags it was told, in call order, and can be made to fail, so a test can check both
// that the event arrived and what becomes of an exception thrown by the hook.
class EventDevice : public PersistDevice {
public:
    void OnChildChanged(const _bstr_t& childSystemTag) override
    {
        changedChildren.push_back(childSystemTag.toUtf8());
        // The throw comes after the tag is stored, so a failing call still leaves its tag behind.
        if (childHookThrows)
            throw std::runtime_error("topology out of step");
    }

    std::vector<std::string> changedChildren;
    bool childHookThrows = false;
};

// The DTM's COM class as far as IFdtEvents goes: every call to the body of the same name.
class EventsObject : public IFdtEvents {
public:
    using Interfaces = com::InterfaceMap<IFdtEvents, com::As<IDispatch, IFdtEvents>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    explicit EventsObject(CDTMBase* dtm) : dtm_(dtm) {}
    HRESULT OnChildParameterChanged(BSTR childSystemTag) override
    {
        return dtm_->_OnChildParameterChanged(childSystemTag);
    }
    HRESULT OnParameterChanged(BSTR systemTag, BSTR path) override { return dtm_->_OnParameterChanged(systemTag, path); }
    HRESULT OnLockDataSet(BSTR systemTag, BSTR path) override { return dtm_->_OnLockDataSet(systemTag, path); }
    HRESULT OnUnlockDataSet(BSTR systemTag, BSTR path, VARIANT_BOOL* result) override
    {
        return dtm_->_OnUnlockDataSet(systemTag, path, result);
    }

protected:
    ~EventsObject() = default;

private:
    // Not owned. The fixture declares its device before the event object's pointer, so the pointer
    // is released first and this one does not dangle.
    CDTMBase* dtm_;
};

class FrameEventsTest : public basetest::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // This tag comes back as the component of log entries; the lock events are matched against
        // the system tag instead, which is a different text.
        dtm.tag = "TAG";
        ASSERT_TRUE(dtm.Initialize(TestModule()));
        frame = MakeFrame(dtm); // system tag "System/Tag"
        // Sets the state directly instead of making the frame calls that lead there.
        dtm.SetState(DtmState::Configured, true, _bstr_t());
        events = com::makeObject<EventsObject, IFdtEvents>(&dtm);
    }
    void TearDown() override { dtm.TerminateBase(); }

    // Publishes a changed data set under the DTM's own lock; whether the frame was asked to save.
    bool PublishAsksForASave()
    {
        // The frame's log grows over the whole test, so only the difference to the count before
        // the publish says whether this publish asked.
        const auto before = frame->log().callsOf("IFdtContainer::SaveRequest").size();
        logger_.clear();
        // The counter makes each text new ("value 1", "value 2", ...), so there is a real change
        // to publish each time.
        dtm.tagObject.SetValue(_bstr_t(("value " + std::to_string(++changes)).c_str()));
        dtm.GetPersistenceManager().Publish(true, false);
        const bool asked = frame->log().callsOf("IFdtContainer::SaveRequest").size() > before;
        // Exactly one of the two must happen: either the frame is asked to save or the missing
        // lock is logged. Both or neither fails the test.
        EXPECT_NE(asked, logger_.has("Publish was called without having a lock!"));
        return asked;
    }
    VARIANT_BOOL Unlock(const char16_t* systemTag)
    {
        // Preset to the opposite of what the tests expect, so a VARIANT_FALSE must have been
        // written by the call.
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(events->OnUnlockDataSet(_bstr_t(systemTag), _bstr_t(u"FDT"), &answer), S_OK);
        return answer;
    }

    EventDevice dtm;
    fdtframe::Frame* frame = nullptr;
    com::ComPtr<IFdtEvents> events;
    int changes = 0;
};

TEST_F(FrameEventsTest, ALockEventForThisDtmBlocksItsPublishUntilTheUnlockEvent)
{
    struct Case {
        const char* name;
        const char16_t* named;
        bool blocks;
    };
    const Case cases[] = {
        {"own system tag", u"System/Tag", true},
        {"no system tag", u"", true},
        {"another DTM", u"System/Other", false},
    };
    // The DTM's own lock is taken once and held through all cases, so a publish that is blocked in
    // the loop is blocked by the lock event and not for want of this lock.
    ASSERT_TRUE(dtm.GetPersistenceManager().LockDataSet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also shows that the previous case left no block behind.
        ASSERT_TRUE(PublishAsksForASave());
        EXPECT_EQ(events->OnLockDataSet(_bstr_t(c.named), _bstr_t(u"FDT")), S_OK);
        EXPECT_EQ(PublishAsksForASave(), !c.blocks);
        // Another DTM's unlock does not give this one its data set back.
        EXPECT_EQ(Unlock(u"System/Other"), VARIANT_FALSE);
        EXPECT_EQ(PublishAsksForASave(), !c.blocks);
        // The answer is VARIANT_FALSE even when this call lifts the block, so it does not tell
        // whether publishing works again; the next publish does.
        EXPECT_EQ(Unlock(c.named), VARIANT_FALSE);
        EXPECT_TRUE(PublishAsksForASave());
    }
    dtm.GetPersistenceManager().UnlockDataSet();

    VARIANT_BOOL* none = nullptr;
    EXPECT_EQ(events->OnUnlockDataSet(_bstr_t(u"System/Tag"), _bstr_t(u"FDT"), none), E_POINTER);
}

TEST_F(FrameEventsTest, AChildsChangedParametersReachTheDeviceAndItsFailureIsOnlyLogged)
{
    EXPECT_EQ(events->OnChildParameterChanged(_bstr_t(u"child A")), S_OK);
    dtm.childHookThrows = true;
    // The exception does not cross the COM boundary: the frame gets S_OK as before.
    EXPECT_EQ(events->OnChildParameterChanged(_bstr_t(u"child B")), S_OK);
    EXPECT_EQ(dtm.changedChildren, (std::vector<std::string>{"child A", "child B"}));
    const auto failed = logger_.withText("C++ Exception");
    ASSERT_EQ(failed.size(), 1u);
    // The text of the entry is fixed and what() of the exception goes into the details.
    EXPECT_EQ(failed[0].details, "topology out of step");
    EXPECT_EQ(failed[0].component, "TAG");

    // Only traced.
    logger_.clear();
    EXPECT_EQ(events->OnParameterChanged(_bstr_t(u"System/Tag"), _bstr_t(u"FDT")), S_OK);
    const auto entries = logger_.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 5);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // what follows the prefix is left open.
    EXPECT_EQ(entries[0].location.rfind("CDTMBase::_OnParameterChanged (DTMBase:", 0), 0u) << entries[0].location;
}

} // namespace
