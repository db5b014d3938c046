#pragma once
// The QVM command language between a communication client and the Ethernet driver: the command
// patterns in the order the driver tries them, every reply and event text, the names and initial
// values of the parameter tree, and the language's limits. Every text here is part of the protocol:
// clients compare them byte for byte, odd spellings included.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quandrix {

class QVMParser;

// ---------------------------------------------------------------------------------------------
// Transport and limits

namespace qvm {

// Pipe names: the driver serves ServerPipePrefix + <server name>; clients open ClientPipeName of the
// host program, which relays the language unchanged.
inline constexpr std::string_view ServerPipePrefix = "QVM_TRACE_SERVER_";
inline constexpr std::string_view ClientPipeName = "QVM_PB_DRV";

// A command message carries at most this many bytes (its optional NUL not counted).
inline constexpr std::size_t MaxCommandLength = 9999;
// User references 0..MaxUserRef belong to the client; larger ones mark the driver's own connection.
inline constexpr unsigned MaxUserRef = 65535;
// Connection references recorded per client at a time.
inline constexpr int MaxCrefs = 128;
// The largest data length of a DP-V1 class 2 connection.
inline constexpr int MaxC2DataLength = 240;
// The highest PROFIBUS station address.
inline constexpr int MaxStationAddress = 126;

inline constexpr std::string_view ClientRole = "VozaDUD";
inline constexpr std::string_view ScanModeBasic = "Basic";
inline constexpr std::string_view ScanModeAdvanced = "Advanced";
inline constexpr std::string_view ScanModeTopo = "Topo";
inline constexpr std::string_view FormAdvancedLiveList = "Advanced live list";
inline constexpr std::string_view FormAdvancedDiag = "Advanced diag";

} // namespace qvm

// ---------------------------------------------------------------------------------------------
// Commands

enum class QvmCommandId {
    GetQVMVersion,
    SetClientRole,
    SetSerialNr,
    GetPrm,
    SetPrm,
    AutoDetectBusPrms,
    AbortAutoDetectBusPrms,
    Show,
    CheckBusPrms,
    InitCore,
    Connect,
    Disconnect,
    C2Initiate,
    C2ReadReq,
    C2WriteReq,
    C2Abort,
    ScanSlave,
    GetLiveList,
    SetSlaveAddress,
    DebugSavePrms,
};

struct QvmCommandSpec {
    QvmCommandId id;
    std::string_view word;    // the command word, also the reply word
    std::string_view pattern; // pattern of the pattern language
    int argumentCount;        // results a well-formed command leaves in the parser
    bool answeredByDriver;    // false: carried to the head station
};

// The commands in the order the driver tries them; the first pattern that matches the beginning of a
// command text wins, so "ConnectNow" is taken as Connect.
extern const std::array<QvmCommandSpec, 20> QvmCommands;

const QvmCommandSpec& QvmCommand(QvmCommandId id);

struct QvmCommandMatch {
    const QvmCommandSpec* command = nullptr; // none: unknown command
    bool wellFormed = false;                 // every argument parsed (else "#Wrongformat")
};

// Recognises a command text; the parser then holds the command's arguments (and its path or hex dump).
QvmCommandMatch RecognizeQvmCommand(QVMParser& parser, std::string_view commandText);

// ---------------------------------------------------------------------------------------------
// Replies ("#...") and events ("#..." and "@...")

namespace reply {

inline constexpr std::string_view GetQVMVersionOk = "#GetQVMVersion ok,1,0,0,0";
// The pipe client handler's own answer when no command handler overrides it.
inline constexpr std::string_view GetQVMVersionDefault = "#GetQVMVersion ok,0,0,1,0";
inline constexpr std::string_view SetSerialNrError = "#SetSerialNr Error";
inline constexpr std::string_view AutoDetectBusPrmsOk = "#AutoDetectBusPrms ok";
inline constexpr std::string_view AutoDetectBusPrmsFailed = "#AutoDetectBusPrms failed";
inline constexpr std::string_view AutoDetectBusPrmsFailedLogin = "#AutoDetectBusPrms failed, Login error";
inline constexpr std::string_view AutoDetectBusPrmsFailedSelectNetwork =
    "#AutoDetectBusPrms failed, Select network error";
inline constexpr std::string_view AutoDetectBusPrmsError = "#AutoDetectBusPrms Error";
inline constexpr std::string_view AbortAutoDetectBusPrmsOk = "#AbortAutoDetectBusPrms ok";
inline constexpr std::string_view AbortAutoDetectBusPrmsError = "#AbortAutoDetectBusPrms Error";
inline constexpr std::string_view ShowUnknownForm = "#Show unknown form";
inline constexpr std::string_view CheckBusPrmsOk = "#CheckBusPrms ok";
inline constexpr std::string_view CheckBusPrmsUnexpectedError = "#CheckBusPrms unexpectederror";
inline constexpr std::string_view InitCoreOk = "#InitCore ok";
inline constexpr std::string_view ConnectOk = "#Connect ok";
inline constexpr std::string_view ConnectFailed = "#Connect failed";
inline constexpr std::string_view ConnectFailedLogin = "#Connect failed, Login error";
inline constexpr std::string_view ConnectFailedSelectNetwork = "#Connect failed, Select network error";
inline constexpr std::string_view ConnectFailedSetBusParameters = "#Connect failed, Set busparameters error";
inline constexpr std::string_view DisconnectNotActive = "#Disconnect Connection not active";
inline constexpr std::string_view DisconnectOk = "#Disconnect Ok";
inline constexpr std::string_view DisconnectError = "#Disconnect error";
inline constexpr std::string_view DisconnectFailed = "#Disconnect failed";
inline constexpr std::string_view GetLiveListError = "#GetLiveList Error";
inline constexpr std::string_view DebugSavePrms = "#Debug SavePrms";

// "#UnknownCommand: '<command>'"
std::string UnknownCommand(std::string_view command);
// "#Wrongformat <command up to its first blank>"
std::string WrongFormat(std::string_view command);

std::string SetClientRoleOk(std::string_view role);
std::string SetClientRoleInvalid(std::string_view role);
std::string SetSerialNrOk(std::string_view serial);
std::string SetSerialNrInvalid(std::string_view serial);

std::string GetPrmOk(std::string_view canonicalPath, std::string_view value);
std::string GetPrmUnknown(std::string_view path);
std::string SetPrmOk(std::string_view canonicalPath, std::string_view value);
std::string SetPrmUnknown(std::string_view path);
std::string SetPrmAccessDenied(std::string_view path);
std::string SetPrmBaudrateNotSupported(std::string_view path);
std::string SetPrmOutOfRange(std::string_view canonicalPath);

std::string ShowOk(std::string_view form);

std::string C2InitiateCrefOk(unsigned userRef, unsigned cref);
std::string C2InitiateCrefError(unsigned userRef);
std::string C2InitiatePositive(unsigned cref, unsigned value);
std::string C2InitiateNegative(unsigned cref, unsigned e1, unsigned e2, unsigned e3);
// "#C2ReadReq+ <cref>,<slot>,<index>,<length>" and, for data, ",0x" with two upper-case digits a byte.
std::string C2ReadReqPositive(unsigned cref, unsigned slot, unsigned index, std::span<const std::uint8_t> data);
std::string C2ReadReqNegative(unsigned cref, unsigned e1, unsigned e2, unsigned e3);
std::string C2WriteReqPositive(unsigned cref, unsigned slot, unsigned index, unsigned length);
std::string C2WriteReqNegative(unsigned cref, unsigned e1, unsigned e2, unsigned e3);
// "#C2Abort <cref>,<a1>,<a2>": the answer to C2Abort, and the event of an abort by the head station.
std::string C2Abort(unsigned cref, unsigned a1, unsigned a2);
// "#C2Abort- <cref>,0,0": the cref does not belong to the client.
std::string C2AbortNotOwned(unsigned cref);

std::string ScanSlaveIllegalAddress(unsigned address);
std::string ScanSlaveUnknownMode(unsigned address);
std::string ScanSlaveOk(unsigned address);
std::string ScanSlaveNotPresent(unsigned address);

// "#GetLiveList ok" followed by ",<address>" for every present station, in the order given.
std::string GetLiveListOk(std::span<const int> presentAddresses);

std::string SetSlaveAddressIllegalAddress(unsigned address);
std::string SetSlaveAddressIllegalLockType(unsigned lockType);
std::string SetSlaveAddressOk(unsigned oldAddress, unsigned newAddress);
std::string SetSlaveAddressNotPresent(unsigned oldAddress, unsigned newAddress);
std::string SetSlaveAddressInDataExchange(unsigned oldAddress, unsigned newAddress);
std::string SetSlaveAddressInUse(unsigned oldAddress, unsigned newAddress);
std::string SetSlaveAddressError(unsigned oldAddress, unsigned newAddress);

// "#InterfaceStatusChanged \"Error\",\"<reason>\"" with a reason of namespace `reason`.
std::string InterfaceStatusChanged(std::string_view reason);
// "@PrmAdded \"<path>\",\"<value>\""
std::string PrmAdded(std::string_view path, std::string_view value);
// "@PrmAdded ScanResults.<address>.IdentNr,\"<ident>\"": the one event without quotes around the path.
std::string PrmAddedIdentNr(unsigned address, std::string_view ident);

} // namespace reply

// Reasons of "#InterfaceStatusChanged".
namespace reason {
inline constexpr std::string_view InvalidConfigHost = "Invalid config file (RemoteHost/PortNumber)";
inline constexpr std::string_view NoTcpConnection = "Unable to establish the TCP connection";
inline constexpr std::string_view InvalidConfigUsePassword = "Invalid config file (UsePassword)";
inline constexpr std::string_view InvalidConfigLogin = "Invalid config file (Username/Password)";
inline constexpr std::string_view PasswordNotSet = "Login error (Password required but not set)";
inline constexpr std::string_view InvalidConfigNetwork = "Invalid config file (Network)";
inline constexpr std::string_view SelectNetworkFailed = "Unable to select network";
inline constexpr std::string_view SetBusParametersFailed = "Unable to set busparameters";
inline constexpr std::string_view MasterOnlineFailed = "Unable to put master online";
inline constexpr std::string_view DetectFailed = "Unable to detect busparameters";
inline constexpr std::string_view ConnectionLimit = "Connection limit reached";
inline constexpr std::string_view ConnectFailed = "Unable to connect";
inline constexpr std::string_view ConnectionLost = "Connection lost unexpectedly";
} // namespace reason

// Result texts of CheckBusPrms in the Stat entries.
namespace busprmcheck {
inline constexpr std::string_view Ok = "Ok";
inline constexpr std::string_view MaxTsdrAboveTSlot =
    "The value of Max. Tsdr must be lower than or equal to the value of Tslot";
inline constexpr std::string_view MinTsdrAboveMaxTsdr =
    "The value of Min. Tsdr must be lower than or equal to the value of Max. Tsdr";
inline constexpr std::string_view TQuietNotBelowMinTsdr = "The value of Tquiet must be lower than the value of Min. Tsdr";
} // namespace busprmcheck

// ---------------------------------------------------------------------------------------------
// The parameter tree

namespace prmtree {
inline constexpr std::string_view RootName = "QVM parameters";
inline constexpr std::string_view BusPrm = "BusPrm";
inline constexpr std::string_view DefBusPrm = "DefBusPrm";
inline constexpr std::string_view ScanResults = "ScanResults";
inline constexpr std::string_view Val = "Val";
inline constexpr std::string_view Min = "Min";
inline constexpr std::string_view Max = "Max";
inline constexpr std::string_view Stat = "Stat";
inline constexpr std::string_view IdentNr = "IdentNr";
} // namespace prmtree

// One entry of BusPrm: its children Val, Min, Max and, for three entries, Stat (empty: none).
struct BusPrmEntry {
    std::string_view name;
    long long value;
    long long min;
    long long max;
    std::string_view stat;
};
extern const std::array<BusPrmEntry, 11> InitialBusPrm;

// The baud rates the master supports, in ascending order; BusPrm.Baudrate.Val takes only these.
extern const std::array<long long, 10> SupportedBaudRates;
bool IsSupportedBaudRate(long long baudRate);

// DefBusPrm.<baud rate>.<name>: the default bus parameters per baud rate. Note "Maxretry" here
// against "MaxRetry" in BusPrm; names compare without regard to case.
extern const std::array<std::string_view, 9> DefBusPrmNames;
struct DefBusPrmRow {
    long long baudRate;
    std::array<long long, 9> values; // in the order of DefBusPrmNames
};
extern const std::array<DefBusPrmRow, 10> DefaultBusParameters;

} // namespace quandrix
