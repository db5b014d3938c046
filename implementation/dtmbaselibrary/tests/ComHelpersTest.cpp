/*
 * Checks the helpers that carry interface pointers, function objects and text from one thread to
 * another, and the generator that hands out ids to several threads at once. A small COM object
 * with its own proxy is registered in one apartment and called from another, which works while the
 * owning thread sits in a wait that dispatches COM calls. The decoupler tests follow ownership:
 * the invoke decoupler deletes the function object it was given, and whoever takes a text payload
 * frees it. Registration and payload counts belong to the process, so the tests read them first
 * and compare against that start value rather than against zero.
 */
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/GIT.h"
#include "implementation/dtmbaselibrary/IdGenerator.h"
#include "implementation/dtmbaselibrary/InvokeDecoupler.h"
#include "implementation/dtmbaselibrary/MessageDecoupler.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/Proxy.h"
#include "platform/win32/Event.h"

#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A custom interface has no ready-made marshalling, so it needs the identifier and the proxy
// declared below before a call can cross apartments.
class ITestValue : public IUnknown {
public:
    virtual HRESULT Get(LONG* value) = 0;

protected:
    // Protected, so code holding an interface pointer cannot delete the object and has to end its
    // use through Release.
    ~ITestValue() = default;
};
ZX_COM_INTERFACE_ID(ITestValue, "{5B0E2F1A-7D43-4C8E-9A61-2F3B4C5D6E71}");

ZX_COM_PROXY_BEGIN(ITestValue)
    ZX_COM_PROXY_METHOD(Get, 1)
ZX_COM_PROXY_END(ITestValue)

namespace {

class Value : public ITestValue {
public:
    using Interfaces = com::InterfaceMap<ITestValue>;
    // The comma operator stores 42 first and then yields S_OK as the returned value.
    HRESULT Get(LONG* value) override { return *value = 42, S_OK; }

protected:
    ~Value() = default;
};

TEST(GIT, RegisteredOnOneApartmentFetchedAndCalledOnAnother)
{
    com::ApartmentScope apartment;
    CGIT& git = GetGIT();
    const long registrations = git.GetRegistrationCount();
    DWORD cookie = 0;
    {
        // This pointer is released when the block ends. From then on the reference held by the
        // table keeps the object alive until the other thread fetches it.
        com::ComPtr<ITestValue> value = com::makeObject<Value>();
        cookie = git.RegisterInterface(value.get(), com::uuidOf<ITestValue>());
    }
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(git.GetRegistrationCount(), registrations + 1);

    LONG seen = 0;
    win32::Event done;
    std::thread other([&] {
        {
            // Declared before the fetched pointer, so it is destroyed after it: the proxy is
            // released while this thread is still inside its apartment.
            com::ApartmentScope otherApartment;
            com::ComPtr<ITestValue> fetched = GetGIT().GetInterface<ITestValue>(cookie);
            EXPECT_TRUE(fetched);
            // EXPECT_TRUE does not stop the thread, so a null result has to be skipped here before
            // the call.
            if (fetched)
                fetched->Get(&seen);
        }
        // Set after the inner block, so the proxy and the apartment are already gone when the
        // waiting thread goes on.
        done.set();
    });
    // The call through the other apartment's proxy runs here, on the object's own thread.
    win32::Waitable* waits[] = {&done};
    DWORD index = 0;
    // Joining straight away would deadlock, because the worker's Get call waits for this thread to
    // dispatch it. This wait lets incoming COM calls through and gives up after 10000 ms.
    EXPECT_EQ(CoWaitForMultipleHandles(0, 10000, 1, waits, &index), S_OK);
    other.join();
    // Read after the join, so the worker's write to this variable is complete and visible.
    EXPECT_EQ(seen, 42);

    EXPECT_EQ(git.GetInterface(0, com::uuidOf<ITestValue>()), nullptr);
    git.RevokeInterface(cookie);
    // The same cookie is revoked twice on purpose: the first call lowers the count by one, the
    // second must leave it alone.
    git.RevokeInterface(cookie);
    EXPECT_EQ(git.GetRegistrationCount(), registrations) << "a failed revocation counts nothing";
    EXPECT_FALSE(git.GetInterface<ITestValue>(cookie)) << "a revoked cookie gives null";
}

TEST(GIT, AnInterfaceTheObjectDoesNotOfferIsError548)
{
    com::ApartmentScope apartment;
    com::ComPtr<ITestValue> value = com::makeObject<Value>();
    try {
        // The object's interface map lists ITestValue alone, so a request for this other interface
        // has to be refused with an exception instead of returning a cookie.
        GetGIT().RegisterInterface(value.get(), IID_IGlobalInterfaceTable);
        FAIL() << "no exception";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorId(), 548);
        EXPECT_NE(error.GetLocation().toUtf8().find("CGIT::RegisterInterface"), std::string::npos);
    }
}

// Reports through references to locals of the test, so those locals must outlive the object. The
// counter goes up on destruction, which lets the test see the deletion from outside.
class Call : public IDecoupledFunctionObject {
public:
    Call(std::promise<std::thread::id>& ran, bool fails, std::atomic<int>& deleted)
        : ran_(ran), fails_(fails), deleted_(deleted)
    {
    }
    ~Call() override { ++deleted_; }
    void Run() override
    {
        // Fulfilled before the possible throw, so the test receives the thread id in the failing
        // round too.
        ran_.set_value(std::this_thread::get_id());
        EXPECT_EQ(com::currentApartment(), com::ApartmentKind::SingleThreaded);
        if (fails_)
            throw std::runtime_error("call failed");
    }

private:
    std::promise<std::thread::id>& ran_;
    bool fails_;
    std::atomic<int>& deleted_;
};

TEST(InvokeDecoupler, RunsTheCallOnItsOwnApartmentAndDeletesIt)
{
    dtmtest::RecordingLogger logger;
    CInvokeDecoupler decoupler;
    EXPECT_FALSE(decoupler.Invoke(nullptr));

    // The first round returns normally and the second throws, both on the same decoupler. The
    // promise is created anew each time because it can be fulfilled only once.
    for (bool fails : {false, true}) {
        std::atomic<int> deleted{0};
        std::promise<std::thread::id> ran;
        auto thread = ran.get_future();
        // Ownership goes to the decoupler with this call. The assertion ends the test on a
        // refusal, since the wait on the future below would then have no end.
        ASSERT_TRUE(decoupler.Invoke(new Call(ran, fails, deleted)));
        EXPECT_NE(thread.get(), std::this_thread::get_id());
        // The future becomes ready while Run is still executing, so deletion needs its own wait.
        // Leaving the round earlier would destroy the promise and counter that the call still
        // refers to.
        while (deleted == 0)
            std::this_thread::yield();
        EXPECT_EQ(deleted, 1);
    }
    // Two calls ran but one entry is expected, so the call that returned normally must log
    // nothing.
    ASSERT_EQ(logger.entries.size(), 1u) << "the failing call is logged";
    EXPECT_EQ(logger.entries[0].level, 1);
    EXPECT_NE(logger.entries[0].location.find(u"InvokeDecoupler"), std::u16string::npos);
}

// The DTM base's side: records every decoupled call with the thread it ran on.
class Receiver : public IDecoupledMessages {
public:
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        EXPECT_EQ(message, CMessageDecoupler::CallMessage);
        // Taking the payload turns the number back into its text and ends its pending state, which
        // is what lets the pending count return to its start value.
        texts.push_back(CMessageDecoupler::TakeTextPayload(wParam).toUtf8());
        threads.push_back(std::this_thread::get_id());
        (void)lParam;
    }
    void OnDecoupledWindowDestroyed() override
    {
        ++destroyed;
        // Ends the message loop of this thread. Without it the test would wait in GetMessageW
        // after the window is gone.
        PostQuitMessage(0);
    }
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
    int destroyed = 0;
};

void runMessageLoop()
{
    MSG message;
    // GetMessageW gives 0 for the quit message and -1 for an error, so testing for more than 0
    // leaves the loop in both cases.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

TEST(MessageDecoupler, CallsPostedFromAWorkerRunOnTheApartmentThreadInOrder)
{
    com::ApartmentScope apartment;
    const long pending = CMessageDecoupler::PendingTextPayloads();
    Receiver receiver;
    // There is no matching delete in the test: the decoupler disposes of itself when its window is
    // destroyed, so the pointer must not be used after the loop has ended.
    auto* decoupler = new CMessageDecoupler();
    ASSERT_TRUE(decoupler->Create(&receiver));

    std::thread worker([decoupler] {
        for (int i = 0; i < 20; ++i) {
            const WPARAM payload = CMessageDecoupler::MakeTextPayload(_bstr_t(std::to_string(i).c_str()));
            // A refused post leaves the payload with the caller, who must take it back to free it.
            // Otherwise the pending count checked at the end would stay too high.
            if (!decoupler->PostCall(payload, 0))
                CMessageDecoupler::TakeTextPayload(payload);
        }
        // Requested from the worker after its last post, so the close request stands behind the 20
        // calls.
        decoupler->Close();
    });
    runMessageLoop();
    worker.join();

    ASSERT_EQ(receiver.texts.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(receiver.texts[i], std::to_string(i));
    for (auto id : receiver.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(receiver.destroyed, 1) << "told once, and the decoupler is gone";
    EXPECT_EQ(CMessageDecoupler::PendingTextPayloads(), pending);
}

TEST(MessageDecoupler, ACallWithoutReceiverIsConsumedAndItsTextFreed)
{
    com::ApartmentScope apartment;
    const long pending = CMessageDecoupler::PendingTextPayloads();
    Receiver receiver;
    auto* decoupler = new CMessageDecoupler();
    ASSERT_TRUE(decoupler->Create(nullptr));
    // Kept in a local because the decoupler can no longer be asked for its window once the loop
    // has ended.
    const HWND window = decoupler->GetWindow();

    const WPARAM payload = CMessageDecoupler::MakeTextPayload(_bstr_t("close"));
    // A message sent to a window of the same thread is handled before SendMessageW returns, so the
    // result 1 and the freed text can be checked without running a loop.
    EXPECT_EQ(SendMessageW(window, CMessageDecoupler::CallMessage, payload, 0), 1);
    EXPECT_EQ(CMessageDecoupler::PendingTextPayloads(), pending);

    decoupler->SetReceiver(&receiver);
    ASSERT_TRUE(decoupler->Close());
    // Accepted after the close request: still handed over before the window goes.
    ASSERT_TRUE(decoupler->PostCall(CMessageDecoupler::MakeTextPayload(_bstr_t("late")), 0));
    runMessageLoop();
    EXPECT_EQ(receiver.texts, std::vector<std::string>{"late"});
    EXPECT_EQ(CMessageDecoupler::PendingTextPayloads(), pending);
    EXPECT_EQ(receiver.destroyed, 1);
    EXPECT_FALSE(IsWindow(window));
}

TEST(IdGenerator, IdsAreNeverZeroAndTheWrapIsLogged)
{
    dtmtest::RecordingLogger logger;
    CIdGenerator generator;
    // From 0xFFFFFFFE the next id is 0xFFFFFFFF. One step further the 32-bit counter wraps to 0,
    // which is skipped, so the second id is 1 and the wrap leaves one log entry.
    CIdGenerator::SetCounter(0xFFFFFFFEu);
    EXPECT_EQ(generator.GetId(), 0xFFFFFFFFu);
    EXPECT_TRUE(logger.entries.empty());
    EXPECT_EQ(generator.GetId(), 1u);
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].level, 2);
    EXPECT_EQ(logger.entries[0].text, u"Id overflow -> 0");
    EXPECT_NE(logger.entries[0].location.find(u"CIdGenerator::GetId"), std::u16string::npos);

    // Callers on different threads never share an id.
    std::mutex lock;
    std::set<std::uint32_t> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread has a generator of its own, so distinct ids must come from a counter
            // that the instances share.
            CIdGenerator own;
            std::vector<std::uint32_t> ids;
            for (int i = 0; i < 1000; ++i)
                ids.push_back(own.GetId());
            // Ids are collected without the lock and merged under it, so the threads really
            // compete for ids instead of taking turns.
            std::lock_guard guard(lock);
            seen.insert(ids.begin(), ids.end());
        });
    for (auto& thread : threads)
        thread.join();
    // Four threads draw 1000 ids each. A single duplicate would leave the set smaller than 4000.
    EXPECT_EQ(seen.size(), 4000u);
}

TEST(IdGenerator, UniqueIdIsALowerCaseUuidText)
{
    CIdGenerator generator;
    const std::string first = generator.GetUniqueId().toUtf8();
    // 32 hexadecimal digits and four hyphens make 36 characters, with the first hyphen at index 8.
    // The size is asserted so that the index is valid.
    ASSERT_EQ(first.size(), 36u);
    EXPECT_EQ(first[8], '-');
    EXPECT_EQ(first.find_first_of("ABCDEF{}"), std::string::npos);
    EXPECT_NE(first, generator.GetUniqueId().toUtf8());
}

} // namespace
