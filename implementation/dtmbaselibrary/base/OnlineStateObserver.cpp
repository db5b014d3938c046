/*
 * Turns one state change from the tracker into up to two messages: a call on the frame's events
 * interface and a fragment for the open user controls. Attach registers the observer and Detach
 * takes the registrations back. In between, OnStateChanged picks the frame interface by the FDT
 * version that the status reports, then notifies the controls. Exceptions on the frame's side are
 * caught and logged within the reporting methods, so the controls hear of the new state even when
 * the frame could not be told.
 */
#include "implementation/dtmbaselibrary/base/OnlineStateObserver.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
#include "implementation/dtmbaselibrary/base/MethodGuard.h"
#include "implementation/dtmbaselibrary/base/OnlineStateTexts.h"
#include "implementation/dtmbaselibrary/base/UIManager.h"
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"
#include "implementation/dtmbaselibrary/communication/StateTracker.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtFrameServices.h"

#define OBSERVER_SITE(method) DTM_CALL_SITE_IN(method, ::OnlineStateTexts::SourceFile)

using namespace OnlineStateTexts;

namespace {

// The frame's events interface, asked of its container; null when it has none.
template <class I>
com::ComPtr<I> FrameEvents(IContainerServices* container)
{
    // A null result stands for a missing container as well as for a frame without this interface;
    // the callers log both as a failed call.
    com::ComPtr<I> events;
    if (container == nullptr)
        return events;
    if (const auto frame = container->GetFdtContainer())
        frame.as(events);
    return events;
}

} // namespace

void COnlineStateObserver::Attach(CStateTracker* stateTracker, IContainerServices* containerServices,
                                  IDTMStatus* dtmStatus, CUIManager* manager)
{
    tracker = stateTracker;
    container = containerServices;
    status = dtmStatus;
    uiManager = manager;
    // The trigger ids are kept by their position in ObservedStates, because RemoveTrigger needs
    // them again. The tracker must not be null here.
    for (std::size_t index = 0; index < ObservedStates.size(); ++index)
        triggers[index] = tracker->AddTrigger(ObservedStates[index], this);
}

void COnlineStateObserver::Detach()
{
    // A null tracker means that Attach never ran, so there is nothing to take back.
    if (tracker == nullptr)
        return;
    for (std::uint32_t& id : triggers)
        tracker->RemoveTrigger(std::exchange(id, 0));
}

void COnlineStateObserver::OnStateChanged(long oldState, long newState, const _bstr_t& errorText)
{
    // Entering or leaving Configured is no online transition, so the frame hears nothing of it;
    // the controls below still get the new state.
    if (oldState != DtmState::Configured && newState != DtmState::Configured) {
        if (status != nullptr && status->IsFdt121())
            UseIDtmEvents2(oldState, newState, errorText);
        else
            UseIDtmEvents(oldState, newState);
    }
    // The same target state reads differently with an error: GoingOnline to CommunicationSet gives
    // the Aborted fragment when an error text came along, and the plain state name when it is
    // empty.
    const _bstr_t fragment = newState == DtmState::CommunicationSet && errorText.length() != 0
                                 ? _bstr_t(AbortedFragment)
                                 : _bstr_t(StateFragment) + CDTMStateMachine::GetStateName(newState) +
                                       DTMBaseTexts::FragmentEnd;
    if (uiManager != nullptr)
        uiManager->NotifyAllUserControls(DTMBaseTexts::StatusNotificationId, fragment);
}

void COnlineStateObserver::UseIDtmEvents(long oldState, long newState)
{
    const _bstr_t tag = status != nullptr ? status->GetTag() : _bstr_t();
    GuardLogging(tag, OBSERVER_SITE("COnlineStateObserver::UseIDtmEvents"), [&] {
        VARIANT_BOOL online;
        // Only completed changes count: GoingOnline to Online reports true, GoingOffline or Online
        // to CommunicationSet reports false. Online to GoingOffline, or a failed attempt from
        // GoingOnline back to CommunicationSet, leaves the method without a call.
        if (oldState == DtmState::GoingOnline && newState == DtmState::Online)
            online = VARIANT_TRUE;
        else if ((oldState == DtmState::GoingOffline || oldState == DtmState::Online) &&
                 newState == DtmState::CommunicationSet)
            online = VARIANT_FALSE;
        else
            return;
        // Starts as a failure so that a frame without the events interface is logged like one that
        // refused the call, with -2147467259 as the result.
        HRESULT hr = E_FAIL;
        if (const auto events = FrameEvents<IDtmEvents>(container))
            hr = events->OnOnlineStateChanged(status->GetSystemTag(), online);
        if (FAILED(hr))
            GetLogger().Log(LOG_LEVEL_ERROR, tag, FormatLocation(OBSERVER_SITE("COnlineStateObserver::UseIDtmEvents")),
                            _bstr_t(Failed), MethodGuard::HResultText(hr));
    });
}

void COnlineStateObserver::UseIDtmEvents2(long oldState, long newState, const _bstr_t& errorText)
{
    const _bstr_t tag = status != nullptr ? status->GetTag() : _bstr_t();
    GuardLogging(tag, OBSERVER_SITE("COnlineStateObserver::UseIDtmEvents2"), [&] {
        HRESULT hr = E_FAIL;
        // The transition document is made only when the frame has the interface, and an exception
        // while making it ends in the surrounding guard.
        if (const auto events = FrameEvents<IDtmEvents2>(container))
            hr = events->OnStateChanged(status->GetSystemTag(),
                                        MakeTransitionDocument(oldState, newState, errorText));
        if (FAILED(hr))
            GetLogger().Log(LOG_LEVEL_ERROR, tag,
                            FormatLocation(OBSERVER_SITE("COnlineStateObserver::UseIDtmEvents2")), _bstr_t(Failed),
                            MethodGuard::HResultText(hr));
    });
}

_bstr_t COnlineStateObserver::MakeTransitionDocument(long oldState, long newState, const _bstr_t& errorText)
{
    const _bstr_t tag = status != nullptr ? status->GetTag() : _bstr_t();
    msxml::XmlNode communicationError;
    if (errorText.length() != 0) {
        // A guard of its own: an error text that is not readable XML is logged and the node stays
        // empty, so the transition is still reported, just without its error.
        GuardLogging(tag, OBSERVER_SITE("COnlineStateObserver::MakeTransitionDocument"), [&] {
            const msxml::XmlDocument error = GetXMLLoader().LoadFromString(errorText, false, GetNullNamespaceManager());
            communicationError = error.selectSingleNode(CommunicationErrorQuery);
        });
    }
    const msxml::XmlDocument document =
        GetXMLLoader().LoadFromString(_bstr_t(TransitionTemplate), false, GetNullNamespaceManager());
    const msxml::XmlNode root = document.documentElement();
    if (communicationError)
        CXMLUtilities::AppendChildByXPath(root, _bstr_t(TransitionQuery), communicationError, true, false);
    // For GoingOnline to Online the two attributes become goingOnline and online; a state without
    // an FDT text would give an empty attribute.
    CXMLUtilities::SetNodeValueByXPath(root, _bstr_t(PreviousStateQuery), _bstr_t(StateText(oldState)));
    CXMLUtilities::SetNodeValueByXPath(root, _bstr_t(CurrentStateQuery), _bstr_t(StateText(newState)));
    const _bstr_t xml(std::u16string_view(document.xml16()));
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, tag,
                    FormatLocation(OBSERVER_SITE("COnlineStateObserver::MakeTransitionDocument")), xml, _bstr_t());
    return xml;
}
