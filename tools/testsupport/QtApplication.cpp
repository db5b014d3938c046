/*
 * Keeps one QApplication in application(): a global GoogleTest environment creates it through
 * qtApplication() before the first test and destroys it after the last.
 */
#include "tools/testsupport/QtApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

namespace {

std::unique_ptr<QApplication>& application()
{
    static std::unique_ptr<QApplication> app;
    return app;
}

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { qtApplication(); }
    void TearDown() override { application().reset(); }
};

// Registered during static initialization, before main() runs the tests; GoogleTest takes
// ownership of the object.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

QApplication& qtApplication()
{
    // QApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "zx_qt_test";
    static char* argv[] = {name, nullptr};
    auto& app = application();
    if (!app)
        app = std::make_unique<QApplication>(argc, argv);
    return *app;
}

bool waitUntilProcessingEvents(const std::function<bool()>& ready, std::chrono::milliseconds limit)
{
    // Each round handles Qt events for up to 20 ms, then sleeps 5 ms before the next poll.
    return waitUntil(ready, limit, std::chrono::milliseconds(5),
                     [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

} // namespace testsupport
