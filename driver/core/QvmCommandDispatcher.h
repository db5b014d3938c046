#pragma once
// The command dispatcher of one command client: recognises each command of the QVM command language,
// answers the commands the driver answers itself (GetQVMVersion, SetClientRole, GetPrm, SetPrm,
// CheckBusPrms, InitCore, Show, Debug SavePrms, unknown and malformed commands) from the client's
// parameter tree, and hands the head-station commands to the client's HeadStationSession.
//
// Head-station commands are served only after a valid SetClientRole. The dispatcher has no thread and
// no pipe of its own: its owner passes each command in and writes each reply out.
#include "driver/common/DriverConfig.h"
#include "driver/common/QVMParser.h"
#include "driver/common/StorageNode.h"
#include "driver/core/HeadStationSession.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quandrix {

class QvmCommandDispatcher : public ClientContext {
public:
    // Writes one reply message (the text; the writer adds the NUL); 0 or an error.
    using MessageWriter = std::function<int(std::string_view text)>;

    // Without a factory the client gets an OfflineHeadStationSession.
    QvmCommandDispatcher(std::filesystem::path configPath, MessageWriter writer,
                         const HeadStationSessionFactory& sessionFactory = {});
    ~QvmCommandDispatcher() override;
    QvmCommandDispatcher(const QvmCommandDispatcher&) = delete;
    QvmCommandDispatcher& operator=(const QvmCommandDispatcher&) = delete;

    // One command (the bytes before the first NUL of the message).
    void OnMessage(std::string_view command);
    void OnIdle1();
    void OnIdle2();
    // The session's wait before the next pass of the idle hooks (HeadStationSession::IdleWaitMs).
    std::uint32_t IdleWaitMs() { return session_->IdleWaitMs(); }

    // Where "Debug SavePrms" writes its files (by default the driver's state folder).
    void SetDumpFolder(std::filesystem::path folder) { dumpFolder_ = std::move(folder); }

    bool HasClientRole() const { return !role_.empty(); }
    const std::string& ClientRole() const { return role_; }
    HeadStationSession& Session() { return *session_; }

    // ClientContext
    int SendReply(std::string_view text, std::string_view logText = {}) override;
    StorageNode& ParameterTree() override { return *tree_; }
    const std::filesystem::path& ConfigPath() const override { return configPath_; }
    const DriverConfig& ReloadConfig() override;
    const DriverConfig& Config() const override { return config_; }

private:
    struct ResolvedPath {
        StorageNode* node = nullptr; // null when an element was not found
        std::string canonical;       // the stored names of the nodes found, joined by "."
    };
    ResolvedPath ResolvePath() const;

    void LogCommand(const QvmCommandMatch& match, std::string_view command);
    void Dispatch(const QvmCommandSpec& command, std::string_view text);
    void SetClientRole();
    void GetPrm();
    void SetPrm();
    void CheckBusPrms();
    void Show();
    void DebugSavePrms();
    // The argument checks of ScanSlave and SetSlaveAddress; false when the command was answered here.
    bool AcceptedProcedure(const QvmCommandSpec& command);

    std::filesystem::path configPath_;
    MessageWriter writer_;
    QVMParser parser_;
    std::unique_ptr<StorageNode> tree_;
    std::string role_;
    DriverConfig config_;
    std::filesystem::path dumpFolder_;
    std::unique_ptr<HeadStationSession> session_;
};

} // namespace quandrix
