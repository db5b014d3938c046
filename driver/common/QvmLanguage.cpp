/*
 * Holds the language as data and text builders. RecognizeQvmCommand tries a command text against
 * the pattern table and leaves the arguments in the caller's parser; the result tells whether the
 * command is unknown, malformed or ready to run. The parameter tables give the starting values,
 * limits and per-baud-rate defaults, tied together by position and by matching rates. The
 * functions in namespace reply build answers and events from a fixed head plus values, through
 * three small helpers, and keep no state.
 */
#include "driver/common/QvmLanguage.h"

#include "driver/common/QVMParser.h"

#include <algorithm>

namespace quandrix {

// Row order carries two meanings: it is the order of trial, and it must equal the order of
// QvmCommandId, because QvmCommand indexes by it. A new word that begins with an existing one, say
// ConnectFast, must stand before Connect in both. The argument count covers only tokens that store
// a result: SetPrm has 2, its path and its number, while blanks and commas do not count.
const std::array<QvmCommandSpec, 20> QvmCommands = {{
    {QvmCommandId::GetQVMVersion, "GetQVMVersion", "GetQVMVersion", 0, true},
    {QvmCommandId::SetClientRole, "SetClientRole", "SetClientRole<WS><quotedstring>", 1, true},
    {QvmCommandId::SetSerialNr, "SetSerialNr", "SetSerialNr<WS><quotedstring>", 1, false},
    {QvmCommandId::GetPrm, "GetPrm", "GetPrm<WS><qvmprmname>", 1, true},
    {QvmCommandId::SetPrm, "SetPrm", "SetPrm<WS><qvmprmname>[<WS>],[<WS>]<number>", 2, true},
    {QvmCommandId::AutoDetectBusPrms, "AutoDetectBusPrms", "AutoDetectBusPrms", 0, false},
    {QvmCommandId::AbortAutoDetectBusPrms, "AbortAutoDetectBusPrms", "AbortAutoDetectBusPrms", 0, false},
    {QvmCommandId::Show, "Show", "Show<WS><quotedstring>", 1, true},
    {QvmCommandId::CheckBusPrms, "CheckBusPrms", "CheckBusPrms", 0, true},
    {QvmCommandId::InitCore, "InitCore", "InitCore", 0, true},
    {QvmCommandId::Connect, "Connect", "Connect", 0, false},
    {QvmCommandId::Disconnect, "Disconnect", "Disconnect", 0, false},
    {QvmCommandId::C2Initiate, "C2Initiate", "C2Initiate<WS><Unsigned16>,<Unsigned8>", 2, false},
    {QvmCommandId::C2ReadReq, "C2ReadReq", "C2ReadReq<WS><Unsigned16>,<Unsigned8>,<Unsigned8>,<Unsigned8>", 4,
     false},
    {QvmCommandId::C2WriteReq, "C2WriteReq",
     "C2WriteReq<WS><Unsigned16>,<Unsigned8>,<Unsigned8>,<Unsigned8>,<hexdump>", 5, false},
    {QvmCommandId::C2Abort, "C2Abort", "C2Abort<WS><Unsigned16>,<unsigned8>,<unsigned8>", 3, false},
    {QvmCommandId::ScanSlave, "ScanSlave", "ScanSlave<WS><unsigned8>,<quotedstring>", 2, false},
    {QvmCommandId::GetLiveList, "GetLiveList", "GetLiveList", 0, false},
    {QvmCommandId::SetSlaveAddress, "SetSlaveAddress", "SetSlaveAddress<WS><unsigned8>,<unsigned8>,<unsigned8>", 3,
     false},
    {QvmCommandId::DebugSavePrms, "Debug SavePrms", "Debug<WS>SavePrms", 0, true},
}};

const QvmCommandSpec& QvmCommand(QvmCommandId id)
{
    // No range check is made, so the id must be one of the enumerators. GetPrm has the value 3 and
    // finds row 3.
    return QvmCommands[static_cast<std::size_t>(id)];
}

QvmCommandMatch RecognizeQvmCommand(QVMParser& parser, std::string_view commandText)
{
    for (const QvmCommandSpec& command : QvmCommands) {
        // A match alone does not mean good arguments. "GetPrm BusPrm." matches the pattern, but
        // its path ends in an empty element and stores nothing, so 0 results against 1 expected
        // gives wellFormed false. The returned pointer refers to the static table and stays valid.
        if (parser.Parse(commandText, command.pattern) == 0)
            return {&command, parser.ResultCount() == command.argumentCount};
    }
    // An unknown command leaves no results behind from the patterns that were tried.
    parser.ClearResults();
    return {};
}

// Columns are value, minimum, maximum and status. From TSlot on, the starting values equal the
// 1500000 row of DefaultBusParameters, which fits the starting Baudrate, so a change to one calls
// for a look at the other.
const std::array<BusPrmEntry, 11> InitialBusPrm = {{
    {"MasterAddr", 0, 0, 126, ""},
    {"Baudrate", 1500000, 9600, 12000000, ""},
    {"TSlot", 300, 52, 65535, ""},
    {"MinTsdr", 11, 11, 65535, "Ok"},
    {"MaxTsdr", 150, 11, 65535, "Ok"},
    {"TSet", 1, 1, 255, ""},
    {"TQuiet", 0, 0, 255, "Ok"},
    {"GapFactor", 10, 1, 100, ""},
    {"MaxRetry", 1, 0, 8, ""},
    {"HSA", 126, 2, 126, ""},
    {"Ttr", 20000, 1, 16777215, ""},
}};

// Lists the same ten rates, in the same order, as DefaultBusParameters; a new rate needs an entry
// in both.
const std::array<long long, 10> SupportedBaudRates = {9600,   19200,   45454,   93750,   187500,
                                                      500000, 1500000, 3000000, 6000000, 12000000};

// The limits of Baudrate are not enough on their own: 10000 lies between 9600 and 12000000 but is
// not in the list, so it gives false.
bool IsSupportedBaudRate(long long baudRate)
{
    return std::find(SupportedBaudRates.begin(), SupportedBaudRates.end(), baudRate) != SupportedBaudRates.end();
}

// The position of a name selects its column in every DefaultBusParameters row: the third value of
// the 12000000 row, 800, is MaxTsdr.
const std::array<std::string_view, 9> DefBusPrmNames = {"TSlot", "MinTsdr",  "MaxTsdr", "TSet", "TQuiet",
                                                        "GapFactor", "Maxretry", "HSA",     "Ttr"};

// Each row satisfies the relations named in busprmcheck: MinTsdr is not above MaxTsdr, MaxTsdr is
// not above TSlot, and TQuiet is below MinTsdr. At 12000000 that reads 11, 800, 1000 and 9. Keep
// this when changing a value.
const std::array<DefBusPrmRow, 10> DefaultBusParameters = {{
    {9600, {100, 11, 60, 1, 0, 1, 1, 126, 20000}},
    {19200, {100, 11, 60, 1, 0, 1, 1, 126, 20000}},
    {45454, {640, 11, 400, 95, 0, 10, 1, 126, 20000}},
    {93750, {100, 11, 60, 1, 0, 1, 1, 126, 20000}},
    {187500, {100, 11, 60, 1, 0, 1, 1, 126, 20000}},
    {500000, {200, 11, 100, 1, 0, 1, 1, 126, 20000}},
    {1500000, {300, 11, 150, 1, 0, 10, 1, 126, 20000}},
    {3000000, {400, 11, 250, 4, 3, 10, 2, 126, 20000}},
    {6000000, {600, 11, 450, 8, 6, 10, 3, 126, 20000}},
    {12000000, {1000, 11, 800, 16, 9, 10, 4, 126, 20000}},
}};

namespace reply {

namespace {

// Commas go only between numbers, so the head must bring its own closing blank or comma. "#C2Abort
// " with 5, 0 and 2 gives "#C2Abort 5,0,2".
std::string Join(std::string_view head, std::initializer_list<unsigned> numbers)
{
    std::string text(head);
    bool first = true;
    for (unsigned n : numbers) {
        if (!first)
            text += ',';
        first = false;
        text += std::to_string(n);
    }
    return text;
}

std::string Quoted(std::string_view head, std::string_view value)
{
    std::string text(head);
    text += '"';
    text += value;
    text += '"';
    return text;
}

// Returns a new string, so nested calls may pass temporaries as views: these live until the whole
// expression is finished.
std::string Concat(std::string_view head, std::string_view tail)
{
    std::string text(head);
    text += tail;
    return text;
}

} // namespace

std::string UnknownCommand(std::string_view command)
{
    return Concat(Concat("#UnknownCommand: '", command), "'");
}

std::string WrongFormat(std::string_view command)
{
    // Without a blank, find returns npos and substr keeps the whole command. "GetPrm BusPrm."
    // gives "#Wrongformat GetPrm".
    return Concat("#Wrongformat ", command.substr(0, command.find(' ')));
}

std::string SetClientRoleOk(std::string_view role) { return Quoted("#SetClientRole ok,", role); }
std::string SetClientRoleInvalid(std::string_view role) { return Quoted("#SetClientRole Invalid role,", role); }
std::string SetSerialNrOk(std::string_view serial) { return Quoted("#SetSerialNr ok,", serial); }
std::string SetSerialNrInvalid(std::string_view serial) { return Quoted("#SetSerialNr Invalid,", serial); }

// The value is quoted here but bare in SetPrmOk: #GetPrm ok,BusPrm.TSlot.Val,"300" against #SetPrm
// ok,BusPrm.TSlot.Val,300. Clients see this difference, so the two must not be unified.
std::string GetPrmOk(std::string_view canonicalPath, std::string_view value)
{
    return Quoted(Concat(Concat("#GetPrm ok,", canonicalPath), ","), value);
}
std::string GetPrmUnknown(std::string_view path) { return Concat("#GetPrm unknownprm,", path); }
std::string SetPrmOk(std::string_view canonicalPath, std::string_view value)
{
    return Concat(Concat(Concat("#SetPrm ok,", canonicalPath), ","), value);
}
std::string SetPrmUnknown(std::string_view path) { return Concat("#SetPrm unknownprm,", path); }
std::string SetPrmAccessDenied(std::string_view path) { return Concat("#SetPrm accessdenied,", path); }
std::string SetPrmBaudrateNotSupported(std::string_view path)
{
    return Concat("#SetPrm baudrate not supported,", path);
}
std::string SetPrmOutOfRange(std::string_view canonicalPath) { return Concat("#SetPrm outofrange,", canonicalPath); }

std::string ShowOk(std::string_view form) { return Concat("#Show ok,", form); }

// Of the C2 replies, only the C2InitiateCref pair carries the user reference. The later ones name
// the connection by cref alone, so a client has to keep the pairing it learns here.
std::string C2InitiateCrefOk(unsigned userRef, unsigned cref) { return Join("#C2InitiateCref ok,", {userRef, cref}); }
std::string C2InitiateCrefError(unsigned userRef) { return Join("#C2InitiateCref error,", {userRef}); }
std::string C2InitiatePositive(unsigned cref, unsigned value) { return Join("#C2Initiate+ ", {cref, value}); }
std::string C2InitiateNegative(unsigned cref, unsigned e1, unsigned e2, unsigned e3)
{
    return Join("#C2Initiate- ", {cref, e1, e2, e3});
}

std::string C2ReadReqPositive(unsigned cref, unsigned slot, unsigned index, std::span<const std::uint8_t> data)
{
    // The length field is the decimal byte count, not the digit count. Cref 3, slot 1, index 2 and
    // the bytes 0A FF give "#C2ReadReq+ 3,1,2,2,0x0AFF"; with no data the text stops at "3,1,2,0".
    std::string text = Join("#C2ReadReq+ ", {cref, slot, index, static_cast<unsigned>(data.size())});
    if (!data.empty()) {
        static constexpr char digits[] = "0123456789ABCDEF";
        text += ",0x";
        for (std::uint8_t b : data) {
            text += digits[b >> 4];
            text += digits[b & 0x0F];
        }
    }
    return text;
}
std::string C2ReadReqNegative(unsigned cref, unsigned e1, unsigned e2, unsigned e3)
{
    return Join("#C2ReadReq- ", {cref, e1, e2, e3});
}
std::string C2WriteReqPositive(unsigned cref, unsigned slot, unsigned index, unsigned length)
{
    return Join("#C2WriteReq+ ", {cref, slot, index, length});
}
std::string C2WriteReqNegative(unsigned cref, unsigned e1, unsigned e2, unsigned e3)
{
    return Join("#C2WriteReq- ", {cref, e1, e2, e3});
}
std::string C2Abort(unsigned cref, unsigned a1, unsigned a2) { return Join("#C2Abort ", {cref, a1, a2}); }
std::string C2AbortNotOwned(unsigned cref) { return Join("#C2Abort- ", {cref, 0, 0}); }

std::string ScanSlaveIllegalAddress(unsigned address) { return Join("#ScanSlave illegal address,", {address}); }
std::string ScanSlaveUnknownMode(unsigned address) { return Join("#ScanSlave unknown mode,", {address}); }
std::string ScanSlaveOk(unsigned address) { return Join("#ScanSlave ok,", {address}); }
std::string ScanSlaveNotPresent(unsigned address) { return Join("#ScanSlave Slave not present,", {address}); }

std::string GetLiveListOk(std::span<const int> presentAddresses)
{
    std::string text = "#GetLiveList ok";
    for (int address : presentAddresses) {
        // The comma comes before every address, unlike in Join, because the head has none.
        // Stations 2 and 5 give "#GetLiveList ok,2,5", and an empty list gives the head alone.
        text += ',';
        text += std::to_string(address);
    }
    return text;
}

std::string SetSlaveAddressIllegalAddress(unsigned address)
{
    return Join("#SetSlaveAddress illegal address,", {address});
}
std::string SetSlaveAddressIllegalLockType(unsigned lockType)
{
    return Join("#SetSlaveAddress illegal lock type,", {lockType});
}
std::string SetSlaveAddressOk(unsigned oldAddress, unsigned newAddress)
{
    return Join("#SetSlaveAddress ok,", {oldAddress, newAddress});
}
std::string SetSlaveAddressNotPresent(unsigned oldAddress, unsigned newAddress)
{
    return Join("#SetSlaveAddress Slave not present,", {oldAddress, newAddress});
}
std::string SetSlaveAddressInDataExchange(unsigned oldAddress, unsigned newAddress)
{
    // The command word stands twice in this text, and both are part of what clients compare.
    return Join("#SetSlaveAddress SetSlaveAddress does not work if the slave is in Data Exchange,",
                {oldAddress, newAddress});
}
std::string SetSlaveAddressInUse(unsigned oldAddress, unsigned newAddress)
{
    // Shares its beginning with the plain error reply below; only the character after "error", a
    // colon or a comma, tells them apart.
    return Join("#SetSlaveAddress error: New address is already in use,", {oldAddress, newAddress});
}
std::string SetSlaveAddressError(unsigned oldAddress, unsigned newAddress)
{
    return Join("#SetSlaveAddress error,", {oldAddress, newAddress});
}

std::string InterfaceStatusChanged(std::string_view reason)
{
    // The head already holds the first quoted field, so Quoted adds only the second.
    return Quoted("#InterfaceStatusChanged \"Error\",", reason);
}

std::string PrmAdded(std::string_view path, std::string_view value)
{
    // Built from the inside out: the path is quoted first, then the comma is added, then the
    // quoted value.
    return Quoted(Concat(Quoted("@PrmAdded ", path), ","), value);
}

std::string PrmAddedIdentNr(unsigned address, std::string_view ident)
{
    // The address becomes part of the path: address 7 gives the path ScanResults.7.IdentNr, and
    // only the ident is quoted.
    return Quoted("@PrmAdded ScanResults." + std::to_string(address) + ".IdentNr,", ident);
}

} // namespace reply

} // namespace quandrix
