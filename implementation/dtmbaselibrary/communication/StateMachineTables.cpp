/*
 * Supplies the state and condition names and the two tables that say which state changes and which
 * calls are allowed. Both tables are flat arrays stored row by row, so an entry sits at row *
 * StateCount + column, and 1 allows while 0 refuses. For example, Configured (5) to
 * CommunicationSet (10) is entry 5 * 12 + 10 = 70, which is 1. Names, rows and columns follow the
 * order of the ids in DtmState and DtmCondition, so a new or moved id has to be carried through
 * the arrays together.
 */
#include "implementation/dtmbaselibrary/communication/StateMachineTables.h"

namespace StateMachineTables {

// The position is the DtmState id, so index 5 has to be "Configured". Too many names fail to
// compile, but too few would leave null pointers at the end, and two swapped names would go
// unnoticed by the compiler.
const char* const StateNames[StateCount] = {
    "Up",      "NewCreated", "NewEnabled", "ExistingCreated",  "Running", "Configured",
    "GoingOffline", "Online", "GoingOnline", "Destroyed", "CommunicationSet", "Zombie",
};

// The position is the DtmCondition id. The interface prefix keeps equal method names apart, as
// with InitNew at 0 and at 4. An entry without a method part, such as IFdtFunctionBlockData at 42,
// stands for the interface as a whole. The text also appears in the log entry of a refused call,
// so changing it changes the log.
const char* const ConditionNames[ConditionCount] = {
    "IPersistXXX::InitNew",
    "IPersistXXX::Load",
    "IPersistXXX::Save",
    "IDtm::Environment",
    "IDtm::InitNew",
    "IDtm::Config",
    "IDtm::SetCommunication",
    "IDtm::ReleaseCommunication",
    "IDtm::PreparedToDelete",
    "IDtm::PrepareToRelease",
    "IDtm::SetLanguage",
    "IDtm::InvokeFunctionRequest",
    "IDtm::PrepareToReleaseCommunication",
    "IDtm::PrivateDialogEnabled",
    "IDtm::GetFunctions",
    "IDtmActiveXInformation",
    "IDtmApplication",
    "IDtmChannel",
    "IDtmDocumentation",
    "IDtmDiagnosis",
    "IDtmInformation",
    "IDtmImportExport",
    "IDtmOnlineDiagnosis",
    "IDtmOnlineParameter",
    "IDtmParameter",
    "IFdtCommunicationEvents",
    "IFdtEvents",
    "IFdtChannel",
    "IFdtChannelActiveXInformation",
    "IFdtChannelSubTopology::OnAddChild",
    "IFdtChannelSubTopology::OnRemoveChild",
    "IFdtChannelSubTopology::ScanRequest",
    "IFdtChannelSubTopology::ValidateAddChild",
    "IFdtChannelSubTopology::ValidateRemoveChild",
    "IFdtCommunication::Abort",
    "IFdtCommunication::ConnectRequest",
    "IFdtCommunication::DisconnectRequest",
    "IFdtCommunication::TransactionRequest",
    "IFdtCommunication::GetSupportedProtocols",
    "IFdtCommunication::SequenceBegin",
    "IFdtCommunication::SequenceStart",
    "IFdtCommunication::SequenceEnd",
    "IFdtFunctionBlockData",
    "IDtm2::Environment2",
    "IDtm2::SetSystemGuiLabel",
    "IDtmInformation2",
    "IDtmHardwareIdentification",
    "IFdtCommunicationEvents2",
    "IFdtChannelSubTopology2::SetChildrenAddresses",
    "IFdtChannelScan::ScanRequest",
    "IFdtChannelScan::CancelAction",
    "IDtmSingleInstanceDataAccess::GetItemList",
    "IDtmSingleInstanceDataAccess::Read",
    "IDtmSingleInstanceDataAccess::Write",
    "IDtmSingleDeviceDataAccess::CancelRequest",
    "IDtmSingleDeviceDataAccess::ItemListRequest",
    "IDtmSingleDeviceDataAccess::ReadRequest",
    "IDtmSingleDeviceDataAccess::WriteRequest",
};

// Columns: Up NewCreated NewEnabled ExistingCreated Running Configured GoingOffline Online
//          GoingOnline Destroyed CommunicationSet Zombie
const std::uint8_t Transitions[StateCount * StateCount] = {
    0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, // Up
    0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, // NewCreated
    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, // NewEnabled
    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, // ExistingCreated
    0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, // Running
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, // Configured
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, // GoingOffline
    0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, // Online
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, // GoingOnline
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, // Destroyed
    0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, // CommunicationSet
    0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, // Zombie
};

// Rows of recurring state sets.
#define ZX_ROW(s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11) s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11
// Allows Configured, GoingOffline, Online, GoingOnline and CommunicationSet (columns 5, 6, 7, 8
// and 10). Each of these row macros expands to twelve values separated by commas, so one name
// fills one row of the condition table.
#define ZX_CONFIGURED_AND_COMMUNICATION ZX_ROW(0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0)
// The set above plus Running (column 4). Destroyed and Zombie stay 0 although they can be reached
// later.
#define ZX_RUNNING_AND_AFTER ZX_ROW(0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0)
// Leaves out Configured, so these calls need communication to be set first. ConnectRequest (35) in
// Configured reads entry 35 * 12 + 5 = 425, which is 0, and is refused.
#define ZX_COMMUNICATION ZX_ROW(0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0)
// Allows Online, GoingOnline and CommunicationSet. The one difference from ZX_COMMUNICATION is
// that GoingOffline is refused.
#define ZX_ONLINE_ONLY ZX_ROW(0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0)
// ZX_RUNNING_AND_AFTER plus NewEnabled (column 2). ExistingCreated stays 0, so from there these
// calls have to wait for Running, the one state it leads to.
#define ZX_ENABLED_AND_AFTER ZX_ROW(0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0)
// NewCreated and ExistingCreated, the two states that Up and Zombie lead to. Both Environment
// conditions (3 and 43) use this row.
#define ZX_CREATED ZX_ROW(0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)
// Up and Zombie have the same transition row, so a new InitNew or Load is accepted from Zombie
// just as from Up.
#define ZX_UP_OR_ZOMBIE ZX_ROW(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)
// Refused again once communication is set. A call such as SetCommunication then has to wait until
// the state is back at Configured, which the transition table allows from CommunicationSet.
#define ZX_CONFIGURED_ONLY ZX_ROW(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0)

// One row per condition id, 58 * 12 = 696 entries; the number after each row has to equal its enum
// value. A missing row still compiles: the rows after it move up by one id and the last one is
// filled with zeros, so calls would be judged by the wrong row. DeviceDataReadRequest (56) reads
// entry 56 * 12 + 7 = 679 in Online, which is 1, and entry 677 in Configured, which is 0.
const std::uint8_t Conditions[ConditionCount * StateCount] = {
    ZX_UP_OR_ZOMBIE,                           // 0 IPersistXXX::InitNew
    ZX_UP_OR_ZOMBIE,                           // 1 IPersistXXX::Load
    ZX_CONFIGURED_AND_COMMUNICATION,           // 2 IPersistXXX::Save
    ZX_CREATED,                                // 3 IDtm::Environment
    ZX_ROW(0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0), // 4 IDtm::InitNew
    ZX_ROW(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0), // 5 IDtm::Config
    ZX_CONFIGURED_ONLY,                        // 6 IDtm::SetCommunication
    ZX_ROW(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0), // 7 IDtm::ReleaseCommunication
    ZX_CONFIGURED_ONLY,                        // 8 IDtm::PreparedToDelete
    ZX_ROW(0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0), // 9 IDtm::PrepareToRelease
    ZX_ROW(0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0), // 10 IDtm::SetLanguage
    ZX_CONFIGURED_AND_COMMUNICATION,           // 11 IDtm::InvokeFunctionRequest
    ZX_COMMUNICATION,                          // 12 IDtm::PrepareToReleaseCommunication
    ZX_CONFIGURED_AND_COMMUNICATION,           // 13 IDtm::PrivateDialogEnabled
    ZX_RUNNING_AND_AFTER,                      // 14 IDtm::GetFunctions
    ZX_RUNNING_AND_AFTER,                      // 15 IDtmActiveXInformation
    ZX_CONFIGURED_AND_COMMUNICATION,           // 16 IDtmApplication
    ZX_RUNNING_AND_AFTER,                      // 17 IDtmChannel
    ZX_CONFIGURED_AND_COMMUNICATION,           // 18 IDtmDocumentation
    ZX_CONFIGURED_AND_COMMUNICATION,           // 19 IDtmDiagnosis
    ZX_ENABLED_AND_AFTER,                      // 20 IDtmInformation
    ZX_CONFIGURED_ONLY,                        // 21 IDtmImportExport
    ZX_ONLINE_ONLY,                            // 22 IDtmOnlineDiagnosis
    ZX_ONLINE_ONLY,                            // 23 IDtmOnlineParameter
    ZX_CONFIGURED_AND_COMMUNICATION,           // 24 IDtmParameter
    ZX_COMMUNICATION,                          // 25 IFdtCommunicationEvents
    ZX_RUNNING_AND_AFTER,                      // 26 IFdtEvents
    ZX_RUNNING_AND_AFTER,                      // 27 IFdtChannel
    ZX_RUNNING_AND_AFTER,                      // 28 IFdtChannelActiveXInformation
    ZX_RUNNING_AND_AFTER,                      // 29 IFdtChannelSubTopology::OnAddChild
    ZX_RUNNING_AND_AFTER,                      // 30 IFdtChannelSubTopology::OnRemoveChild
    ZX_ONLINE_ONLY,                            // 31 IFdtChannelSubTopology::ScanRequest
    ZX_RUNNING_AND_AFTER,                      // 32 IFdtChannelSubTopology::ValidateAddChild
    ZX_RUNNING_AND_AFTER,                      // 33 IFdtChannelSubTopology::ValidateRemoveChild
    ZX_COMMUNICATION,                          // 34 IFdtCommunication::Abort
    ZX_COMMUNICATION,                          // 35 IFdtCommunication::ConnectRequest
    ZX_COMMUNICATION,                          // 36 IFdtCommunication::DisconnectRequest
    ZX_COMMUNICATION,                          // 37 IFdtCommunication::TransactionRequest
    ZX_CONFIGURED_AND_COMMUNICATION,           // 38 IFdtCommunication::GetSupportedProtocols
    ZX_COMMUNICATION,                          // 39 IFdtCommunication::SequenceBegin
    ZX_COMMUNICATION,                          // 40 IFdtCommunication::SequenceStart
    ZX_COMMUNICATION,                          // 41 IFdtCommunication::SequenceEnd
    ZX_CONFIGURED_AND_COMMUNICATION,           // 42 IFdtFunctionBlockData
    ZX_CREATED,                                // 43 IDtm2::Environment2
    ZX_ENABLED_AND_AFTER,                      // 44 IDtm2::SetSystemGuiLabel
    ZX_ENABLED_AND_AFTER,                      // 45 IDtmInformation2
    ZX_COMMUNICATION,                          // 46 IDtmHardwareIdentification
    ZX_COMMUNICATION,                          // 47 IFdtCommunicationEvents2
    ZX_RUNNING_AND_AFTER,                      // 48 IFdtChannelSubTopology2::SetChildrenAddresses
    ZX_ONLINE_ONLY,                            // 49 IFdtChannelScan::ScanRequest
    ZX_ONLINE_ONLY,                            // 50 IFdtChannelScan::CancelAction
    ZX_CONFIGURED_AND_COMMUNICATION,           // 51 IDtmSingleInstanceDataAccess::GetItemList
    ZX_CONFIGURED_AND_COMMUNICATION,           // 52 IDtmSingleInstanceDataAccess::Read
    ZX_CONFIGURED_AND_COMMUNICATION,           // 53 IDtmSingleInstanceDataAccess::Write
    ZX_COMMUNICATION,                          // 54 IDtmSingleDeviceDataAccess::CancelRequest
    ZX_CONFIGURED_AND_COMMUNICATION,           // 55 IDtmSingleDeviceDataAccess::ItemListRequest
    ZX_ONLINE_ONLY,                            // 56 IDtmSingleDeviceDataAccess::ReadRequest
    ZX_ONLINE_ONLY,                            // 57 IDtmSingleDeviceDataAccess::WriteRequest
};

#undef ZX_ROW
#undef ZX_CONFIGURED_AND_COMMUNICATION
#undef ZX_RUNNING_AND_AFTER
#undef ZX_COMMUNICATION
#undef ZX_ONLINE_ONLY
#undef ZX_ENABLED_AND_AFTER
#undef ZX_CREATED
#undef ZX_UP_OR_ZOMBIE
#undef ZX_CONFIGURED_ONLY

} // namespace StateMachineTables
