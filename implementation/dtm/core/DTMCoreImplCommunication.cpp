// The communication life cycle: connecting when the frame hands the DTM its communication, and the
// orderly shutdown on a thread of its own when the frame takes it back. The controls hear of both
// through numbered notifications around the state changes.
#include "implementation/dtm/core/DTMCoreImpl.h"

#include "implementation/dtm/core/CoreTexts.h"
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "implementation/dtmbaselibrary/ProgressTicker.h"
#include "implementation/dtmbaselibrary/ProgressTickerImpl.h"
#include "platform/com/Apartment.h"

#include <memory>

using namespace coretexts;
using namespace osmarel;

bool CDTMCoreImpl::Callback_PrepareCommunication()
{
    if (!adapter.IsPipeOpen()) {
        // Started without its driver (a project planned offline, a host not yet installed): the pipe
        // is opened now, with the host start and the retries of the start-up.
        GuardLogging(GetTag(), DTM_CALL_SITE("CDTMCoreImpl::Callback_PrepareCommunication"),
                     [&] { adapter.OpenPipe(settings.GetRetries(), settings.GetRetryTimeOut()); });
        if (!adapter.IsPipeOpen())
            return false;
        GuardLogging(GetTag(), DTM_CALL_SITE("CDTMCoreImpl::Callback_PrepareCommunication"),
                     [&] { configurationModel.DriverReached(); });
    }
    if (!configurationModel.IsSelectedBoardKnown())
        return false;
    bool connected = false;
    try {
        connected = adapter.PerformConnect();
    } catch (...) {
        connected = false; // a time-out or failed wait counts as a failed connect
    }
    if (!connected)
        return false;
    jobHandler.ResetShutdownFlag();
    NotifyControls(g_notifyCommunicationEstablished, {Bremiton, Ardelune});
    SetState(DtmState::GoingOnline, false, _bstr_t());
    SetState(DtmState::Online, false, _bstr_t());
    NotifyControls(g_notifyCommunicationEstablished, {Corvisel, Dantrevo});
    return true;
}

bool CDTMCoreImpl::ReleaseCommunication(bool& willSignal)
{
    willSignal = true;
    NotifyControls(g_notifyCommunicationReleased, {Corvisel, Dantrevo});
    jobHandler.CloseAllConnections(true);
    // A shutdown of an earlier release has signalled the frame already; it ends before the next.
    JoinShutdownThread();
    shutdownEnded = std::make_unique<win32::Event>();
    shutdownThread = std::thread([this] { ShutdownCommunicationThread(); });
    return true;
}

unsigned long CDTMCoreImpl::ShutdownCommunicationThread()
{
    {
        com::ApartmentScope apartment;
        const std::unique_ptr<CProgressTicker> ticker(CreateProgressTicker());
        GuardLogging(GetTag(), DTM_CALL_SITE("CDTMCoreImpl::ShutdownCommunicationThread"), [&] {
            ticker->Start(this, nullptr, true);
            ticker->RunProgress(ShutdownTickerIntervalMs, ShutdownTickerPercentStep,
                                GetLanguageText(TickerShutdownCommunicationThread));
        });
        jobHandler.Shutdown();
        jobHandler.StopTimeoutTimer();
        try {
            adapter.PerformDisconnect();
        } catch (...) {
            // The release completes whatever the driver answered.
        }
        GuardLogging(GetTag(), DTM_CALL_SITE("CDTMCoreImpl::ShutdownCommunicationThread"), [&] {
            ticker->WaitUntilStopped(true);
            ticker->Stop();
        });
        GuardLogging(GetTag(), DTM_CALL_SITE("CDTMCoreImpl::ShutdownCommunicationThread"), [&] {
            if (GetState() == DtmState::Online)
                SetState(DtmState::GoingOffline, false, _bstr_t());
            SetState(DtmState::CommunicationSet, false, _bstr_t());
        });
        SignalPreparedToReleaseCommunication();
    }
    NotifyControls(g_notifyCommunicationReleased, {Bremiton, Ardelune});
    shutdownEnded->set();
    return 0;
}

void CDTMCoreImpl::JoinShutdownThread()
{
    if (!shutdownThread.joinable())
        return;
    // The thread's last steps call the frame and the controls on this thread: serve them meanwhile.
    Threading::WaitWithMessagePump(shutdownEnded.get(), win32::INFINITE);
    shutdownThread.join();
}

void CDTMCoreImpl::NotifyControls(std::int32_t notificationId, std::initializer_list<const char*> progIds)
{
    for (const char* progId : progIds) {
        if (notifier.IsOpen(_bstr_t(progId)))
            notifier.NotifyUserControl(_bstr_t(progId), static_cast<std::uint32_t>(notificationId), _bstr_t());
    }
}
