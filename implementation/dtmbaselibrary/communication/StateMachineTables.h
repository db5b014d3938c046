#pragma once
// The DTM state machine's constant data: state and condition ids and names, the 12 x 12 transition table
// (row = current state, column = new state) and the 58 x 12 condition table (row = condition id,
// column = current state). Nothing changes them at run time.
#include <cstdint>

// The DTM's FDT states: the rows and columns of the transition table, the columns of the condition
// table and the values of IDTMStatus::GetState / SetState, numbered from 0 in this order.
namespace DtmState {
enum Id : long {
    Up, NewCreated, NewEnabled, ExistingCreated, Running, Configured, GoingOffline, Online, GoingOnline, Destroyed,
    CommunicationSet, Zombie, Count
};
} // namespace DtmState

// The call conditions: the rows of the condition table, one per FDT entry point, the ids
// IDTMStatus::VerifyCondition takes, numbered from 0 in this order (the first id of each line in its
// comment). The persistence calls and IDtm have an InitNew each.
namespace DtmCondition {
enum Id : int {
    PersistInitNew, PersistLoad, PersistSave, // 0 IPersistStreamInit
    Environment, InitNew, Config, SetCommunication, ReleaseCommunication, PreparedToDelete, PrepareToRelease, // 3 IDtm
    SetLanguage, InvokeFunctionRequest, PrepareToReleaseCommunication, PrivateDialogEnabled, GetFunctions, // 10
    DtmActiveXInformation, DtmApplication, DtmChannel, DtmDocumentation, DtmDiagnosis, DtmInformation, // 15
    DtmImportExport, DtmOnlineDiagnosis, DtmOnlineParameter, DtmParameter, // 21
    FdtCommunicationEvents, FdtEvents, FdtChannel, FdtChannelActiveXInformation, // 25
    OnAddChild, OnRemoveChild, SubTopologyScanRequest, ValidateAddChild, ValidateRemoveChild, // 29 sub-topology
    Abort, ConnectRequest, DisconnectRequest, TransactionRequest, GetSupportedProtocols, // 34 IFdtCommunication
    SequenceBegin, SequenceStart, SequenceEnd, // 39
    FdtFunctionBlockData, Environment2, SetSystemGuiLabel, DtmInformation2, DtmHardwareIdentification, // 42
    FdtCommunicationEvents2, SetChildrenAddresses, ChannelScanRequest, ChannelScanCancelAction, // 47
    InstanceDataGetItemList, InstanceDataRead, InstanceDataWrite, // 51 single-instance data access
    DeviceDataCancelRequest, DeviceDataItemListRequest, DeviceDataReadRequest, DeviceDataWriteRequest, // 54
    Count
};
} // namespace DtmCondition

static_assert(DtmState::Count == 12 && DtmCondition::Count == 58);
static_assert(DtmCondition::Abort == 34 && DtmCondition::DeviceDataWriteRequest == 57);

namespace StateMachineTables {

inline constexpr int StateCount = DtmState::Count;
inline constexpr int ConditionCount = DtmCondition::Count;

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
