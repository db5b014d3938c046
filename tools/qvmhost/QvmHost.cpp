#include "tools/qvmhost/QvmHost.h"

#include "platform/win32/MessagePipe.h"
#include "platform/win32/PipeServer.h"
#include "platform/win32/Process.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <thread>

namespace qvmhost {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Unquoted(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

std::string WithNul(std::string text)
{
    text += '\0';
    return text;
}

// Connects to the driver's pipe once the driver serves it and takes the connection. Until the
// deadline, a pipe not there yet and a driver not taking the connection within one open's wait (a
// driver still starting, or slow on a loaded machine) are both tried again.
std::uint32_t OpenDriverPipe(const std::string& name, win32::Process& driver, win32::MessagePipe& pipe,
                             const win32::WakeUp& stop)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DriverPipeWaitMs);
    for (;;) {
        const std::uint32_t result = win32::MessagePipe::open(name, pipe, DriverPipeOpenWaitMs);
        if (result != win32::ERROR_FILE_NOT_FOUND && result != win32::ERROR_PIPE_BUSY)
            return result;
        if (stop.isWoken() || driver.wait(0) == win32::WAIT_OBJECT_0 || std::chrono::steady_clock::now() > deadline)
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

enum class Relayed { Go, ClientGone, DriverGone, Stopped };

// Takes one message from `from` and hands it on; the host's own commands are answered here.
Relayed RelayOne(win32::MessagePipe& from, win32::MessagePipe& to, win32::MessagePipe& client, bool fromClient,
                 std::string_view serverName)
{
    std::string message;
    const std::uint32_t read = from.readMessage(message, 0);
    if (read == win32::WAIT_TIMEOUT)
        return Relayed::Go;
    if (read != win32::ERROR_SUCCESS)
        return fromClient ? Relayed::ClientGone : Relayed::DriverGone;
    if (fromClient) {
        if (const auto answer = HostAnswer(message, serverName)) {
            return client.write(*answer, 5000) == win32::ERROR_SUCCESS ? Relayed::Go : Relayed::ClientGone;
        }
    }
    if (to.write(message, 5000) != win32::ERROR_SUCCESS)
        return fromClient ? Relayed::DriverGone : Relayed::ClientGone;
    return Relayed::Go;
}

} // namespace

std::optional<std::string> ReadSettings(HostSettings& settings)
{
    win32::RegistryKey key;
    if (win32::RegistryKey::open(win32::Hive::LocalMachine, RegistryKey, key) != win32::ERROR_SUCCESS)
        return "the registry key " + std::string(RegistryKey) + " is missing";
    if (key.getString(ValueDriverProgram, settings.driverProgram) != win32::ERROR_SUCCESS)
        return "the value " + std::string(ValueDriverProgram) + " is missing";
    // The driver is started by its absolute path only, never looked up.
    if (!std::filesystem::path(settings.driverProgram).is_absolute())
        return "the driver program is not given by an absolute path";
    if (key.getString(ValueDriverConfigFile, settings.configFile) != win32::ERROR_SUCCESS)
        return "the value " + std::string(ValueDriverConfigFile) + " is missing";
    std::string server;
    if (key.getString(ValueServerName, server) == win32::ERROR_SUCCESS && !server.empty())
        settings.serverName = server;
    // The name becomes part of a pipe name and of the driver's option.
    for (char c : settings.serverName)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return "the server name may hold letters, digits, '_' and '-' only";
    return std::nullopt;
}

std::optional<std::string> HostAnswer(std::string_view command, std::string_view serverName)
{
    command = command.substr(0, command.find('\0'));
    const std::string_view word = command.substr(0, command.find(' '));
    if (word == "GetInterfaceList" && word.size() == command.size())
        return WithNul("#GetInterfaceList ok,\"" + std::string(serverName) + "\"");
    if (word == "SetInterface") {
        std::string_view argument = command.substr(word.size());
        argument.remove_prefix(std::min(argument.find_first_not_of(' '), argument.size()));
        const std::string name = Unquoted(argument);
        const bool known = Lower(name) == Lower(std::string(serverName));
        return WithNul("#SetInterface " + std::string(known ? "ok" : "error") + ",\"" + name + "\"");
    }
    return std::nullopt;
}

int RunHost(const HostSettings& settings, const win32::WakeUp& stop)
{
    win32::PipeServer server;
    if (server.create(HostPipeName, 1) != win32::ERROR_SUCCESS) {
        std::cerr << "QVM host: the pipe is served by another host already\n";
        return ExitPipeServed;
    }
    // The driver starts at once, so it is ready by the time the client's first command comes.
    win32::Process driver;
    if (win32::Process::start({settings.driverProgram, "-qvmserver_" + settings.serverName,
                               "-qvmcfgfile_\"" + settings.configFile + "\""},
                              driver) != win32::ERROR_SUCCESS) {
        std::cerr << "QVM host: the driver cannot be started: " << settings.driverProgram << '\n';
        return ExitDriverNotStarted;
    }
    const auto endDriver = [&driver] {
        if (driver.wait(DriverEndWaitMs) != win32::WAIT_OBJECT_0) {
            driver.terminate();
            driver.wait(DriverEndWaitMs);
        }
    };

    win32::MessagePipe client;
    if (server.accept(client, ClientWaitMs, &stop) != win32::ERROR_SUCCESS) {
        driver.terminate();
        endDriver();
        return ExitNoClient;
    }
    // The driver lower-cases its server name.
    win32::MessagePipe driverPipe;
    if (OpenDriverPipe(std::string(DriverPipePrefix) + Lower(settings.serverName), driver, driverPipe, stop) !=
        win32::ERROR_SUCCESS) {
        std::cerr << "QVM host: the driver's pipe cannot be opened\n";
        client.close();
        driver.terminate();
        endDriver();
        return ExitDriverPipe;
    }

    Relayed state = Relayed::Go;
    while (state == Relayed::Go) {
        pollfd fds[3] = {{client.fd(), POLLIN | POLLRDHUP, 0}, {driverPipe.fd(), POLLIN | POLLRDHUP, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[2].revents & POLLIN) {
            state = Relayed::Stopped;
            break;
        }
        // Answers first: they were sent before anything the client writes now.
        if (fds[1].revents != 0)
            state = RelayOne(driverPipe, client, client, false, settings.serverName);
        if (state == Relayed::Go && fds[0].revents != 0)
            state = RelayOne(client, driverPipe, client, true, settings.serverName);
    }
    // The driver ends when its client goes; the host's client learns of the end by its pipe.
    client.close();
    server.close();
    driverPipe.close();
    endDriver();
    return ExitEnded;
}

} // namespace qvmhost
