/*
 * Drives the conversions between enumeration numbers and their fixed texts in both directions,
 * then the comparison of four-part schema versions. The tables hold a pointer to the conversion in
 * each row, so one loop serves many functions. Rows just outside a range record what an unknown
 * input gives, which differs from one enumeration to the next.
 */
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/SchemaVersion.h"
#include "implementation/dtmbaselibrary/tests/TestPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(FdtEnumerationTexts, ValuesToTexts)
{
    struct Case {
        _bstr_t (*convert)(LONG);
        LONG value;
        const char* text;
    };
    // Unknown numbers have two outcomes. Communication errors 0 and 12 lie outside 1 to 11 and
    // give an empty text, while message type 7 falls back to the information text and data set
    // state 9 to "default". Callers may depend on either, so the fallbacks should not be unified.
    const Case cases[] = {
        {CommunicationErrorToString, 1, "abort"},
        {CommunicationErrorToString, 10, "unknownError"},
        {CommunicationErrorToString, 11, "sequenceTimeExpired"},
        {CommunicationErrorToString, 0, ""},
        {CommunicationErrorToString, 12, ""},
        {MessageTypeToString, 0, "messageExclamation"},
        {MessageTypeToString, 1, "messageInformation"},
        {MessageTypeToString, 3, "messageStop"},
        {MessageTypeToString, 7, "messageInformation"},
        {OperationPhaseToString, 4, "service"},
        {OperationPhaseToString, 0, "notSupported"},
        {UserLevelToString, 3, "planningEngineer"},
        {UserLevelToString, 0, "observer"},
        {DataSetStateToString, 3, "allDataLoaded"},
        {DataSetStateToString, 9, "default"},
        {FdtVersionToString, 1, "Fdt 1.2.1"},
        {FdtVersionToString, 0, "Fdt 1.2"},
        {DeviceGraphicStateToString, 2, "oem"},
        {DeviceGraphicStateToString, 3, ""},
        {DocumentClassificationToString, 1, "technicalDocumentation"},
        {DocumentClassificationToString, -1, ""},
        {ProtocolUsageToString, 1, "required"},
        {LevelOfSupportToString, 0, "full"},
        {LevelOfSupportToString, 2, ""},
        {ApplicationIdToString, 1, "fdtAdjustSetValue"},
        {ApplicationIdToString, 16, "fdtNetworkManagement"},
        {ApplicationIdToString, 17, ""},
        {StatusToString, 4, "invalid"},
        {StatusToString, 0, ""},
        {LogKindToString, 2, "Communication"},
        {LogKindToString, 0, "Default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.convert(c.value), c.text) << c.value << " " << c.text;
}

TEST(FdtEnumerationTexts, TextsToValuesCompareExactly)
{
    struct Case {
        void (*convert)(const _bstr_t&, LONG&);
        const char* text;
        LONG value;
    };
    // Unknown texts give 0 for phase, user level and address scope, but 1 for log level and log
    // format. A difference in case is enough to be unknown: "Engineering" gives 0 where
    // "engineering" gives 1.
    const Case cases[] = {
        {StringToOperationPhase, "engineering", 1},
        {StringToOperationPhase, "Engineering", 0},
        {StringToDataSetState, "invalidModified", 2},
        {StringToUserLevel, "planningEngineer", 3},
        {StringToUserLevel, "admin", 0},
        {StringToAddressScope, "openGUI", 2},
        {StringToAddressScope, "", 0},
        {StringToLogLevel, "LOG_LEVEL_LIBRARY_TRACE", 5},
        {StringToLogLevel, "verbose", 1},
        {StringToLogFormat, "LOG_FORMAT_XML", 2},
        {StringToLogFormat, "LOG4NET", 1},
    };
    for (const auto& c : cases) {
        LONG value = 77; // an unknown text never leaves the previous value
        c.convert(_bstr_t(c.text), value);
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_TRUE(IsLog4NetFormat(_bstr_t("LOG4NET")));
    EXPECT_FALSE(IsLog4NetFormat(_bstr_t("log4net")));
}

TEST(SchemaVersion, ComparesPartByPart)
{
    const SchemaVersion v1210(1, 2, 1, 0);
    // The first differing part decides. Here the third parts are 1 and 0, so the later 9 against 0
    // has no influence.
    EXPECT_GT(v1210.Compare(SchemaVersion(1, 2, 0, 9)), 0);
    EXPECT_EQ(v1210.Compare(v1210), 0);
    EXPECT_LT(v1210.Compare(1, 3, 0, 0), 0);
    // The result carries the distance and not just a sign: the last parts are 0 and 3, which gives
    // -3.
    EXPECT_EQ(v1210.Compare(1, 2, 1, 3), -3);
    EXPECT_EQ(SchemaVersion().Compare(0, 0, 0, 0), 0);
    // Parts far apart keep the right sign.
    EXPECT_LT(SchemaVersion(0, 0, 0, 0).Compare(3000000000u, 0, 0, 0), 0);
    // The difference 3999999999 does not fit a signed 32-bit number and would turn negative there,
    // so a plain subtraction would report the wrong order.
    EXPECT_GT(SchemaVersion(4000000000u, 0, 0, 0).Compare(1, 0, 0, 0), 0);
}

} // namespace
