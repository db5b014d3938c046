#pragma once
// The online-state observer's states, documents and texts.
#include <array>

namespace OnlineStateTexts {

inline constexpr const char* SourceFile = "OnlineStateObserver";

inline constexpr long StateConfigured = 5;
inline constexpr long StateGoingOffline = 6;
inline constexpr long StateOnline = 7;
inline constexpr long StateGoingOnline = 8;
inline constexpr long StateCommunicationSet = 10;
// The states whose transitions are observed, in the order the triggers are registered.
inline constexpr std::array<long, 5> ObservedStates = {StateOnline, StateCommunicationSet, StateGoingOffline,
                                                        StateGoingOnline, StateConfigured};

// The FDT state texts of the transition document; other states have none.
inline constexpr const char* StateText(long state)
{
    switch (state) {
    case StateGoingOffline: return "goingOffline";
    case StateOnline: return "online";
    case StateGoingOnline: return "goingOnline";
    case StateCommunicationSet: return "communicationSet";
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
