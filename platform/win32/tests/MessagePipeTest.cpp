/*
 * Runs the message pipes over real sockets and checks the Win32 code each call answers. Most tests
 * hold both ends in this process: a server instance accepts on its own thread while the test's
 * thread opens the client end, and messages then pass between the two. The braces around a Thread
 * matter, because leaving them joins it, and only then are the results it stored read. The last
 * test starts separate client processes instead, to have a peer with another user id.
 */
#include "platform/win32/MessagePipe.h"
#include "platform/win32/PipeDirectory.h"
#include "platform/win32/PipeServer.h"
#include "platform/win32/Process.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Win32Error.h"

#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace win32;

namespace {

constexpr const char* kPipe = "\\\\.\\pipe\\QVM_TEST";

// Makes test bytes that depend on seed and position. i * 7 alone repeats every 256 bytes, so i >>
// 8 shifts each block: with seed 1, byte 0 is 1 and byte 256 is 1 + 1792 + 1, which is 2 after the
// cut to 8 bits. A lost or swapped block therefore shows.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// A server instance and a client connected to it.
struct Connected {
    PipeServer server;
    MessagePipe serverEnd;
    MessagePipe clientEnd;

    // An ASSERT failing in here only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
    void connect()
    {
        ASSERT_EQ(server.create(kPipe), ERROR_SUCCESS);
        // Differs from ERROR_SUCCESS, so an accept that stored no result cannot pass the check
        // below.
        std::uint32_t accepted = ~0u;
        {
            // The accept needs a thread of its own, since open() succeeds only once a server takes
            // the client.
            Thread acceptor([&] { accepted = server.accept(serverEnd, 5000); });
            ASSERT_EQ(MessagePipe::open(kPipe, clientEnd, 5000), ERROR_SUCCESS);
        }
        ASSERT_EQ(accepted, ERROR_SUCCESS);
    }
};

} // namespace

TEST(MessagePipeTest, MessagesKeepTheirBoundariesBothWays)
{
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.connect());
    const std::size_t sizes[] = {1, 4096, 65536, 1, 4095};
    // All five messages, 73729 bytes together, are written before the first is read, so the pipe
    // has to queue them and keep them apart.
    for (auto [from, to] : {std::pair{&c.clientEnd, &c.serverEnd}, std::pair{&c.serverEnd, &c.clientEnd}}) {
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            ASSERT_EQ(from->write(pattern(sizes[i], static_cast<std::uint8_t>(i)), 1000), ERROR_SUCCESS) << sizes[i];
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            std::vector<std::uint8_t> message;
            ASSERT_EQ(to->readMessage(message, 1000), ERROR_SUCCESS);
            // The index is the seed, so the two one-byte messages differ: message 0 holds 0 and
            // message 3 holds 3.
            EXPECT_EQ(message, pattern(sizes[i], static_cast<std::uint8_t>(i))) << "message " << i;
        }
        // Starts at a value other than the expected 0, to show that peek() really sets it.
        std::size_t waiting = 99;
        EXPECT_EQ(to->peek(waiting), ERROR_SUCCESS);
        EXPECT_EQ(waiting, 0u);
    }
}

TEST(MessagePipeTest, PeekShowsTheNextMessagesBytesWithoutTakingThem)
{
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.connect());
    // Both ends live in this process, so each sees the test's own user as its peer.
    EXPECT_EQ(c.clientEnd.peerUserId(), ::getuid());
    EXPECT_EQ(c.serverEnd.peerUserId(), ::getuid());

    // Filled beforehand, so the check below proves that a peek at an empty pipe succeeds and
    // clears the vector.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(c.clientEnd.peekMessage(bytes, 4096), ERROR_SUCCESS);
    EXPECT_TRUE(bytes.empty()) << "nothing waits";

    ASSERT_EQ(c.serverEnd.write("#InterfaceListChanged", 1000), ERROR_SUCCESS);
    ASSERT_EQ(c.serverEnd.write("second", 1000), ERROR_SUCCESS);
    // The limit of 10 cuts only the copy; the next peek still shows the whole message, and the
    // second message is not joined to it.
    EXPECT_EQ(c.clientEnd.peekMessage(bytes, 10), ERROR_SUCCESS);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "#Interface");
    EXPECT_EQ(c.clientEnd.peekMessage(bytes, 4096), ERROR_SUCCESS);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "#InterfaceListChanged");

    std::string text;
    ASSERT_EQ(c.clientEnd.readMessage(text, 1000), ERROR_SUCCESS);
    EXPECT_EQ(text, "#InterfaceListChanged") << "the peek left the message whole";
    ASSERT_EQ(c.clientEnd.readMessage(text, 1000), ERROR_SUCCESS);
    EXPECT_EQ(text, "second");

    c.serverEnd.close();
    // A closed peer with nothing left to read is an error here, unlike the merely empty pipe
    // above, and the bytes of the earlier peek are cleared.
    EXPECT_EQ(c.clientEnd.peekMessage(bytes, 4096), ERROR_BROKEN_PIPE);
    EXPECT_TRUE(bytes.empty());
}

TEST(MessagePipeTest, MessageLongerThanTheBufferIsReportedAndKeptWhole)
{
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.connect());
    ASSERT_EQ(c.serverEnd.write(pattern(5000, 1), 1000), ERROR_SUCCESS);
    ASSERT_EQ(c.serverEnd.write("next", 1000), ERROR_SUCCESS);
    ASSERT_EQ(c.serverEnd.write(pattern(6000, 2), 1000), ERROR_SUCCESS);

    std::vector<std::uint8_t> buffer(4096);
    std::size_t bytesRead = 0;
    // 5000 bytes do not fit into 4096: the call reports the full length of the message, not the
    // number of bytes that fitted, so the caller knows how large a buffer to bring.
    EXPECT_EQ(c.clientEnd.read(buffer, bytesRead, 1000), ERROR_MORE_DATA);
    EXPECT_EQ(bytesRead, 5000u);
    std::size_t waiting = 0;
    EXPECT_EQ(c.clientEnd.peek(waiting), ERROR_SUCCESS);
    EXPECT_EQ(waiting, 5000u) << "the message is still there, whole";

    buffer.resize(8192);
    // The same message is read again from its first byte, now into a buffer that holds it.
    ASSERT_EQ(c.clientEnd.read(buffer, bytesRead, 1000), ERROR_SUCCESS);
    buffer.resize(bytesRead);
    EXPECT_EQ(buffer, pattern(5000, 1));
    std::string text;
    ASSERT_EQ(c.clientEnd.readMessage(text, 1000), ERROR_SUCCESS);
    EXPECT_EQ(text, "next");

    std::uint8_t small[16];
    EXPECT_EQ(c.clientEnd.read(small, bytesRead, 1000), ERROR_MORE_DATA);
    // Discarding is the way past a message without a large enough buffer. The 6000-byte message
    // was the last one, so the read after it finds nothing.
    EXPECT_EQ(c.clientEnd.discardMessage(), ERROR_SUCCESS);
    EXPECT_EQ(c.clientEnd.read(small, bytesRead, 0), WAIT_TIMEOUT);
    // With no message waiting, discarding answers at once instead of waiting for one.
    EXPECT_EQ(c.clientEnd.discardMessage(), ERROR_NO_DATA);
}

TEST(MessagePipeTest, OpenTellsAnAbsentPipeFromABusyOne)
{
    MessagePipe client;
    EXPECT_EQ(MessagePipe::open(kPipe, client, 100), ERROR_FILE_NOT_FOUND);

    // A socket left behind by a server that ended is an absent pipe, and a new server takes its place.
    std::filesystem::path path;
    ASSERT_EQ(PipeDirectory::socketPath(kPipe, path), ERROR_SUCCESS);
    {
        // Binding creates the socket file, and closing the descriptor does not remove it, which
        // leaves a path that exists with nobody listening behind it.
        UniqueFd stale(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(MessagePipe::open(kPipe, client, 100), ERROR_FILE_NOT_FOUND);

    // Creating the server has to replace the leftover file, as binding to an existing path fails.
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.connect());
    // Nobody accepts a second client: busy, not absent.
    EXPECT_EQ(MessagePipe::open(kPipe, client, 100), ERROR_PIPE_BUSY);
    // A failed open leaves the pipe object closed.
    EXPECT_FALSE(client.isOpen());

    // A server at its limit of instances answers busy itself.
    PipeServer single;
    ASSERT_EQ(single.create("\\\\.\\pipe\\ONE", 1), ERROR_SUCCESS);
    MessagePipe first;
    std::uint32_t accepted = ~0u;
    {
        Thread acceptor([&] { accepted = single.accept(first, 5000); });
        ASSERT_EQ(MessagePipe::open("\\\\.\\pipe\\ONE", client, 5000), ERROR_SUCCESS);
    }
    ASSERT_EQ(accepted, ERROR_SUCCESS);
    MessagePipe second;
    // The one permitted instance is still held by the open pipe in first, so accept() refuses
    // before it waits for a client.
    EXPECT_EQ(single.accept(second, 0), ERROR_PIPE_BUSY);
    first.close();
    // Closing the accepted pipe frees its place: accept() now looks for a client, and with a
    // time-out of 0 finds none. The different code shows that the limit no longer applies.
    EXPECT_EQ(single.accept(second, 0), WAIT_TIMEOUT);

    // The client's end stays open here; the socket file goes once the server and its accepted pipe
    // are both closed.
    c.server.close();
    c.serverEnd.close();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the last instance removes the socket";
    EXPECT_EQ(MessagePipe::open(kPipe, client, 100), ERROR_FILE_NOT_FOUND);
}

TEST(MessagePipeTest, SeveralInstancesOfOneNameServeTheirOwnClients)
{
    PipeServer first;
    PipeServer second;
    // Two servers may create the same name; the second joins the first rather than failing with an
    // error.
    ASSERT_EQ(first.create(kPipe), ERROR_SUCCESS);
    ASSERT_EQ(second.create(kPipe), ERROR_SUCCESS);
    MessagePipe ends[2];
    MessagePipe clients[2];
    std::uint32_t accepted[2] = {~0u, ~0u};
    {
        Thread a([&] { accepted[0] = first.accept(ends[0], 5000); });
        Thread b([&] { accepted[1] = second.accept(ends[1], 5000); });
        // Either acceptor may take either client, so the test cannot know which text arrives at
        // which end.
        for (MessagePipe& client : clients)
            ASSERT_EQ(MessagePipe::open(kPipe, client, 5000), ERROR_SUCCESS);
    }
    ASSERT_EQ(accepted[0], ERROR_SUCCESS);
    ASSERT_EQ(accepted[1], ERROR_SUCCESS);
    ASSERT_EQ(clients[0].write("zero", 1000), ERROR_SUCCESS);
    ASSERT_EQ(clients[1].write("one", 1000), ERROR_SUCCESS);
    std::string got[2];
    ASSERT_EQ(ends[0].readMessage(got[0], 1000), ERROR_SUCCESS);
    ASSERT_EQ(ends[1].readMessage(got[1], 1000), ERROR_SUCCESS);
    // Only the difference is checked: each end received one text, and not the same one.
    EXPECT_NE(got[0], got[1]);
    first.close();
    MessagePipe third;
    EXPECT_EQ(MessagePipe::open(kPipe, third, 100), ERROR_PIPE_BUSY) << "the second instance still has the pipe";
}

TEST(MessagePipeTest, VanishedPeerIsABrokenPipeAfterItsLastMessages)
{
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.connect());
    // Written before the close and read after it: what is already in the pipe outlives its sender,
    // and the broken pipe is reported only once that has been read.
    ASSERT_EQ(c.clientEnd.write("last words", 1000), ERROR_SUCCESS);
    c.clientEnd.close();
    std::string text;
    EXPECT_EQ(c.serverEnd.readMessage(text, 1000), ERROR_SUCCESS);
    EXPECT_EQ(text, "last words");
    EXPECT_EQ(c.serverEnd.readMessage(text, 1000), ERROR_BROKEN_PIPE);
    std::size_t waiting = 0;
    EXPECT_EQ(c.serverEnd.peek(waiting), ERROR_BROKEN_PIPE);
    EXPECT_EQ(c.serverEnd.write("anyone?", 1000), ERROR_BROKEN_PIPE);

    // The same from the other side, with the server gone: a wait for a message ends with the error
    // well before its time-out, and a write fails too.
    Connected d;
    ASSERT_NO_FATAL_FAILURE(d.connect());
    d.serverEnd.close();
    d.server.close();
    EXPECT_EQ(d.clientEnd.waitForMessage(1000), ERROR_BROKEN_PIPE);
    EXPECT_EQ(d.clientEnd.write("hello", 1000), ERROR_BROKEN_PIPE);
}

TEST(MessagePipeTest, BlockingCallsEndByTimeOutOrWakeUp)
{
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.connect());
    std::string text;
    EXPECT_EQ(c.serverEnd.readMessage(text, 0), WAIT_TIMEOUT);
    WakeUp wake;
    // Both results start as ERROR_SUCCESS, so ERROR_OPERATION_ABORTED can only come from the
    // threads.
    std::uint32_t read = 0;
    std::uint32_t accepted = 0;
    {
        Thread reader([&] { read = c.serverEnd.readMessage(text, INFINITE, &wake); });
        Thread acceptor([&] {
            MessagePipe pipe;
            accepted = c.server.accept(pipe, INFINITE, &wake);
        });
        // The signal stays set until reset, so it does not matter whether the two threads are
        // already waiting; one call ends both. Without it neither would return, as their time-outs
        // are infinite.
        wake.wake();
    }
    EXPECT_EQ(read, ERROR_OPERATION_ABORTED);
    EXPECT_EQ(accepted, ERROR_OPERATION_ABORTED);
    // A write into a pipe nobody reads fills it and then times out.
    wake.reset();
    // The signal was reset first, because a write given a woken signal would end as aborted
    // instead of timing out.
    const auto big = pattern(60000, 3);
    std::uint32_t result = ERROR_SUCCESS;
    // The bound of 200 writes, 12,000,000 bytes, ends the loop even if the pipe never fills; the
    // check below then fails on ERROR_SUCCESS.
    for (int i = 0; i < 200 && result == ERROR_SUCCESS; ++i)
        result = c.clientEnd.write(big, 10, &wake);
    EXPECT_EQ(result, WAIT_TIMEOUT);
}

TEST(MessagePipeTest, AShortTimeOutOnASilentPipeWaitsItsTimeOut)
{
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.connect());
    std::string text;
    // Repeated because an early return depends on timing: if 0.9 ms left to wait were cut to whole
    // milliseconds, it would become 0 and the call would end too soon.
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.serverEnd.readMessage(text, 1), WAIT_TIMEOUT);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1));
    }
}

TEST(MessagePipeTest, PipeNamesMapIntoThePipeFolder)
{
    std::filesystem::path folder;
    ASSERT_EQ(PipeDirectory::folder(folder), ERROR_SUCCESS);
    std::filesystem::path path;
    // The prefix is recognised in capitals too, and only the part after it names the socket file.
    ASSERT_EQ(PipeDirectory::socketPath("\\\\.\\PIPE\\QVM_PB_DRV", path), ERROR_SUCCESS);
    EXPECT_EQ(path, folder / "QVM_PB_DRV");
    // Refused are a name that is empty, with or without the prefix, and one that could lead out of
    // the folder through ".." or a slash.
    for (const char* bad : {"", "\\\\.\\pipe\\", "..", "\\\\.\\pipe\\a/b", "../x"})
        EXPECT_EQ(PipeDirectory::socketPath(bad, path), ERROR_INVALID_PARAMETER) << bad;
    // A socket address on Linux has room for 108 bytes of path, so a name of 200 cannot fit.
    EXPECT_EQ(PipeDirectory::socketPath(std::string(200, 'x'), path), ERROR_INVALID_PARAMETER);

    // A folder others may write into is refused, whoever owns it.
    testing::internal::CaptureStderr();
    std::filesystem::permissions(folder, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    EXPECT_EQ(PipeDirectory::socketPath("QVM_PB_DRV", path), ERROR_ACCESS_DENIED);
    // Back to access for the owner alone; the last check shows that the refusal is not remembered
    // and the folder is looked at again on each call.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("others may write"), std::string::npos);
    EXPECT_EQ(PipeDirectory::socketPath("QVM_PB_DRV", path), ERROR_SUCCESS);
}

TEST(MessagePipeTest, ClientOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    if (!testsupport::reachableByOthers(testsupport::programDir()))
        GTEST_SKIP() << "the build folder lies in a private folder: a client run as another user cannot load its libraries";
    // A folder the other user can reach, so that only the server's own check keeps the client out.
    testsupport::TempDir dir;
    // Mode 0755: others may enter and read, but not write, since a folder others may write into is
    // refused.
    const auto open = std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
        | std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
    std::filesystem::permissions(dir.path(), open);
    std::filesystem::create_directory(dir / "pipes");
    std::filesystem::permissions(dir / "pipes", open);
    const auto client = dir / "client";
    // The helper is copied into the open folder so that the other user can reach and run it.
    std::filesystem::copy_file(testsupport::programDir() / "win32_test_helper", client);
    std::filesystem::permissions(client, open);
    // Set before the server is created, so that its socket lies in the open folder; the helper has
    // to resolve the pipe name to the same place.
    testsupport::ScopedEnv pipes("ZANDROLIX_PIPE_DIR", (dir / "pipes").string());

    PipeServer server;
    ASSERT_EQ(server.create(kPipe), ERROR_SUCCESS);
    // Mode 0666, as connecting to a socket needs write permission on its file. The system then
    // lets the stranger connect, and the refusal has to come from the server.
    std::filesystem::permissions(server.socketPath(), std::filesystem::perms::all & ~std::filesystem::perms::owner_exec
        & ~std::filesystem::perms::group_exec & ~std::filesystem::perms::others_exec);
    MessagePipe accepted;
    std::uint32_t acceptResult = ~0u;
    std::atomic<bool> taken{false}; // `accepted` belongs to the acceptor until it is joined
    WakeUp wake;
    testing::internal::CaptureStderr();
    Process stranger;
    Process own;
    {
        // Bounded: a failed assertion below leaves this scope without waking the acceptor.
        Thread acceptor([&] {
            // One accept() call covers both clients: it turns the stranger away and goes on
            // waiting for the next.
            acceptResult = server.accept(accepted, 30000, &wake);
            taken = accepted.isOpen();
        });
        // setpriv changes the user and group and drops the extra groups before it runs the helper,
        // whose exit code carries the result of its open().
        ASSERT_EQ(Process::start({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", client.string(), "open-pipe", kPipe}, stranger),
            ERROR_SUCCESS);
        ASSERT_EQ(stranger.wait(20000), WAIT_OBJECT_0);
        EXPECT_EQ(stranger.exitCode(), ERROR_ACCESS_DENIED);
        // Read while the acceptor is still running, which is why the flag is atomic.
        EXPECT_FALSE(taken);

        // The same helper run as the test's own user is let in, so the refusal above was due to
        // the user and not to the helper or the folder.
        ASSERT_EQ(Process::start({client.string(), "open-pipe", kPipe}, own), ERROR_SUCCESS);
        ASSERT_EQ(own.wait(20000), WAIT_OBJECT_0);
        EXPECT_EQ(own.exitCode(), ERROR_SUCCESS);
        wake.wake(); // in case the own client was not taken
    }
    // Taken after the acceptor has been joined, so the log holds everything it wrote.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(acceptResult, ERROR_SUCCESS);
    // The process id shows that the accepted pipe belongs to the second client and not to the
    // stranger.
    EXPECT_EQ(accepted.peerProcessId(), own.id());
    EXPECT_NE(log.find("refused a client of user"), std::string::npos) << log;
}
