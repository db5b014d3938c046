/*
 * Ties one pipe client's read loop to a command dispatcher: messages and idle passes go in through
 * the overridden hooks, and replies come back through SendReply of the base class. The constructor
 * also connects the session to this thread's notifier and pass runner and publishes its link as
 * the current head station, which the destructor withdraws.
 */
#include "driver/core/QVMClientHandlerThread.h"

#include "driver/core/HeadStationLink.h"
#include "driver/core/PipeLostState.h"
#include "driver/core/QvmCommandDispatcher.h"

namespace quandrix {

QVMClientHandlerThread::QVMClientHandlerThread(bool createSuspended, const std::filesystem::path& configPath,
                                               const HeadStationSessionFactory& sessionFactory)
    : PipeClientHandlerThread(createSuspended),
      dispatcher_(std::make_unique<QvmCommandDispatcher>(
          configPath, [this](std::string_view text) { return SendReply(text); }, sessionFactory))
{
    // The newest command client's head-station client is the one the forms show.
    dispatcher_->Session().SetActivityNotifier(ActivityNotifier());
    dispatcher_->Session().SetPassRunner(PassRunner());
    link_ = dispatcher_->Session().Link();
    // A session may have no link; the current head station then stays as it was.
    if (link_)
        SetCurrentHeadStation(link_);
}

QVMClientHandlerThread::~QVMClientHandlerThread()
{
    // The thread stops first because its hooks call the dispatcher, which is destroyed before the
    // base class destructor runs.
    StopThread();
    if (link_)
        ReleaseCurrentHeadStation(link_.get());
}

int QVMClientHandlerThread::OnMessage(std::string_view text)
{
    dispatcher_->OnMessage(text);
    return 0;
}

int QVMClientHandlerThread::OnIdle1()
{
    dispatcher_->OnIdle1();
    return 0;
}

int QVMClientHandlerThread::OnIdle2()
{
    dispatcher_->OnIdle2();
    return 0;
}

std::uint32_t QVMClientHandlerThread::IdleWaitMs()
{
    return dispatcher_->IdleWaitMs();
}

int QVMClientHandlerThread::OnPipeLost()
{
    ProcessPipeLostState().ReportLost();
    return -1;
}

} // namespace quandrix
