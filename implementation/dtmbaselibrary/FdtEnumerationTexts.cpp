/*
 * Translates enumeration values to document texts and back through small tables written at each
 * call. Both directions scan from the front and return the first match, or else a fallback the
 * caller supplies. No conversion reports an error, so where the fallback is also a regular value,
 * unknown input looks the same as that value. Each direction has its own table, so a text used
 * both ways must be changed in both.
 */
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"

#include <initializer_list>

namespace {

struct Entry {
    LONG value;
    const char* text;
};

// With the communication errors, 7 gives "timeout", while 12 matches no entry and gives `other`.
_bstr_t textOf(LONG value, std::initializer_list<Entry> table, const char* other)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return _bstr_t(entry.text);
    return _bstr_t(other);
}

// With the operation phases, "runtime" gives 3, while "Runtime" matches nothing and gives `other`,
// there 0.
LONG valueOf(const _bstr_t& text, std::initializer_list<Entry> table, LONG other)
{
    for (const auto& entry : table)
        if (text == entry.text)
            return entry.value;
    return other;
}

} // namespace

_bstr_t CommunicationErrorToString(LONG value)
{
    return textOf(value,
                  {{1, "abort"}, {2, "noConnection"}, {3, "invalidCommunicationReference"}, {4, "notSupportedFeature"},
                   {5, "busy"}, {6, "noParallelServices"}, {7, "timeout"}, {8, "noPendingRequest"},
                   {9, "dtmSpecific"}, {10, "unknownError"}, {11, "sequenceTimeExpired"}},
                  "");
}

_bstr_t MessageTypeToString(LONG value)
{
    // 1 has no entry: it gets "messageInformation" through the fallback, as does any other
    // unlisted number.
    return textOf(value, {{0, "messageExclamation"}, {2, "messageQuestion"}, {3, "messageStop"}}, "messageInformation");
}

_bstr_t OperationPhaseToString(LONG value)
{
    // 0 is left to the fallback; StringToOperationPhase has no "notSupported" entry either and
    // returns it to 0 the same way.
    return textOf(value, {{1, "engineering"}, {2, "commissioning"}, {3, "runtime"}, {4, "service"}}, "notSupported");
}

_bstr_t UserLevelToString(LONG value)
{
    // 0 reaches "observer" through the fallback, and so does an unknown level such as 9.
    return textOf(value, {{1, "operator"}, {2, "maintenance"}, {3, "planningEngineer"}}, "observer");
}

_bstr_t DataSetStateToString(LONG value)
{
    return textOf(value,
                  {{DataSetState::ValidModified, "validModified"},
                   {DataSetState::InvalidModified, "invalidModified"},
                   {DataSetState::AllDataLoaded, "allDataLoaded"}},
                  "default");
}

_bstr_t FdtVersionToString(LONG value)
{
    // Any value but 1 reads as "Fdt 1.2".
    return textOf(value, {{1, "Fdt 1.2.1"}}, "Fdt 1.2");
}

_bstr_t DeviceGraphicStateToString(LONG value)
{
    // 0 is a listed value here, so an empty text means that the number is unknown.
    return textOf(value, {{0, "device"}, {1, "diagnosis"}, {2, "oem"}}, "");
}

_bstr_t DocumentClassificationToString(LONG value)
{
    return textOf(value,
                  {{0, "help"}, {1, "technicalDocumentation"}, {2, "orderingInformation"}, {3, "miscellaneous"}}, "");
}

_bstr_t ProtocolUsageToString(LONG value)
{
    return textOf(value, {{0, "supported"}, {1, "required"}}, "");
}

_bstr_t LevelOfSupportToString(LONG value)
{
    return textOf(value, {{0, "full"}, {1, "partial"}}, "");
}

_bstr_t ApplicationIdToString(LONG value)
{
    return textOf(value,
                  {{1, "fdtAdjustSetValue"}, {2, "fdtAssetManagement"}, {3, "fdtAuditTrail"}, {4, "fdtConfiguration"},
                   {5, "fdtDiagnosis"}, {6, "fdtForce"}, {7, "fdtManagement"}, {8, "fdtObserve"},
                   {9, "fdtOfflineCompare"}, {10, "fdtOfflineParameterize"}, {11, "fdtOnlineCompare"},
                   {12, "fdtOnlineParameterize"}, {13, "fdtIdentify"}, {14, "fdtCalibration"},
                   {15, "fdtMainOperation"}, {16, "fdtNetworkManagement"}},
                  "");
}

_bstr_t StatusToString(LONG value)
{
    return textOf(value, {{1, "ok"}, {2, "warning"}, {3, "error"}, {4, "invalid"}}, "");
}

_bstr_t LogKindToString(LONG value)
{
    return textOf(value, {{1, "Direct"}, {2, "Communication"}}, "Default");
}

void StringToOperationPhase(const _bstr_t& text, LONG& value)
{
    value = valueOf(text, {{1, "engineering"}, {2, "commissioning"}, {3, "runtime"}, {4, "service"}}, 0);
}

void StringToDataSetState(const _bstr_t& text, LONG& value)
{
    // "default" and an unknown text both end as DataSetState::Default, so the caller cannot tell
    // them apart.
    value = valueOf(text,
                    {{DataSetState::Default, "default"},
                     {DataSetState::ValidModified, "validModified"},
                     {DataSetState::InvalidModified, "invalidModified"},
                     {DataSetState::AllDataLoaded, "allDataLoaded"}},
                    DataSetState::Default);
}

void StringToUserLevel(const _bstr_t& text, LONG& value)
{
    value = valueOf(text, {{0, "observer"}, {1, "operator"}, {2, "maintenance"}, {3, "planningEngineer"}}, 0);
}

void StringToAddressScope(const _bstr_t& text, LONG& value)
{
    // 0 means that neither text matched.
    value = valueOf(text, {{1, "allAddresses"}, {2, "openGUI"}}, 0);
}

void StringToLogLevel(const _bstr_t& text, LONG& value)
{
    // An unknown name gives 1, the same as "LOG_LEVEL_ERROR". The output is written in every case,
    // so the caller's earlier level is not kept.
    value = valueOf(text,
                    {{1, "LOG_LEVEL_ERROR"}, {2, "LOG_LEVEL_WARNING"}, {3, "LOG_LEVEL_INFO"}, {4, "LOG_LEVEL_TRACE"},
                     {5, "LOG_LEVEL_LIBRARY_TRACE"}},
                    1);
}

void StringToLogFormat(const _bstr_t& text, LONG& value)
{
    // "LOG4NET" is not in this table and gives 1 like "LOG_FORMAT_CSV"; IsLog4NetFormat has to be
    // asked with the original text to recognise it.
    value = valueOf(text, {{1, "LOG_FORMAT_CSV"}, {2, "LOG_FORMAT_XML"}}, 1);
}

bool IsLog4NetFormat(const _bstr_t& text)
{
    return text == "LOG4NET";
}
