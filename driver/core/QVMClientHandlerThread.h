#pragma once
// The client handler of the QVM command language: the read loop of PipeClientHandlerThread with the
// command dispatcher behind it. Its idle hooks let the client's head-station session route frames and
// step its sequences; the loss of its pipe ends the driver process (through the pipe-lost state).
#include "driver/core/HeadStationSession.h"
#include "driver/core/PipeClientHandlerThread.h"

#include <filesystem>
#include <memory>

namespace quandrix {

class HeadStationLink;
class QvmCommandDispatcher;

class QVMClientHandlerThread : public PipeClientHandlerThread {
public:
    QVMClientHandlerThread(bool createSuspended, const std::filesystem::path& configPath,
                           const HeadStationSessionFactory& sessionFactory);
    ~QVMClientHandlerThread() override;

protected:
    int OnMessage(std::string_view text) override;
    int OnIdle1() override;
    int OnIdle2() override;
    int OnPipeLost() override;
    std::uint32_t IdleWaitMs() override;

private:
    std::unique_ptr<QvmCommandDispatcher> dispatcher_;
    std::shared_ptr<HeadStationLink> link_;
};

} // namespace quandrix
