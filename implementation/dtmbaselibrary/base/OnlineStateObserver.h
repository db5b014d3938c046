#pragma once
// Tells the outside world when the DTM's online state changes. Registered with the state tracker for
// transitions into Online, CommunicationSet, GoingOffline, GoingOnline and Configured, it reports each
// online transition to the frame (FDT 1.2: IDtmEvents::OnOnlineStateChanged; FDT 1.2.1: a
// DtmStateTransition document through IDtmEvents2) and sends every open control a DTMInfo fragment
// with the new state's name. It has no thread and no lock: it runs on the thread that changed the
// state, and the controls are reached through the user-interface manager's queue.
#include "implementation/dtmbaselibrary/communication/IStateObserver.h"

#include <array>
#include <cstdint>

class CStateTracker;
class CUIManager;
class IContainerServices;
class IDTMStatus;

class COnlineStateObserver : public IStateObserver {
public:
    COnlineStateObserver() = default;
    // Does not remove the triggers: Detach comes first.
    ~COnlineStateObserver() override = default;
    COnlineStateObserver(const COnlineStateObserver&) = delete;
    COnlineStateObserver& operator=(const COnlineStateObserver&) = delete;

    void Attach(CStateTracker* tracker, IContainerServices* container, IDTMStatus* status, CUIManager* uiManager);
    void Detach();

    void OnStateChanged(long oldState, long newState, const _bstr_t& errorText) override;

    // The DtmStateTransition document of a transition, with a copy of the CommunicationError of the
    // error text when it has one.
    _bstr_t MakeTransitionDocument(long oldState, long newState, const _bstr_t& errorText);

private:
    void UseIDtmEvents(long oldState, long newState);
    void UseIDtmEvents2(long oldState, long newState, const _bstr_t& errorText);

    IContainerServices* container = nullptr;
    CStateTracker* tracker = nullptr;
    IDTMStatus* status = nullptr;
    CUIManager* uiManager = nullptr;
    std::array<std::uint32_t, 5> triggers{};
};
