#pragma once
// The seam between a command client's dispatcher and the head station.
//
// The dispatcher (QvmCommandDispatcher) answers the commands the driver answers itself and hands
// every head-station command ("Connect", "Disconnect", "AutoDetectBusPrms", "AbortAutoDetectBusPrms",
// "SetSerialNr", the C2 commands, "ScanSlave", "GetLiveList", "SetSlaveAddress") to the client's
// HeadStationSession, once the command is well formed and the client has named a valid role. The
// session answers through the ClientContext, now or later from its idle hooks, which the client's
// handler thread runs between two reads of the pipe. Everything here runs on that one thread.
#include "driver/common/QvmLanguage.h"
#include "platform/win32/Win32Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace quandrix {

class DriverConfig;
class HeadStationLink;
class QVMParser;
class StorageNode;

// Kinds of lines in the head-station client's traffic log that concern the pipe.
namespace traffic {
inline constexpr int PipeInput = 1;
inline constexpr int PipeOutput = 2;
} // namespace traffic

// What a session may use of its command client.
class ClientContext {
public:
    virtual ~ClientContext() = default;
    // Sends one reply or event (the text; the message gets its NUL). `logText`, when given, stands for
    // the text in the traffic log. 0, or the pipe's error.
    virtual int SendReply(std::string_view text, std::string_view logText = {}) = 0;
    // The client's parameter tree (BusPrm, DefBusPrm, ScanResults).
    virtual StorageNode& ParameterTree() = 0;
    virtual const std::filesystem::path& ConfigPath() const = 0;
    // Loads the configuration file again and keeps it (Connect and AutoDetectBusPrms do this). A file
    // that cannot be loaded gives an empty configuration.
    virtual const DriverConfig& ReloadConfig() = 0;
    // The configuration loaded last; empty before the first ReloadConfig.
    virtual const DriverConfig& Config() const = 0;
};

class HeadStationSession {
public:
    virtual ~HeadStationSession() = default;

    // A well-formed head-station command; `parser` holds its arguments (and its path or hex dump),
    // `text` is the command as received.
    virtual void OnCommand(const QvmCommandSpec& command, const QVMParser& parser, std::string_view text) = 0;
    // Routes at most one received frame (called after every read of the pipe).
    virtual void OnIdle1() {}
    // Steps the running sequences (called after OnIdle1).
    virtual void OnIdle2() {}
    // After a pass of both hooks: how long the handler may sleep before the next pass when no command
    // and no activity signal comes (0 at once, win32::INFINITE until one comes). A session without
    // idle work sleeps until then.
    virtual std::uint32_t IdleWaitMs() { return win32::INFINITE; }
    // The signal that wakes the handler's sleep, for the session's own threads (frames, connection
    // events). Called once, before the first command.
    virtual void SetActivityNotifier(const std::function<void()>& /*notify*/) {}
    // Runs the handler's idle hooks at once on the calling thread while the handler sleeps (false when
    // it is busy or gone: then only the activity signal helps), so a session's thread that has just
    // received a frame routes it without waking the handler. Called once, before the first command.
    virtual void SetPassRunner(const std::function<bool()>& /*run*/) {}
    // A line of the traffic log about the pipe: a command or reply (kind of `traffic`), or a remark of
    // the dispatcher (traffic::Remark, HeadStationTexts.h).
    virtual void LogPipeTraffic(int /*kind*/, std::string_view /*text*/) {}
    // The length a C2ReadReq on `cref` asks the device for (the connection's, not the command's); the
    // traffic log shows it.
    virtual unsigned C2ReadLength(unsigned /*cref*/, unsigned requested) const { return requested; }
    // The head-station client the forms show; none while the session has none.
    virtual std::shared_ptr<HeadStationLink> Link() { return nullptr; }
};

// Makes the session of a new command client. The context outlives the session.
using HeadStationSessionFactory = std::function<std::unique_ptr<HeadStationSession>(ClientContext&)>;

} // namespace quandrix
