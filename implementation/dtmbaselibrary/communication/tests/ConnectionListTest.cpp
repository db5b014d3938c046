/*
 * The tests check who holds a connection at each step and when it is let go. For CConnectionList
 * they use CountedConnection, whose reference count is readable and which lives on the stack, so
 * each transfer shows as a number. For a real CConnection they watch the registration count of the
 * global interface table instead, since the callback stays registered as long as the connection
 * lives. The second test hands its connection to a destroy job, whose completion gives up the last
 * reference.
 */
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/GIT.h"
#include "implementation/dtmbaselibrary/communication/Connection.h"
#include "implementation/dtmbaselibrary/communication/ConnectionList.h"
#include "implementation/dtmbaselibrary/communication/JobDestroyConnection.h"
#include "tools/fdtframe/CommunicationEvents.h"
#include "platform/com/Apartment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A connection whose count the test can read.
class CountedConnection : public IConnection {
public:
    explicit CountedConnection(const char* reference) : reference_(reference) {}
    long AddRef() override { return ++refs; }
    long Release() override { return --refs; } // the test owns the object
    com::ComPtr<IFdtCommunicationEvents> GetCallback() override { return {}; }
    _bstr_t GetCommunicationReference() override { return reference_; }
    void SetProperty(const _bstr_t&, const _bstr_t&) override {}
    _bstr_t GetProperty(const _bstr_t&) override { return {}; }
    // Starts with the test's own reference, so 2 means that one other holder exists.
    long refs = 1;

private:
    _bstr_t reference_;
};

// The vector starts with a stale entry to show that GetAll replaces the contents instead of
// appending: an empty list must give an empty vector.
std::vector<_bstr_t> references(CConnectionList& list)
{
    std::vector<_bstr_t> all{_bstr_t("stale")};
    list.GetAll(all);
    return all;
}

TEST(ConnectionListTest, KeysAreExactAndOrderedByCodeUnits)
{
    // Declared outside the inner scope so that they outlive both lists, whose destructors still
    // call Release on them.
    CountedConnection b("b"), a("a"), upper("B");
    {
        CConnectionList list;
        EXPECT_TRUE(references(list).empty());
        // On an empty list there is no smallest entry to take, so the answer is null and not an
        // error.
        EXPECT_EQ(list.Remove(_bstr_t()), nullptr);
        for (CountedConnection* connection : {&b, &a, &upper})
            list.AddConnection(connection);
        EXPECT_THROW(list.AddConnection(nullptr), CBaseException);
        // The order is that of the code units, not of insertion or of a dictionary: "B" is 0x42,
        // "a" 0x61 and "b" 0x62.
        EXPECT_EQ(references(list), (std::vector<_bstr_t>{"B", "a", "b"}));
        EXPECT_EQ(a.refs, 2);

        IConnection* found = list.Find(_bstr_t("a"));
        EXPECT_EQ(found, &a);
        // Find adds a reference for the caller, taking the count from 2 to 3, and the caller has
        // to release it.
        EXPECT_EQ(a.refs, 3);
        found->Release();
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_FALSE(list.Contains(_bstr_t("A")));
        EXPECT_EQ(list.Find(_bstr_t("A")), nullptr);
        EXPECT_EQ(list.Remove(_bstr_t("A")), nullptr);

        // An empty reference takes the smallest; the list's reference passes to the caller.
        EXPECT_EQ(list.Remove(_bstr_t()), &upper);
        // Still 2: the list dropped its entry without calling Release, so its reference is now the
        // caller's.
        EXPECT_EQ(upper.refs, 2);
        EXPECT_EQ(list.GetCount(), 2);

        CConnectionList target;
        list.MoveAllTo(target);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(references(target), (std::vector<_bstr_t>{"a", "b"}));
        // The move changes who holds the reference, not how many there are: the test's one and the
        // target's one.
        EXPECT_EQ(a.refs, 2);
        EXPECT_EQ(b.refs, 2);
    }
    // Both lists gave their references up.
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(b.refs, 1);
}

TEST(ConnectionTest, CallbackLivesInTheGlobalInterfaceTableUntilTheLastRelease)
{
    // COM has to be initialized on this thread before the caller object is registered. In a
    // single-threaded apartment, calls from other threads are carried out here, on this thread.
    com::ApartmentScope apartment(COINIT_APARTMENTTHREADED);
    fdtframe::CallLog log;
    auto caller = com::makeObject<fdtframe::CommunicationEvents>(log);
    // The table is shared by the whole process, so the test compares against this starting count
    // and not against zero.
    const long registrations = GetGIT().GetRegistrationCount();

    auto* connection = new CConnection();
    EXPECT_FALSE(connection->GetCallback());
    connection->Initialize(caller.get());
    EXPECT_EQ(GetGIT().GetRegistrationCount(), registrations + 1);
    EXPECT_EQ(connection->GetCommunicationReference().length(), 36u);
    const _bstr_t first = connection->GetCommunicationReference();
    connection->Initialize(caller.get());
    // A second Initialize gives the connection a new reference but replaces the callback's
    // registration, so the count below does not grow.
    EXPECT_NE(connection->GetCommunicationReference(), first);
    EXPECT_EQ(GetGIT().GetRegistrationCount(), registrations + 1);

    connection->SetProperty(_bstr_t("busAddress"), _bstr_t("5"));
    connection->SetProperty(_bstr_t("busAddress"), _bstr_t("6"));
    EXPECT_EQ(connection->GetProperty(_bstr_t("busAddress")), _bstr_t("6"));
    // Property names are case-sensitive, and an unknown name gives an empty string, not an error.
    EXPECT_EQ(connection->GetProperty(_bstr_t("BusAddress")), _bstr_t());

    // Another thread gets a pointer of its own apartment that reaches the caller on this thread.
    std::thread other([&] {
        com::ApartmentScope worker(COINIT_MULTITHREADED);
        const auto events = connection->GetCallback();
        ASSERT_TRUE(events);
        EXPECT_EQ(events->OnAbort(_bstr_t("x")), S_OK);
    });
    // This has to come before the join: the worker's OnAbort waits for this thread to serve it, so
    // joining first would leave both threads waiting for each other.
    EXPECT_TRUE(log.serveUntil("IFdtCommunicationEvents::OnAbort"));
    other.join();
    EXPECT_EQ(log.calls()[0].thread, std::this_thread::get_id());

    connection->Optimize();
    // A destroy job holds its own reference and gives it up on completion.
    auto job = RefPtr<CJobDestroyConnection>::attach(new CJobDestroyConnection(nullptr));
    job->AddConnection(connection);
    // A null connection is ignored and does not count.
    job->AddConnection(nullptr);
    EXPECT_EQ(job->GetConnectionCount(), 1u);
    bool belongs = false;
    job->BelongsToConnection(_bstr_t(), belongs);
    EXPECT_FALSE(belongs);
    // The test's reference is gone and the job's is the one left. From here the raw pointer is
    // valid only until the job completes.
    EXPECT_EQ(connection->Release(), 1);
    EXPECT_EQ(GetGIT().GetRegistrationCount(), registrations + 1);
    job->Complete();
    EXPECT_EQ(job->GetConnectionCount(), 0u);
    EXPECT_EQ(GetGIT().GetRegistrationCount(), registrations);
    // A second completion finds no connections left, so nothing is released twice.
    job->Complete();
}

} // namespace
