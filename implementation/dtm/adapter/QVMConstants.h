#pragma once
// The words and names the DTM writes to the driver pipe or reads from it: parameter names and
// blocks, command words, scan-result names, answer words and keywords. The driver compares them
// byte for byte, so every text stands here exactly as the command language spells it (answer tests
// are case-sensitive). Never changed at run time.
#include "platform/com/BstrT.h"

#include <string_view>

namespace qvm_constants {

// Bus-parameter names, appended to a parameter block (BusPrm.Baudrate).
inline constexpr std::u16string_view PrmBaudrate = u".Baudrate";
inline constexpr std::u16string_view PrmHSA = u".HSA";
inline constexpr std::u16string_view PrmMaxRetry = u".MaxRetry";
inline constexpr std::u16string_view PrmGapFactor = u".GapFactor";
inline constexpr std::u16string_view PrmTSlot = u".TSlot";
inline constexpr std::u16string_view PrmTQuiet = u".TQuiet";
inline constexpr std::u16string_view PrmTtr = u".Ttr";
inline constexpr std::u16string_view PrmTSet = u".TSet";
inline constexpr std::u16string_view PrmMinTsdr = u".MinTsdr";
inline constexpr std::u16string_view PrmMaxTsdr = u".MaxTsdr";
inline constexpr std::u16string_view PrmMasterAddr = u".MasterAddr";

// Parameter attributes: value, limits, state.
inline constexpr std::u16string_view AttrVal = u".Val";
inline constexpr std::u16string_view AttrMin = u".Min";
inline constexpr std::u16string_view AttrMax = u".Max";
inline constexpr std::u16string_view AttrStat = u".Stat";

// Command words; the driver's answers begin with the same word after their "#".
inline constexpr std::u16string_view CmdGetQVMVersion = u"GetQVMVersion";
inline constexpr std::u16string_view CmdSetClientRole = u"SetClientRole";
inline constexpr std::u16string_view CmdGetInterfaceList = u"GetInterfaceList";
inline constexpr std::u16string_view CmdSetInterface = u"SetInterface";
inline constexpr std::u16string_view CmdGetPrm = u"GetPrm";
inline constexpr std::u16string_view CmdSetPrm = u"SetPrm";
inline constexpr std::u16string_view CmdCheckBusPrms = u"CheckBusPrms";
inline constexpr std::u16string_view CmdAutoDetectBusPrms = u"AutoDetectBusPrms";
inline constexpr std::u16string_view CmdAbortAutoDetectBusPrms = u"AbortAutoDetectBusPrms";
inline constexpr std::u16string_view CmdShow = u"Show";
inline constexpr std::u16string_view CmdConnect = u"Connect";
inline constexpr std::u16string_view CmdDisconnect = u"Disconnect";
inline constexpr std::u16string_view CmdC2Initiate = u"C2Initiate";
inline constexpr std::u16string_view CmdC2Abort = u"C2Abort";
inline constexpr std::u16string_view CmdC2ReadReq = u"C2ReadReq";
inline constexpr std::u16string_view CmdC2WriteReq = u"C2WriteReq";
inline constexpr std::u16string_view CmdGetLiveList = u"GetLiveList";
inline constexpr std::u16string_view CmdScanSlave = u"ScanSlave";

// Values the driver keeps for each scanned slave below the block ScanResults.
inline constexpr std::u16string_view ScanIdentNr = u"IdentNr";
inline constexpr std::u16string_view ScanTag = u"Tag";
inline constexpr std::u16string_view ScanManufacturer = u"Manufacturer";
inline constexpr std::u16string_view ScanDeviceId = u"Device_ID";
inline constexpr std::u16string_view ScanSoftwareRevision = u"Software_Revision";
inline constexpr std::u16string_view ScanHardwareRevision = u"Hardware_Revision";
inline constexpr std::u16string_view ScanDeviceSerNr = u"Device Ser_Nr";
inline constexpr std::u16string_view ScanProfileRevisionPA = u"ProfileRevisionPA";
inline constexpr std::u16string_view ScanProfileSpecificTypePA = u"ProfileSpecificTypePA";
inline constexpr std::u16string_view ScanProfilePA = u"ProfilePA";

inline constexpr std::u16string_view CmdSetSlaveAddress = u"SetSlaveAddress";

// The lock flag, last argument of SetSlaveAddress.
inline constexpr std::u16string_view FlagOff = u"0";
inline constexpr std::u16string_view FlagOn = u"1";

// The driver's events.
inline constexpr std::u16string_view EventInterfaceListChanged = u"InterfaceListChanged";
inline constexpr std::u16string_view EventInterfaceStatusChanged = u"InterfaceStatusChanged";

// The role SetClientRole sends, with its quotes.
inline constexpr std::u16string_view ClientRole = u"\"VozaDUD\"";

// The driver's parameter blocks.
inline constexpr std::u16string_view BlockBusPrm = u"BusPrm";
inline constexpr std::u16string_view BlockChkBusPrm = u"ChkBusPrm";
inline constexpr std::u16string_view BlockDefBusPrm = u"DefBusPrm";
inline constexpr std::u16string_view BlockScanResults = u"ScanResults";

// Command heads: the command word, one blank, the parameter block.
inline constexpr std::u16string_view HeadGetPrmBusPrm = u"GetPrm BusPrm";
inline constexpr std::u16string_view HeadGetPrmChkBusPrm = u"GetPrm ChkBusPrm";
inline constexpr std::u16string_view HeadGetPrmDefBusPrm = u"GetPrm DefBusPrm";
inline constexpr std::u16string_view HeadSetPrmBusPrm = u"SetPrm BusPrm";
inline constexpr std::u16string_view HeadSetPrmChkBusPrm = u"SetPrm ChkBusPrm";

// Answer keywords: the positive answer, the quoted error word of the driver's events, the field
// separator.
inline constexpr std::u16string_view AnswerOk = u"ok";
inline constexpr std::u16string_view AnswerQuotedError = u"\"Error\"";
inline constexpr std::u16string_view FieldSeparator = u",";

// The DPV1 answers.
inline constexpr std::u16string_view AnswerC2InitiateCref = u"C2InitiateCref";
inline constexpr std::u16string_view AnswerC2InitiatePlus = u"C2Initiate+";
inline constexpr std::u16string_view AnswerC2InitiateMinus = u"C2Initiate-";
inline constexpr std::u16string_view AnswerC2ReadReqPlus = u"C2ReadReq+";
inline constexpr std::u16string_view AnswerC2ReadReqMinus = u"C2ReadReq-";
inline constexpr std::u16string_view AnswerC2WriteReqPlus = u"C2WriteReq+";
inline constexpr std::u16string_view AnswerC2WriteReqMinus = u"C2WriteReq-";

// The driver's replies to a command it did not accept.
inline constexpr std::u16string_view ReplyUnknownCommand = u"UnknownCommand";
inline constexpr std::u16string_view ReplyWrongFormat = u"WrongFormat";

// The form names the Show command takes, and their defaults, are settings of the DTM
// (implementation/dtm/device/DTMSettingsTexts.h).

// A word of the command language as the adapter's string type.
inline _bstr_t Text(std::u16string_view word)
{
    return _bstr_t(word);
}

} // namespace qvm_constants
