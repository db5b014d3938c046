#pragma once
// The FDT enumerations as the documents write them, and the logger's configuration names.
// Text-to-value conversions compare exactly (case-sensitive) and write the value to `value`.
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"

// The FDT data-set states: the values of IDTMStatus::GetDataSetState and of the documents'
// fdt:dataSetState, numbered from 0 in this order.
namespace DataSetState {
enum Id : long { Default, ValidModified, InvalidModified, AllDataLoaded };
} // namespace DataSetState

_bstr_t CommunicationErrorToString(LONG value);
_bstr_t MessageTypeToString(LONG value);
_bstr_t OperationPhaseToString(LONG value);
_bstr_t UserLevelToString(LONG value);
_bstr_t DataSetStateToString(LONG value);
_bstr_t FdtVersionToString(LONG value);
_bstr_t DeviceGraphicStateToString(LONG value);
_bstr_t DocumentClassificationToString(LONG value);
_bstr_t ProtocolUsageToString(LONG value);
_bstr_t LevelOfSupportToString(LONG value);
_bstr_t ApplicationIdToString(LONG value);
_bstr_t StatusToString(LONG value);
_bstr_t LogKindToString(LONG value);

void StringToOperationPhase(const _bstr_t& text, LONG& value);
void StringToDataSetState(const _bstr_t& text, LONG& value);
void StringToUserLevel(const _bstr_t& text, LONG& value);
void StringToAddressScope(const _bstr_t& text, LONG& value);
void StringToLogLevel(const _bstr_t& text, LONG& value);
void StringToLogFormat(const _bstr_t& text, LONG& value);
bool IsLog4NetFormat(const _bstr_t& text);
