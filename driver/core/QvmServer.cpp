/*
 * Keeps at most one pipe server for the process and guards it, together with the session factory,
 * by one mutex. A start creates the handler thread, checks its pipe and its thread, and lets it
 * run only when both exist; the other calls act on that instance or do nothing without one.
 */
#include "driver/core/QvmServer.h"

#include "driver/common/QvmLanguage.h"
#include "driver/core/QVMServerHandlerThread.h"
#include "platform/win32/PipeConstants.h"
#include "platform/win32/Win32Error.h"

#include <memory>
#include <mutex>

namespace quandrix {

namespace {
std::mutex serverMutex;
std::unique_ptr<QVMServerHandlerThread> server;
HeadStationSessionFactory sessionFactory;
} // namespace

std::string QvmServerPipeName(std::string_view serverName)
{
    std::string name(win32::pipe::kNamePrefix);
    name += qvm::ServerPipePrefix;
    name += serverName;
    return name;
}

void SetHeadStationSessionFactory(HeadStationSessionFactory factory)
{
    std::lock_guard lock(serverMutex);
    sessionFactory = std::move(factory);
}

std::uint32_t StartQvmServer(std::string_view serverName, const std::filesystem::path& configPath)
{
    std::lock_guard lock(serverMutex);
    if (server)
        return win32::ERROR_SUCCESS;
    auto created = std::make_unique<QVMServerHandlerThread>(QvmServerPipeName(serverName), true, configPath, sessionFactory);
    // Returning here destroys the new object while `server` stays empty, so a later start can try
    // again.
    if (created->PipeError() != win32::ERROR_SUCCESS)
        return created->PipeError();
    if (!created->HasThread())
        return win32::ERROR_NOT_ENOUGH_MEMORY;
    created->Resume();
    server = std::move(created);
    return win32::ERROR_SUCCESS;
}

void StopQvmServer()
{
    std::unique_ptr<QVMServerHandlerThread> stopping;
    {
        std::lock_guard lock(serverMutex);
        // Only the pointer moves under the lock; the handler is destroyed when `stopping` leaves
        // scope, so waiting for its threads does not hold up callers that need the mutex.
        stopping = std::move(server);
    }
}

int GetQvmClientCount()
{
    std::lock_guard lock(serverMutex);
    return server ? server->GetClientCount() : 0;
}

void PumpQvmServerLog(const std::function<void(const std::string&)>& sink, int linesPerClient)
{
    std::lock_guard lock(serverMutex);
    if (server)
        server->PumpLog(sink, linesPerClient);
}

} // namespace quandrix
