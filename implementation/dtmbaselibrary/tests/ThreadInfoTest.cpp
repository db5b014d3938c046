// Thread records: a started thread is given back (joined and forgotten) once it has ended and no
// record refers to it, so a component that starts a short thread for every request does not pile
// them up.
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "platform/win32/Win32Error.h"

#include <gtest/gtest.h>

namespace {

TEST(ThreadInfo, EndedAndClosedThreadsAreGivenBack)
{
    const std::size_t before = Threading::detail::RegisteredThreads();
    for (int i = 0; i < 50; ++i) {
        Threading::ThreadInfo thread = Threading::detail::StartThread([i] { return static_cast<std::uint32_t>(i); });
        ASSERT_TRUE(thread.IsValid());
        ASSERT_EQ(thread.Wait(10000), win32::WAIT_OBJECT_0);
        EXPECT_EQ(thread.GetExitCode(), static_cast<std::uint32_t>(i));
        thread.Close();
    }
    EXPECT_LE(Threading::detail::RegisteredThreads(), before);

    // A record still held keeps its ended thread registered until it is closed.
    Threading::ThreadInfo held = Threading::detail::StartThread([] { return 7u; });
    ASSERT_EQ(held.Wait(10000), win32::WAIT_OBJECT_0);
    Threading::ThreadInfo other = Threading::detail::StartThread([] { return 0u; });
    ASSERT_EQ(other.Wait(10000), win32::WAIT_OBJECT_0);
    other.Close();
    EXPECT_EQ(Threading::detail::RegisteredThreads(), before + 1);
    EXPECT_EQ(held.GetExitCode(), 7u);
    held.Close();
    EXPECT_EQ(Threading::detail::RegisteredThreads(), before);
}

} // namespace
