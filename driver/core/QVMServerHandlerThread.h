#pragma once
// The pipe server of the QVM command language: every client gets a QVMClientHandlerThread with the
// driver's configuration path and a head-station session made by the session factory.
#include "driver/core/HeadStationSession.h"
#include "driver/core/PipeServerThread.h"

#include <filesystem>

namespace quandrix {

class QVMServerHandlerThread : public PipeServerThread {
public:
    QVMServerHandlerThread(std::string pipeName, bool createSuspended, std::filesystem::path configPath,
                           HeadStationSessionFactory sessionFactory = {});
    ~QVMServerHandlerThread() override;

    const std::filesystem::path& ConfigPath() const { return configPath_; }

protected:
    std::unique_ptr<PipeClientHandlerThread> CreateClientHandler(bool createSuspended) override;

private:
    const std::filesystem::path configPath_;
    const HeadStationSessionFactory sessionFactory_;
};

} // namespace quandrix
