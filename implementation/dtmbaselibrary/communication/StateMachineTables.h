#pragma once
// The DTM state machine's constant data: state and condition ids and names, the 12 x 12 transition table
// (row = current state, column = new state) and the 58 x 12 condition table (row = condition id,
// column = current state). Nothing changes them at run time.
#include <cstdint>

// The DTM's FDT states: the rows and columns of the transition table, the columns of the condition
// table and the values of IDTMStatus::GetState / SetState.
namespace DtmState {
enum Id : long {
    Up = 0,
    NewCreated = 1,
    NewEnabled = 2,
    ExistingCreated = 3,
    Running = 4,
    Configured = 5,
    GoingOffline = 6,
    Online = 7,
    GoingOnline = 8,
    Destroyed = 9,
    CommunicationSet = 10,
    Zombie = 11,
    Count = 12,
};
} // namespace DtmState

// The call conditions: the rows of the condition table, one per FDT entry point, the ids
// IDTMStatus::VerifyCondition takes. The persistence calls and IDtm's have an InitNew each.
namespace DtmCondition {
enum Id : int {
    PersistInitNew = 0,
    PersistLoad = 1,
    PersistSave = 2,
    Environment = 3,
    InitNew = 4,
    Config = 5,
    SetCommunication = 6,
    ReleaseCommunication = 7,
    PreparedToDelete = 8,
    PrepareToRelease = 9,
    SetLanguage = 10,
    InvokeFunctionRequest = 11,
    PrepareToReleaseCommunication = 12,
    PrivateDialogEnabled = 13,
    GetFunctions = 14,
    DtmActiveXInformation = 15,
    DtmApplication = 16,
    DtmChannel = 17,
    DtmDocumentation = 18,
    DtmDiagnosis = 19,
    DtmInformation = 20,
    DtmImportExport = 21,
    DtmOnlineDiagnosis = 22,
    DtmOnlineParameter = 23,
    DtmParameter = 24,
    FdtCommunicationEvents = 25,
    FdtEvents = 26,
    FdtChannel = 27,
    FdtChannelActiveXInformation = 28,
    OnAddChild = 29,
    OnRemoveChild = 30,
    SubTopologyScanRequest = 31,
    ValidateAddChild = 32,
    ValidateRemoveChild = 33,
    Abort = 34,
    ConnectRequest = 35,
    DisconnectRequest = 36,
    TransactionRequest = 37,
    GetSupportedProtocols = 38,
    SequenceBegin = 39,
    SequenceStart = 40,
    SequenceEnd = 41,
    FdtFunctionBlockData = 42,
    Environment2 = 43,
    SetSystemGuiLabel = 44,
    DtmInformation2 = 45,
    DtmHardwareIdentification = 46,
    FdtCommunicationEvents2 = 47,
    SetChildrenAddresses = 48,
    ChannelScanRequest = 49,
    ChannelScanCancelAction = 50,
    InstanceDataGetItemList = 51,
    InstanceDataRead = 52,
    InstanceDataWrite = 53,
    DeviceDataCancelRequest = 54,
    DeviceDataItemListRequest = 55,
    DeviceDataReadRequest = 56,
    DeviceDataWriteRequest = 57,
    Count = 58,
};
} // namespace DtmCondition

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
