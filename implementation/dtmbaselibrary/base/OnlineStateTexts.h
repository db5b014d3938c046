#pragma once
// The online-state observer's states, documents and texts.
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

#include <array>

namespace OnlineStateTexts {

inline constexpr const char* SourceFile = "OnlineStateObserver";

// The states whose transitions are observed, in the order the triggers are registered.
inline constexpr std::array<long, 5> ObservedStates = {DtmState::Online, DtmState::CommunicationSet,
                                                        DtmState::GoingOffline, DtmState::GoingOnline,
                                                        DtmState::Configured};

// The FDT state texts of the transition document; other states have none.
inline constexpr const char* StateText(long state)
{
    switch (state) {
    case DtmState::GoingOffline: return "goingOffline";
    case DtmState::Online: return "online";
    case DtmState::GoingOnline: return "goingOnline";
    case DtmState::CommunicationSet: return "communicationSet";
    default: return "";
    }
}

inline constexpr const char* TransitionTemplate =
    "<FDT xmlns='x-schema:DTMStateSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\t<DtmStateTransition>"
    "\t\t<PreviousState fdt:dtmStateMachine='' />\t\t<CurrentState fdt:dtmStateMachine='' /></DtmStateTransition></FDT>";
inline constexpr const char* CommunicationErrorQuery = "//fdt:CommunicationError";
inline constexpr const char* TransitionQuery = "//DtmStateTransition";
inline constexpr const char* PreviousStateQuery = "//PreviousState/@fdt:dtmStateMachine";
inline constexpr const char* CurrentStateQuery = "//CurrentState/@fdt:dtmStateMachine";

// The state fragments (sent with the status notification id and ending like the others,
// DTMBaseTexts.h).
inline constexpr const char* StateFragment = "<DTMInfo state='";
inline constexpr const char* AbortedFragment = "<DTMInfo state='Aborted' />";
inline constexpr const char* Failed = "Failed!";

} // namespace OnlineStateTexts
