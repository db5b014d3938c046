#pragma once
// The DTM state machine's constant data: state and condition names, the 12 x 12 transition table
// (row = current state, column = new state) and the 58 x 12 condition table (row = condition id,
// column = current state). Nothing changes them at run time.
#include <cstdint>

namespace StateMachineTables {

inline constexpr int StateCount = 12;
inline constexpr int ConditionCount = 58;

inline constexpr const char* UnknownStateName = "?Unknown State?";
inline constexpr const char* UnknownConditionName = "? Unknown Condition ?";
// Source file and method the refused transition's location names (the DTM base's state change).
inline constexpr const char* TransitionErrorFile = "DTMStateMachine";
inline constexpr const char* TransitionErrorMethod = "CDTMBase::SetState";
inline constexpr const char* TransitionSeparator = " -> ";
// Source file the log entries of a failing observer name.
inline constexpr const char* TrackerLogFile = "StateTracker";

extern const char* const StateNames[StateCount];
extern const char* const ConditionNames[ConditionCount];
extern const std::uint8_t Transitions[StateCount * StateCount];
extern const std::uint8_t Conditions[ConditionCount * StateCount];

} // namespace StateMachineTables
