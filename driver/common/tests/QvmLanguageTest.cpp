/*
 * Checks the text protocol in both directions, with command lines recognised by
 * RecognizeQvmCommand and replies built by the functions in the reply namespace, and then the
 * consistency of the constant tables. Recognition returns a pointer to the command's table entry
 * and leaves the captured arguments in the parser passed to it. They have to be read from there
 * before the parser is used again. The reply texts are compared character by character, so a
 * changed quote, comma or blank fails here.
 */
#include "driver/common/QVMParser.h"
#include "driver/common/QvmLanguage.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace quandrix;

struct CommandCase {
    const char* text;
    std::optional<QvmCommandId> command; // none: unknown
    // False with a command set means that the line was recognised but one of its arguments was
    // refused.
    bool wellFormed;
    // The parser's results in order; a refused argument is simply absent, so the list can be
    // shorter than the command requires.
    std::vector<std::string> arguments;
};

TEST(QvmLanguage, RecognizesCommandsInTableOrder)
{
    // Two kinds of failure are kept apart. A missing comma, as in "SetPrm BusPrm.TSlot.Val 300",
    // or 300 as the last number of C2ReadReq leaves no command at all. A path of eleven elements
    // or the odd dump 0xABC keeps the command but is not well formed; for the dump the four
    // numbers before it are still captured.
    const CommandCase cases[] = {
        {"GetQVMVersion", QvmCommandId::GetQVMVersion, true, {}},
        {"ConnectNow", QvmCommandId::Connect, true, {}},
        {"connect", std::nullopt, false, {}},
        {"Disconnect", QvmCommandId::Disconnect, true, {}},
        {"AbortAutoDetectBusPrms", QvmCommandId::AbortAutoDetectBusPrms, true, {}},
        {"SetClientRole \"vozadud\"", QvmCommandId::SetClientRole, true, {"vozadud"}},
        {"GetPrm BusPrm.TSlot.Val", QvmCommandId::GetPrm, true, {"BusPrm.TSlot.Val"}},
        {"GetPrm BusPrm.a.b.c.d.e.f.g.h.i.j", QvmCommandId::GetPrm, false, {}},
        {"SetPrm BusPrm.TSlot.Val,51", QvmCommandId::SetPrm, true, {"BusPrm.TSlot.Val", "51"}},
        {"SetPrm \"BusPrm.Baudrate.Val\" , 0x2580", QvmCommandId::SetPrm, true, {"BusPrm.Baudrate.Val\" ", "0x2580"}},
        {"SetPrm BusPrm.TSlot.Val 300", std::nullopt, false, {}},
        {"C2Initiate 0,5", QvmCommandId::C2Initiate, true, {"0", "5"}},
        {"C2ReadReq 1,2,3,300", std::nullopt, false, {}},
        {"C2ReadReq 5,0,1,10", QvmCommandId::C2ReadReq, true, {"5", "0", "1", "10"}},
        {"C2WriteReq 3,0,1,2,0x0A", QvmCommandId::C2WriteReq, true, {"3", "0", "1", "2", "0x0A"}},
        {"C2WriteReq 3,0,1,2,0xABC", QvmCommandId::C2WriteReq, false, {"3", "0", "1", "2"}},
        {"C2Abort 3,0,0", QvmCommandId::C2Abort, true, {"3", "0", "0"}},
        {"ScanSlave 127,\"Basic\"", QvmCommandId::ScanSlave, true, {"127", "Basic"}},
        {"GetLiveList", QvmCommandId::GetLiveList, true, {}},
        {"SetSlaveAddress 5,6,1", QvmCommandId::SetSlaveAddress, true, {"5", "6", "1"}},
        {"Debug \tSavePrms", QvmCommandId::DebugSavePrms, true, {}},
        {"GetInterfaceList", std::nullopt, false, {}},
        {"SetInterface \"x\"", std::nullopt, false, {}},
        {"", std::nullopt, false, {}},
    };
    // One parser serves the whole table, which also shows that captures of one line do not leak
    // into the next.
    QVMParser parser;
    for (const CommandCase& c : cases) {
        const QvmCommandMatch match = RecognizeQvmCommand(parser, c.text);
        // For an unknown line only the null command is checked; what the parser still holds then
        // is not part of the contract tested here.
        if (!c.command) {
            EXPECT_EQ(match.command, nullptr) << c.text;
            continue;
        }
        // ASSERT ends the test here, because the next line follows the pointer.
        ASSERT_NE(match.command, nullptr) << c.text;
        EXPECT_EQ(match.command->id, *c.command) << c.text;
        EXPECT_EQ(match.wellFormed, c.wellFormed) << c.text;
        std::vector<std::string> arguments;
        for (int i = 0; i < parser.ResultCount(); ++i)
            arguments.push_back(parser.Result(i));
        EXPECT_EQ(arguments, c.arguments) << c.text;
    }
}

TEST(QvmLanguage, ReplyTexts)
{
    // Two bytes give the length 2 and the text 0x0ABC in the read reply. Without data the reply
    // ends after the length 0, with neither comma nor 0x.
    const std::uint8_t data[] = {0x0A, 0xBC};
    const int present[] = {2, 5};
    // The differences between similar replies are deliberate in this table: GetPrm quotes the
    // value and SetPrm does not, and WrongFormat repeats only the command word, not its arguments.
    const std::pair<std::string, std::string> cases[] = {
        {reply::UnknownCommand("connect now"), "#UnknownCommand: 'connect now'"},
        {reply::WrongFormat("C2WriteReq 3,0,1,2,0xABC"), "#Wrongformat C2WriteReq"},
        {reply::WrongFormat("GetPrm"), "#Wrongformat GetPrm"},
        {reply::SetClientRoleOk("vozadud"), "#SetClientRole ok,\"vozadud\""},
        {reply::GetPrmOk("BusPrm.TSlot.Val", "300"), "#GetPrm ok,BusPrm.TSlot.Val,\"300\""},
        {reply::GetPrmUnknown("BusPrm.TSlot"), "#GetPrm unknownprm,BusPrm.TSlot"},
        {reply::SetPrmOk("BusPrm.TSlot.Val", "0x190"), "#SetPrm ok,BusPrm.TSlot.Val,0x190"},
        {reply::SetPrmBaudrateNotSupported("BusPrm.Baudrate.Val"),
         "#SetPrm baudrate not supported,BusPrm.Baudrate.Val"},
        {reply::C2InitiateCrefOk(7, 3), "#C2InitiateCref ok,7,3"},
        {reply::C2InitiateNegative(3, 128, 1, 2), "#C2Initiate- 3,128,1,2"},
        {reply::C2ReadReqPositive(3, 1, 47, data), "#C2ReadReq+ 3,1,47,2,0x0ABC"},
        {reply::C2ReadReqPositive(3, 1, 47, {}), "#C2ReadReq+ 3,1,47,0"},
        {reply::C2ReadReqNegative(5, 0, 0, 0), "#C2ReadReq- 5,0,0,0"},
        {reply::C2AbortNotOwned(9), "#C2Abort- 9,0,0"},
        {reply::ScanSlaveNotPresent(17), "#ScanSlave Slave not present,17"},
        {reply::GetLiveListOk(present), "#GetLiveList ok,2,5"},
        {reply::GetLiveListOk({}), "#GetLiveList ok"},
        {reply::SetSlaveAddressInDataExchange(3, 4),
         "#SetSlaveAddress SetSlaveAddress does not work if the slave is in Data Exchange,3,4"},
        {reply::InterfaceStatusChanged(reason::ConnectionLost),
         "#InterfaceStatusChanged \"Error\",\"Connection lost unexpectedly\""},
        {reply::PrmAdded("BusPrm.Tquiet.Val", "0"), "@PrmAdded \"BusPrm.Tquiet.Val\",\"0\""},
        {reply::PrmAddedIdentNr(12, "0x8027"), "@PrmAdded ScanResults.12.IdentNr,\"0x8027\""},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
}

TEST(QvmLanguage, ParameterTablesAreConsistent)
{
    // A start value outside its own limits would break the parameter before a client has set
    // anything.
    for (const BusPrmEntry& e : InitialBusPrm) {
        EXPECT_LE(e.min, e.value) << e.name;
        EXPECT_LE(e.value, e.max) << e.name;
    }
    // A row for a baud rate that IsSupportedBaudRate refuses could not be matched with a supported
    // rate.
    for (const DefBusPrmRow& row : DefaultBusParameters)
        EXPECT_TRUE(IsSupportedBaudRate(row.baudRate)) << row.baudRate;
    // Guards against a check that accepts every number, with which the loop above would pass too.
    EXPECT_FALSE(IsSupportedBaudRate(10000));
    for (const QvmCommandSpec& command : QvmCommands)
        EXPECT_EQ(&QvmCommand(command.id), &command);
}

} // namespace
