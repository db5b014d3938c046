/*
 * Registers an object in the global interface table on one single-threaded apartment and uses it
 * from another by its cookie. The test thread owns the Counter and serves the worker's calls while
 * it waits, then revokes the cookie and checks that it no longer works.
 */
#include "platform/com/Apartment.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/tests/ApartmentThreads.h"
#include "platform/com/tests/TestCounter.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class Counter : public ITestCounter {
public:
    using Interfaces = com::InterfaceMap<ITestCounter>;
    HRESULT Increment(LONG* value) override { return *value = ++count_, S_OK; }

protected:
    ~Counter() = default;

private:
    LONG count_ = 0;
};

// Asks for the table anew at each call, which the tests can do because the process has one table.
com::ComPtr<IGlobalInterfaceTable> table()
{
    com::ComPtr<IGlobalInterfaceTable> git;
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IGlobalInterfaceTable,
                               git.putVoid()),
              S_OK);
    return git;
}

TEST(GlobalInterfaceTable, ACookieServesAnotherThreadUntilRevoked)
{
    // Declared first so that it is left last, after the Counter that belongs to this apartment has
    // been used and revoked.
    com::ApartmentScope apartment;
    DWORD cookie = 0;
    {
        com::ComPtr<ITestCounter> counter = com::makeObject<Counter>();
        ASSERT_EQ(table()->RegisterInterfaceInGlobal(counter.get(), com::uuidOf<ITestCounter>(), &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
    } // the table keeps the object alive

    // Written through the worker's calls and read after runWhileServing has joined the worker, so
    // it needs no lock.
    LONG value = 0;
    // The other apartment's calls are served by this thread while it waits.
    comtest::runWhileServing([&] {
        com::ComPtr<ITestCounter> fetched;
        ASSERT_EQ(table()->GetInterfaceFromGlobal(cookie, com::uuidOf<ITestCounter>(), fetched.putVoid()), S_OK);
        fetched->Increment(&value);
        fetched->Increment(&value);
        com::ComPtr<IUnknown> asUnknown;
        EXPECT_EQ(table()->GetInterfaceFromGlobal(cookie, IID_IUnknown, asUnknown.putVoid()), S_OK);
        // A live cookie can be asked for other interfaces than the registered one, but an
        // interface the object lacks is refused with E_NOINTERFACE, not with the E_INVALIDARG of
        // an unknown cookie.
        EXPECT_EQ(table()->GetInterfaceFromGlobal(cookie, IID_IGlobalInterfaceTable, asUnknown.putVoid()),
                  E_NOINTERFACE);
    }, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(value, 2);

    EXPECT_EQ(table()->RevokeInterfaceFromGlobal(cookie), S_OK);
    EXPECT_EQ(table()->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
    void* gone = nullptr;
    EXPECT_EQ(table()->GetInterfaceFromGlobal(cookie, com::uuidOf<ITestCounter>(), &gone), E_INVALIDARG);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(table()->GetInterfaceFromGlobal(0, IID_IUnknown, &gone), E_INVALIDARG);
    EXPECT_EQ(table().get(), table().get()) << "one table per process";
}

} // namespace
