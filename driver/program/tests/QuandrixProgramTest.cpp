// The driver program started as a process, with a test client on its pipe.
#include "driver/common/DriverConfig.h"
#include "driver/common/StorageNode.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/Process.h"
#include "platform/win32/Win32Error.h"
#include "tools/headstation-sim/ProfibusMaster.h"
#include "tools/headstation-sim/XwkipServer.h"
#include "tools/testsupport/ProcessCpu.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace quandrix;

namespace {

constexpr const char* PipeName = "\\\\.\\pipe\\QVM_TRACE_SERVER_t1";

// Whether a socket listens at the path. The driver binds its pipe's file a moment before it
// listens, and a client that comes in between is turned away as if there were no pipe, so the
// file's existence alone does not say the driver is ready.
bool Listening(const std::filesystem::path& socket)
{
    constexpr unsigned long AcceptingConnections = 0x10000;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        if (!(fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path))
            continue;
        if (path == socket.string() && (std::strtoul(flags.c_str(), nullptr, 16) & AcceptingConnections) != 0)
            return true;
    }
    return false;
}

std::string Nul(std::string text)
{
    text += '\0';
    return text;
}

class QuandrixProgram : public testing::Test {
protected:
    void TearDown() override
    {
        for (win32::Process* process : {&driver, &second})
            if (process->isStarted() && process->wait(0) == win32::WAIT_TIMEOUT) {
                process->terminate();
                process->wait(5000);
            }
    }

    void StartDriver(std::vector<std::string> options, std::vector<std::string> environment = {})
    {
        options.insert(options.begin(), (testsupport::programDir() / "Quandrix").string());
        environment.push_back("XDG_STATE_HOME=" + (dir / "state").string());
        ASSERT_EQ(win32::Process::start(options, driver, {{}, environment}), win32::ERROR_SUCCESS);
    }

    // Starts the driver on network 1 of the simulated head station without login and opens its pipe.
    void StartDriverFor(const headstation::XwkipServer& station)
    {
        StorageNode config;
        config.SetValue("IpNr", "127.0.0.1");
        config.SetIntValue("PortNr", station.port());
        config.SetIntValue("UsePassword", 0);
        config.SetIntValue("Networknr", 1);
        ASSERT_EQ(SaveDriverConfig(config, dir / "Driver.cfg"), 0);
        ASSERT_NO_FATAL_FAILURE(StartDriver({"-qvmserver_t1", "-qvmcfgfile_\"" + (dir / "Driver.cfg").string() + "\""}));
        ASSERT_NO_FATAL_FAILURE(OpenPipe());
    }

    // Opens the driver's pipe once the driver has created it (bounded).
    void OpenPipe()
    {
        std::uint32_t result = win32::ERROR_FILE_NOT_FOUND;
        for (int i = 0; i < 500 && result == win32::ERROR_FILE_NOT_FOUND; ++i) {
            result = win32::MessagePipe::open(PipeName, pipe, 5000);
            if (result == win32::ERROR_FILE_NOT_FOUND)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(result, win32::ERROR_SUCCESS);
    }

    std::vector<std::string> Transact(std::string_view command, std::size_t replies = 1)
    {
        EXPECT_EQ(pipe.write(command, 5000), win32::ERROR_SUCCESS);
        std::vector<std::string> received;
        for (std::size_t i = 0; i < replies; ++i) {
            std::string reply;
            EXPECT_EQ(pipe.readMessage(reply, 5000), win32::ERROR_SUCCESS) << command;
            received.push_back(reply);
        }
        return received;
    }

    std::filesystem::path WriteConfig(const std::filesystem::path& path)
    {
        StorageNode config;
        config.SetValue("IpNr", "127.0.0.1");
        config.SetIntValue("PortNr", 5002);
        std::filesystem::create_directories(path.parent_path());
        EXPECT_EQ(SaveDriverConfig(config, path), 0);
        return path;
    }

    testsupport::TempDir dir;
    win32::Process driver;
    win32::Process second;
    win32::MessagePipe pipe;
};

} // namespace

TEST_F(QuandrixProgram, ServesTheLanguageAndEndsWhenItsClientLeaves)
{
    // The configuration path keeps its case although the option names are written in mixed case.
    const auto config = WriteConfig(dir / "Plant Cfg" / "Driver.CFG");
    ASSERT_NO_FATAL_FAILURE(StartDriver({"-QVMServer_T1", "-QvmCfgFile_\"" + config.string() + "\""}));
    ASSERT_NO_FATAL_FAILURE(OpenPipe());

    const std::vector<std::pair<std::string, std::vector<std::string>>> script = {
        {"GetQVMVersion", {"#GetQVMVersion ok,1,0,0,0"}},
        {"GetPrm BusPrm.TSlot.Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"300\""}},
        {"Connect", {"#Connect Error,\"Client role not set\""}},
        {Nul("SetClientRole \"VozaDUD\""), {"#SetClientRole ok,\"VozaDUD\""}},
        {"SetPrm BusPrm.TSlot.Val,51", {"#SetPrm outofrange,BusPrm.TSlot.Val"}},
        {"SetPrm BusPrm.TSlot.Min,60", {"#SetPrm accessdenied,BusPrm.TSlot.Min"}},
        {"SetPrm busprm.tslot.val,400", {"#SetPrm ok,BusPrm.TSlot.Val,400"}},
        {"GetPrm BusPrm.[2].Val", {"#GetPrm ok,BusPrm.TSlot.Val,\"400\""}},
        {"GetPrm BusPrm.TSlot", {"#GetPrm unknownprm,BusPrm.TSlot"}},
        {"GetInterfaceList", {"#UnknownCommand: 'GetInterfaceList'"}},
        {"GetPrm BusPrm.TSlot.", {"#Wrongformat GetPrm"}},
        {"SetPrm BusPrm.TSlot.Val," + std::string(10000, '1'), {"#Wrongformat SetPrm"}},
        {"Connect",
         {"#Connect failed", "#InterfaceStatusChanged \"Error\",\"Unable to establish the TCP connection\""}},
        {"Debug SavePrms", {"#Debug SavePrms"}},
    };
    for (const auto& [command, expected] : script) {
        std::vector<std::string> withNul;
        for (const std::string& reply : expected)
            withNul.push_back(Nul(reply));
        EXPECT_EQ(Transact(command, expected.size()), withNul) << command;
    }
    StorageNode dump;
    EXPECT_EQ(dump.LoadFromFile(dir / "state" / "veldquarn" / "Quandrix" / "QVM_Prms.snd"), 0);
    EXPECT_EQ(dump.GetTextValue({"BusPrm", "TSlot", "Val"}), "400");

    pipe.close();
    // The driver looks for a lost client twice a second and then closes its forms; a loaded machine
    // may take a good while longer.
    EXPECT_EQ(driver.wait(10000), win32::WAIT_OBJECT_0) << "the driver did not end after its client left";
    EXPECT_EQ(driver.exitCode(), 0u);
}

TEST_F(QuandrixProgram, PutsTheMasterOnlineAndReadsASlaveThroughTheHeadStation)
{
    headstation::XwkipServer station;
    ASSERT_TRUE(station.start());
    headstation::ProfibusMaster master(station);
    headstation::SimSlave slave;
    slave.records[{0, 1}] = {{0x0A, 0x0B}, false};
    master.addSlave(5, slave);
    ASSERT_NO_FATAL_FAILURE(StartDriverFor(station));

    const std::vector<std::pair<std::string, std::vector<std::string>>> script = {
        {"SetClientRole \"VozaDUD\"", {"#SetClientRole ok,\"VozaDUD\""}},
        {"Connect", {"#Connect ok"}},
        {"GetLiveList", {"#GetLiveList ok,5"}},
        {"C2Initiate 0,5", {"#C2InitiateCref ok,0,1", "#C2Initiate+ 1,1"}},
        {"C2ReadReq 1,0,1,254", {"#C2ReadReq+ 1,0,1,2,0x0A0B"}},
    };
    for (const auto& [command, expected] : script) {
        std::vector<std::string> withNul;
        for (const std::string& reply : expected)
            withNul.push_back(Nul(reply));
        EXPECT_EQ(Transact(command, expected.size()), withNul) << command;
    }
    EXPECT_EQ(master.selectedNetwork(), 1);

    // The client leaves: the driver ends and its connection to the head station goes with it.
    pipe.close();
    EXPECT_EQ(driver.wait(10000), win32::WAIT_OBJECT_0);
    EXPECT_TRUE(station.waitForConnections(0, std::chrono::milliseconds(10000)));
}

// The share of processor time the idle driver may use: 5 % in a normal build, more when the
// sanitizers instrument it (known when this test is compiled, with the same flags as the driver).
// Measured idle: about 0.5 % normal, 6 % under AddressSanitizer, 1.5 % under ThreadSanitizer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUANDRIX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUANDRIX_TEST_SANITIZED 1
#endif
#endif
#ifdef QUANDRIX_TEST_SANITIZED
constexpr double IdleProcessorShare = 0.25;
#else
constexpr double IdleProcessorShare = 0.05;
#endif

TEST_F(QuandrixProgram, SleepsWhileItsClientAndTheHeadStationAreIdle)
{
    headstation::XwkipServer station;
    ASSERT_TRUE(station.start());
    headstation::ProfibusMaster master(station);
    ASSERT_NO_FATAL_FAILURE(StartDriverFor(station));
    EXPECT_EQ(Transact("SetClientRole \"VozaDUD\""), std::vector<std::string>{Nul("#SetClientRole ok,\"VozaDUD\"")});
    EXPECT_EQ(Transact("Connect"), std::vector<std::string>{Nul("#Connect ok")});

    // Processor time, not wall time: a loaded machine gives the driver less of it, never more. A
    // handler thread polling its pipe without sleeping takes all of the interval; the driver's
    // periodic wake-ups cost more when the build is instrumented, so its share holds for the build
    // the driver and this test come from.
    const double idleShare = IdleProcessorShare;
    const double before = testsupport::ProcessCpuSeconds(driver.id());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = testsupport::ProcessCpuSeconds(driver.id()) - before;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GE(before, 0.0);
    EXPECT_LT(used, idleShare * elapsed) << "the idle driver used " << used << " s of processor time in " << elapsed << " s";

    // Still awake: a command after the quiet time is answered at once.
    EXPECT_EQ(Transact("GetLiveList"), std::vector<std::string>{Nul("#GetLiveList ok")});
}

TEST_F(QuandrixProgram, ASecondDriverOfTheSameServerNameFailsAndSigtermEndsTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartDriver({"-qvmserver_t1"}));
    ASSERT_NO_FATAL_FAILURE(OpenPipe());
    EXPECT_EQ(Transact("GetQVMVersion"), std::vector<std::string>{Nul("#GetQVMVersion ok,1,0,0,0")});

    ASSERT_EQ(win32::Process::start({(testsupport::programDir() / "Quandrix").string(), "-qvmserver_T1"}, second),
              win32::ERROR_SUCCESS);
    ASSERT_EQ(second.wait(10000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(second.exitCode(), 1u);

    // Shut down while its client is still connected: the client handler is stopped and joined.
    ASSERT_EQ(::kill(driver.id(), SIGTERM), 0);
    ASSERT_EQ(driver.wait(10000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(driver.exitCode(), 0u);
    std::string reply;
    EXPECT_EQ(pipe.readMessage(reply, 5000), win32::ERROR_BROKEN_PIPE);
}

TEST_F(QuandrixProgram, RefusesAClientOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    if (!testsupport::reachableByOthers(testsupport::programDir()))
        GTEST_SKIP() << "the build folder lies in a private folder: a client run as another user cannot load its libraries";
    // A pipe folder the other user can reach, so that only the driver's check of the client's user
    // keeps it out.
    const auto open = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec;
    std::filesystem::permissions(dir.path(), open);
    std::filesystem::create_directory(dir / "pipes");
    std::filesystem::permissions(dir / "pipes", open);
    const auto client = dir / "client";
    std::filesystem::copy_file(testsupport::programDir() / "quandrix_pipe_client", client);
    std::filesystem::permissions(client, open);

    ASSERT_NO_FATAL_FAILURE(StartDriver({"-qvmserver_t1"}, {"ZANDROLIX_PIPE_DIR=" + (dir / "pipes").string()}));
    const auto socket = dir / "pipes" / "QVM_TRACE_SERVER_t1";
    // Only a listening driver has set its own permissions on the file, which the test then opens up.
    for (int i = 0; i < 1000 && !Listening(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Listening(socket));
    std::filesystem::permissions(socket, std::filesystem::perms::all & ~std::filesystem::perms::owner_exec &
                                             ~std::filesystem::perms::group_exec & ~std::filesystem::perms::others_exec);

    win32::Process stranger;
    ASSERT_EQ(win32::Process::start({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", client.string(),
                                     PipeName, "GetQVMVersion"},
                                    stranger, {{}, {"ZANDROLIX_PIPE_DIR=" + (dir / "pipes").string()}}),
              win32::ERROR_SUCCESS);
    ASSERT_EQ(stranger.wait(20000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(stranger.exitCode(), win32::ERROR_ACCESS_DENIED);

    // The refused client neither became a command client nor ended the driver.
    win32::Process own;
    ASSERT_EQ(win32::Process::start({client.string(), PipeName, "GetQVMVersion"}, own,
                                    {{}, {"ZANDROLIX_PIPE_DIR=" + (dir / "pipes").string()}}),
              win32::ERROR_SUCCESS);
    ASSERT_EQ(own.wait(20000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(own.exitCode(), 0u);
    // That client's leaving ends the driver.
    ASSERT_EQ(driver.wait(10000), win32::WAIT_OBJECT_0);
    EXPECT_EQ(driver.exitCode(), 0u);
}
