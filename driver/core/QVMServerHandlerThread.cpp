/*
 * Makes the pipe server produce handlers for QVM commands, giving each new handler the stored
 * configuration path and session factory.
 */
#include "driver/core/QVMServerHandlerThread.h"

#include "driver/core/QVMClientHandlerThread.h"

namespace quandrix {

QVMServerHandlerThread::QVMServerHandlerThread(std::string pipeName, bool createSuspended,
                                               std::filesystem::path configPath,
                                               HeadStationSessionFactory sessionFactory)
    : PipeServerThread(std::move(pipeName), createSuspended),
      configPath_(std::move(configPath)),
      sessionFactory_(std::move(sessionFactory))
{
}

QVMServerHandlerThread::~QVMServerHandlerThread()
{
    // This cannot wait for the base destructor: by then configPath_ and sessionFactory_, which
    // CreateClientHandler reads, are already destroyed.
    StopServing();
}

std::unique_ptr<PipeClientHandlerThread> QVMServerHandlerThread::CreateClientHandler(bool createSuspended)
{
    return std::make_unique<QVMClientHandlerThread>(createSuspended, configPath_, sessionFactory_);
}

} // namespace quandrix
