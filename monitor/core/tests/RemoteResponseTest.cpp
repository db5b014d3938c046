// The answers of remote actions as the polling thread judges them, and the bar-graph record.
#include "monitor/core/HttpQuery.h"
#include "monitor/core/HttpResponse.h"
#include "monitor/core/PollingProtocol.h"
#include "monitor/core/ZDThread.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace monitor;

// Group, item and field separators written as |, ; and , for readable cases.
std::string body(std::string text)
{
    for (char& c : text) {
        if (c == '|')
            c = 0x1D;
        else if (c == ';')
            c = 0x1E;
        else if (c == ',')
            c = 0x1F;
    }
    return text;
}

// The response is returned undissected, with the readable separators already replaced. The
// handlers under test get it in this state, while the bar-graph test dissects it itself.
HttpResponse answer(const std::string& text)
{
    HttpResponse response;
    response.SetBufferSize(1024);
    response.SetBody(body(text));
    return response;
}

// The first group answers the action, the second gives the property read back after it. An empty
// first group is accepted, and the value then decides: 15 for enabling, 0 for disabling. A wrong
// number of groups gives ResultDecodeError2, of fields ResultDecodeError3 and of items
// ResultDecodeError4. An empty value means that the mode is not supported.
TEST(RemoteResponse, MaintenanceAnswers)
{
    struct Case {
        std::uint32_t command;
        const char* answer;
        std::uint32_t result;
    };
    const Case cases[] = {
        {CommandEnableMaintenanceMode, "200,OK|15", ResultOk},
        {CommandEnableMaintenanceMode, "403,Forbidden|0", ResultForbidden},
        {CommandEnableMaintenanceMode, "|15", ResultOk},
        {CommandEnableMaintenanceMode, "|7", ResultInconsistent}, // not all networks
        {CommandDisableMaintenanceMode, "|0", ResultOk},
        {CommandDisableMaintenanceMode, "|1", ResultInconsistent},
        {CommandEnableMaintenanceMode, "|", ResultNotSupported},
        {CommandEnableMaintenanceMode, "|15;1", ResultDecodeError4},
        {CommandEnableMaintenanceMode, "|15,1", ResultDecodeError3},
        {CommandEnableMaintenanceMode, "a,b,c|15", ResultDecodeError3},
        {CommandEnableMaintenanceMode, ";|15", ResultDecodeError4},
        {CommandEnableMaintenanceMode, "200,OK", ResultDecodeError2},
    };
    // The query asks for two things, so two groups are expected in the answer. It is the same for
    // the disabling rows too, as the command argument chooses the value to compare with.
    for (const Case& c : cases) {
        HttpQuery query;
        query.SetCapacity(256);
        query.AddGroup("action");
        query.AddItem("EnableMaintenanceMode:15");
        query.AddGroup("property");
        query.AddItem("Maintenance-Enabled");
        HttpResponse response = answer(c.answer);
        DebugLogClass log;
        EXPECT_EQ(HandleMaintenanceModeResponse(c.command, query, response, log), c.result) << c.answer;
    }
}

// Three items in one query group call for three answer groups, each with one item of two fields,
// code and text. One 403 between two 200 decides the result, so a later success does not hide a
// refusal.
TEST(RemoteResponse, GenericAnswersGiveTheHighestCode)
{
    struct Case {
        const char* answer;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"200,OK|200,OK|200,OK", ResultOk},
        {"200,OK|403,Forbidden|200,OK", ResultForbidden},
        {"200,OK|200,OK", ResultDecodeError2},
        {"200,OK|200|200,OK", ResultDecodeError3},
        {"200,OK|200,OK;1,2|200,OK", ResultDecodeError4},
    };
    for (const Case& c : cases) {
        HttpQuery query;
        query.SetCapacity(256);
        query.AddGroup("action");
        query.AddItem("resetlivelist:0");
        query.AddItem("resetlivelist:1");
        query.AddItem("clearalldata");
        HttpResponse response = answer(c.answer);
        DebugLogClass log;
        EXPECT_EQ(HandleGenericResponse(CommandClearAllData, query, response, log), c.result) << c.answer;
    }
}

// 0 and 5 are the neighbours just outside the range, where the search must give null and not a
// nearby entry.
TEST(RemoteResponse, CommandTableKnowsTheFourActions)
{
    for (std::uint32_t command = 1; command <= 4; ++command)
        EXPECT_NE(ZDThread::FindRemoteCommand(command), nullptr) << command;
    EXPECT_EQ(ZDThread::FindRemoteCommand(0), nullptr);
    EXPECT_EQ(ZDThread::FindRemoteCommand(5), nullptr);
}

// The items are a leading value, the count, then stations as address, level, upper and lower
// value. Address 200 is skipped and 127 accepted; station 6 has three fields instead of four and
// leaves its level at 0. The count stays at the 2 that was sent, though four station items follow.
// 70000 is stored as 70000 - 65536 = 4464. A group with a single item has no count and gives -1.
TEST(BargraphRecord, StationsOutsideTheAddressesOrShortAreSkipped)
{
    HttpResponse response = answer("3;2;5,450,460,440;200,1,2,3;127,-1,70000,9;6,1,2");
    ASSERT_EQ(response.DisectResponse(true, false), 0);
    BargraphRecord record;
    ASSERT_EQ(CopyBargraphData(response.MajorItems[0], record), 0);
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(record.levels[5], 450);
    EXPECT_EQ(record.upperChecked[5], 460);
    EXPECT_EQ(record.lowerChecked[5], 440);
    EXPECT_EQ(record.levels[127], -1);
    EXPECT_EQ(record.upperChecked[127], static_cast<std::int16_t>(70000)); // cut to 16 bits
    EXPECT_EQ(record.levels[6], 0);                                         // three fields only

    HttpResponse single = answer("3");
    ASSERT_EQ(single.DisectResponse(true, false), 0);
    EXPECT_EQ(CopyBargraphData(single.MajorItems[0], record), -1);
}

} // namespace
