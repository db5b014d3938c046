// main() of every test program: before each test it points the pipe directory and the registry
// store at folders of that test's own, so no test sees another's pipes or registry values. The
// program's user configuration folder is its own too: Qt keeps the file dialogs' state in one file
// there under a lock file, and dozens of test programs and the driver processes they start would
// otherwise queue for that one lock when run in parallel, with Qt's retry pauses growing to
// seconds each.
#include "tools/testsupport/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PrivateStateListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        dir_ = std::make_unique<testsupport::TempDir>();
        std::filesystem::create_directory(dir_->path() / "pipes");
        std::filesystem::permissions(dir_->path() / "pipes", std::filesystem::perms::owner_all);
        std::filesystem::create_directory(dir_->path() / "registry");
        pipes_ = std::make_unique<testsupport::ScopedEnv>("ZANDROLIX_PIPE_DIR", (dir_->path() / "pipes").string());
        registry_ = std::make_unique<testsupport::ScopedEnv>("ZANDROLIX_REGISTRY_DIR", (dir_->path() / "registry").string());
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        registry_.reset();
        pipes_.reset();
        dir_.reset();
    }

    std::unique_ptr<testsupport::TempDir> dir_;
    std::unique_ptr<testsupport::ScopedEnv> pipes_;
    std::unique_ptr<testsupport::ScopedEnv> registry_;
};

} // namespace

int main(int argc, char** argv)
{
    const testsupport::TempDir configHome;
    const testsupport::ScopedEnv config("XDG_CONFIG_HOME", configHome.path().string());
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new PrivateStateListener);
    return RUN_ALL_TESTS();
}
