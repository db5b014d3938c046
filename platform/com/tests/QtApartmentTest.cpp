/*
 * Checks that calls made on a worker thread run on the GUI thread while Qt's event loop is
 * running. The worker trades a cookie from the global interface table for its own interface
 * pointer, calls the probe twice and then asks the loop to quit, after which the test compares the
 * recorded thread hashes with its own. The rest ends the apartment and calls through a pointer
 * that is still held.
 */
#include "platform/com/BstrT.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/qt/QtApartment.h"
#include "platform/com/tests/ApartmentThreads.h"
#include "platform/com/tests/TestProbe.h"
#include "tools/testsupport/QtApplication.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A control's stand-in: its calls touch a widget, which only the GUI thread may do.
class LabelProbe : public ITestProbe {
public:
    using Interfaces = com::InterfaceMap<ITestProbe>;
    explicit LabelProbe(QLabel* label) : label_(label) {}

    HRESULT Where(ULONGLONG* thread, GUID* logical) override
    {
        *thread = comtest::threadHash();
        label_->setText(QStringLiteral("updated"));
        return CoGetCurrentLogicalThreadId(logical);
    }
    HRESULT Echo(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT Exchange(VARIANT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT Child(ITestProbe**) override { return E_NOTIMPL; }
    HRESULT AskOther(ITestProbe*, ULONGLONG*, GUID*) override { return E_NOTIMPL; }
    HRESULT Fail(BSTR) override { return E_NOTIMPL; }

protected:
    ~LabelProbe() = default;

private:
    // Borrowed, so the label must outlive the probe; the test declares it first for that reason.
    QLabel* label_;
};

TEST(QtApartment, AWorkersCallsRunOnTheGuiThreadWhileQtsLoopRuns)
{
    testsupport::qtApplication();
    QLabel label;
    // Held in an optional so that reset() can end the apartment in mid-test, while the label and
    // the kept pointer live on.
    std::optional<com::QtApartment> apartment(std::in_place);
    ASSERT_EQ(apartment->result(), S_OK);
    auto probe = com::makeObject<LabelProbe>(&label);
    com::ComPtr<IGlobalInterfaceTable> git;
    ASSERT_EQ(com::getGlobalInterfaceTable(IID_IGlobalInterfaceTable, git.putVoid()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(probe.get(), com::uuidOf<ITestProbe>(), &cookie), S_OK);

    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a bound, should the calls never come
    ULONGLONG ranOn[2] = {};
    HRESULT results[2] = {E_FAIL, E_FAIL};
    std::thread worker([&] {
        com::ApartmentScope multithreaded(COINIT_MULTITHREADED);
        com::ComPtr<ITestProbe> fetched;
        EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, com::uuidOf<ITestProbe>(), fetched.putVoid()), S_OK);
        GUID logical{};
        for (int i = 0; i < 2 && fetched; ++i)
            results[i] = fetched->Where(&ranOn[i], &logical);
        // Queued, so the quit is handled by the loop in its own thread, and only after both calls
        // have returned.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop has to run before the join: the worker's calls are served here, and a thread
    // waiting in join() would serve none.
    loop.exec();
    worker.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i], S_OK);
        EXPECT_EQ(ranOn[i], comtest::threadHash());
    }
    EXPECT_EQ(label.text(), QStringLiteral("updated"));

    // Once the apartment has ended, a proxy's calls are refused.
    com::ComPtr<ITestProbe> kept;
    comtest::runWhileServing([&] {
        git->GetInterfaceFromGlobal(cookie, com::uuidOf<ITestProbe>(), kept.putVoid());
    });
    ASSERT_TRUE(kept);
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
    probe = nullptr;
    apartment.reset();
    ULONGLONG thread = 0;
    GUID logical{};
    EXPECT_EQ(kept->Where(&thread, &logical), RPC_E_DISCONNECTED);
}

} // namespace
