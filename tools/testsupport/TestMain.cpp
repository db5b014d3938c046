// main() of every test program: before each test it points the pipe directory and the registry
// store at folders of that test's own, so no test sees another's pipes or registry values.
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
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new PrivateStateListener);
    return RUN_ALL_TESTS();
}
