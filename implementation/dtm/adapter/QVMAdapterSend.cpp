// The senders: one per command of the QVM command language, each forming the command text and
// writing it as one pipe message (without NUL) with the time-out of its command class.
#include "implementation/dtm/adapter/QVMAdapter.h"

#include "implementation/dtm/adapter/QVMAdapterLog.h"
#include "implementation/dtm/adapter/QVMConstants.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "platform/win32/Win32Error.h"

using namespace qvm_adapter;
using namespace qvm_constants;

namespace {

// The parameter type widens 8-bit and 16-bit arguments, so a station address of 5 is written as
// the digit 5 and not as a character.
_bstr_t Number(unsigned long value)
{
    return CConversions::to_string(value);
}

// Covers the codes below 0x20, which include tab, and DEL.
bool IsControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

// A text a caller hands in must not change the command's structure: no control character (a NUL
// would end the command, a line end start another), no comma (a field of its own), and no quote
// but an enclosing pair.
[[noreturn]] void RefuseArgument(const _bstr_t& text, const char* method)
{
    // The refused text is part of the exception. The senders check their arguments before Send
    // runs, so nothing of a refused command reaches the pipe.
    throw CBaseException(FormatLocation(QVM_ADAPTER_SITE(method)), FrameworkError::InvalidFunctionArgument,
                         _bstr_t(ErrorArgument) + text);
}

// Blanks, dots and square brackets pass, as parameter paths may contain them, and so does an empty
// text.
void CheckPlainText(const _bstr_t& text, const char* method)
{
    for (char16_t c : text.view())
        if (IsControl(c) || c == u',' || c == u'"')
            RefuseArgument(text, method);
}

// A quoted argument: a text without quotes is enclosed in quotes; a text that already stands in one
// pair of quotes is taken as it is.
_bstr_t QuotedArgument(const _bstr_t& text, const char* method)
{
    // Requires two characters so that a single quote is not taken for a pair; it then fails the
    // plain check. The inside of a pair is checked as well, so a"b within quotes is refused. An
    // empty text becomes an empty pair.
    const std::u16string_view view = text.view();
    if (view.size() >= 2 && view.front() == u'"' && view.back() == u'"') {
        CheckPlainText(_bstr_t(view.substr(1, view.size() - 2)), method);
        return text;
    }
    CheckPlainText(text, method);
    return "\"" + text + "\"";
}

// Accepts both cases of the letters and an empty text. A leading "0x" is refused because of its x;
// SendC2WriteReq writes that prefix itself.
void CheckHexDigits(const _bstr_t& data, const char* method)
{
    for (char16_t c : data.view())
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            RefuseArgument(data, method);
}

} // namespace

// The limits are read at each send, so a changed value applies from the next command on. Data
// exchange leaves the switch and shares the final return, which also gives a value outside the
// enumeration a limit.
std::uint32_t CQVMAdapter::TimeoutOf(Time time) const
{
    switch (time) {
    case Time::Scan: return scanTimeout_;
    case Time::Connect: return connectTimeout_;
    case Time::Disconnect: return disconnectTimeout_;
    case Time::DataExchange: break;
    }
    return dataExchangeTimeout_;
}

void CQVMAdapter::Send(const _bstr_t& command, Time time)
{
    // The count passed on is the number of UTF-8 bytes, which exceeds the number of characters for
    // text outside ASCII.
    const std::string bytes = command.toUtf8();
    WriteOverlapped(bytes, static_cast<std::uint32_t>(bytes.size()), TimeoutOf(time));
}

// Writes one message and returns its byte count. Any failure is stored in lastPipeError_, logged
// and thrown, so a return means that the write succeeded.
std::uint32_t CQVMAdapter::WriteOverlapped(const std::string& text, std::uint32_t count, std::uint32_t timeoutMs)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::WriteOverlapped");
    // Limits the count to the text, so the view below cannot reach past its end.
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(text.size()));
    const std::string_view message(text.data(), count);
    // The message as log context, converted only when it is logged.
    const bool logging = LogEnabled(LOG_KIND_DEFAULT, LOG_LEVEL_INFO);
    const _bstr_t context = logging ? _bstr_t::fromUtf8(message) : _bstr_t();
    if (logging)
        Log(LOG_LEVEL_INFO, site, LogSending, context);
    // Stands as the result if the pipe turns out to be closed, which sends that case down the same
    // error path as a failed write.
    std::uint32_t result = win32::ERROR_INVALID_HANDLE;
    {
        // The lock covers both the test and the write, so code that takes it cannot close the pipe
        // in between. Logging stays outside, which keeps the lock short.
        std::lock_guard guard(pipeLock_);
        if (pipe_.isOpen())
            result = pipe_.write(message, timeoutMs);
    }
    if (result == win32::ERROR_SUCCESS) {
        if (logging) {
            Log(LOG_LEVEL_INFO, site, LogSent, context);
            Log(LOG_LEVEL_INFO, site, LogSendCompleted);
        }
        return count;
    }
    const char* description = ErrorWrite;
    // The wait result is replaced by ErrorTimeout, the code that a time-out while waiting for an
    // answer also reports, so callers have one value to test for.
    if (result == win32::WAIT_TIMEOUT) {
        result = ErrorTimeout;
        description = ErrorWriteTimeout;
    }
    lastPipeError_ = result;
    // The context is converted now if the info level was off; otherwise the earlier conversion is
    // used again.
    Log(LOG_LEVEL_ERROR, site, description, logging ? context : _bstr_t::fromUtf8(message));
    throw CBaseException(FormatLocation(site), _bstr_t(description), Number(result));
}

// Removes every quote, inner ones included: each pass takes out one, so the loop ends. PlainValue,
// in contrast, removes only an enclosing pair.
_bstr_t CQVMAdapter::RemoveQuotes(const _bstr_t& text)
{
    _bstr_t result = text;
    while (CStringUtilities::Contains(result, "\""))
        result = CStringUtilities::ReplaceFirst(result, "\"", "");
    return result;
}

// Trims blanks and tabs outside and inside one enclosing pair of quotes, so a quoted 300 with
// blanks on either side of the quotes gives 300. Further quotes inside that pair stay.
_bstr_t CQVMAdapter::PlainValue(const _bstr_t& text)
{
    const auto trimmed = [](std::u16string_view view) {
        while (!view.empty() && (view.front() == u' ' || view.front() == u'\t'))
            view.remove_prefix(1);
        while (!view.empty() && (view.back() == u' ' || view.back() == u'\t'))
            view.remove_suffix(1);
        return view;
    };
    std::u16string_view view = trimmed(text.view());
    if (view.size() >= 2 && view.front() == u'"' && view.back() == u'"')
        view = trimmed(view.substr(1, view.size() - 2));
    return _bstr_t(view);
}

void CQVMAdapter::SendGetQvmVersion()
{
    Send(Text(CmdGetQVMVersion), Time::DataExchange);
}

void CQVMAdapter::SendSetClientRole()
{
    Send(Text(CmdSetClientRole) + " " + Text(ClientRole), Time::DataExchange);
}

void CQVMAdapter::SendGetInterfaceList()
{
    Send(Text(CmdGetInterfaceList), Time::DataExchange);
}

// The name is enclosed in quotes if the caller has not done so; SendShow treats its form name
// likewise.
void CQVMAdapter::SendSetInterface(const _bstr_t& interfaceName)
{
    Send(Text(CmdSetInterface) + " " + QuotedArgument(interfaceName, "CQVMAdapter::SendSetInterface"), Time::DataExchange);
}

// The tail follows the block name directly, so it has to bring its own leading dot.
void CQVMAdapter::SendGetPrmBusPrm(const _bstr_t& pathTail)
{
    CheckPlainText(pathTail, "CQVMAdapter::SendGetPrmBusPrm");
    Send(Text(HeadGetPrmBusPrm) + pathTail, Time::DataExchange);
}

void CQVMAdapter::SendGetPrmChkBusPrm(const _bstr_t& pathTail)
{
    CheckPlainText(pathTail, "CQVMAdapter::SendGetPrmChkBusPrm");
    Send(Text(HeadGetPrmChkBusPrm) + pathTail, Time::DataExchange);
}

// Baud rate 1500 and the tail ".MaxRetry" give a path ending in ".1500.MaxRetry".
// PerformGetPrmDefBusPrm builds the same path to recognise the reply, so both must change
// together.
void CQVMAdapter::SendGetPrmDefBusPrm(std::uint32_t baudRate, const _bstr_t& pathTail)
{
    CheckPlainText(pathTail, "CQVMAdapter::SendGetPrmDefBusPrm");
    Send(Text(HeadGetPrmDefBusPrm) + "." + Number(baudRate) + pathTail, Time::DataExchange);
}

// Asks by name, as in "ScanResults.5.IdentNr". The dots are added here, so entryName comes without
// one.
void CQVMAdapter::SendGetPrmScanResults(std::uint32_t stationAddress, const _bstr_t& entryName)
{
    CheckPlainText(entryName, "CQVMAdapter::SendGetPrmScanResults");
    Send(Text(CmdGetPrm) + " " + Text(BlockScanResults) + "." + Number(stationAddress) + "." + entryName, Time::Scan);
}

// Asks by position, as in "ScanResults.5.[3]". Only numbers enter the command, so there is no text
// to check.
void CQVMAdapter::SendGetPrmScanResults(std::uint32_t stationAddress, std::uint32_t position)
{
    Send(Text(CmdGetPrm) + " " + Text(BlockScanResults) + "." + Number(stationAddress) + ".[" + Number(position) + "]",
         Time::Scan);
}

// Appends AttrVal to the tail, so the caller leaves the attribute out. SendSetPrmChkBusPrm adds
// nothing and sends the tail as given.
void CQVMAdapter::SendSetPrmBusPrm(const _bstr_t& pathTail, const _bstr_t& value)
{
    CheckPlainText(pathTail, "CQVMAdapter::SendSetPrmBusPrm");
    CheckPlainText(value, "CQVMAdapter::SendSetPrmBusPrm");
    Send(Text(HeadSetPrmBusPrm) + pathTail + Text(AttrVal) + "," + value, Time::DataExchange);
}

void CQVMAdapter::SendSetPrmChkBusPrm(const _bstr_t& pathTail, const _bstr_t& value)
{
    CheckPlainText(pathTail, "CQVMAdapter::SendSetPrmChkBusPrm");
    CheckPlainText(value, "CQVMAdapter::SendSetPrmChkBusPrm");
    Send(Text(HeadSetPrmChkBusPrm) + pathTail + "," + value, Time::DataExchange);
}

void CQVMAdapter::SendCheckBusPrms()
{
    Send(Text(CmdCheckBusPrms), Time::DataExchange);
}

// The time limit covers handing the command to the pipe, not the detection itself.
void CQVMAdapter::SendAutoDetectBusPrms()
{
    Send(Text(CmdAutoDetectBusPrms), Time::DataExchange);
}

void CQVMAdapter::SendAbortAutoDetectBusPrms()
{
    Send(Text(CmdAbortAutoDetectBusPrms), Time::DataExchange);
}

void CQVMAdapter::SendShow(const _bstr_t& formName)
{
    Send(Text(CmdShow) + " " + QuotedArgument(formName, "CQVMAdapter::SendShow"), Time::DataExchange);
}

void CQVMAdapter::SendConnect()
{
    Send(Text(CmdConnect), Time::Connect);
}

void CQVMAdapter::SendDisconnect()
{
    Send(Text(CmdDisconnect), Time::Disconnect);
}

void CQVMAdapter::SendC2Initiate(std::uint8_t stationAddress, std::uint16_t userReference)
{
    // The user reference comes first on the wire.
    Send(Text(CmdC2Initiate) + " " + Number(userReference) + "," + Number(stationAddress), Time::Connect);
}

// The reference comes first, then the two abort bytes, all in decimal. The write runs under the
// disconnect limit.
void CQVMAdapter::SendC2Abort(std::uint16_t connectionReference, std::uint8_t abortByte1, std::uint8_t abortByte2)
{
    Send(Text(CmdC2Abort) + " " + Number(connectionReference) + "," + Number(abortByte1) + "," + Number(abortByte2),
         Time::Disconnect);
}

void CQVMAdapter::SendC2ReadReq(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                std::uint32_t length)
{
    Send(Text(CmdC2ReadReq) + " " + Number(connectionReference) + "," + Number(slot) + "," + Number(index) + "," +
             Number(length),
         Time::DataExchange);
}

// The length is sent as the caller gives it and is not derived from data, so the two have to be
// supplied to match.
void CQVMAdapter::SendC2WriteReq(std::uint16_t connectionReference, std::uint8_t slot, std::uint8_t index,
                                 std::uint32_t length, const _bstr_t& data)
{
    CheckHexDigits(data, "CQVMAdapter::SendC2WriteReq");
    Send(Text(CmdC2WriteReq) + " " + Number(connectionReference) + "," + Number(slot) + "," + Number(index) + "," +
             Number(length) + ",0x" + data,
         Time::DataExchange);
}

void CQVMAdapter::SendGetLiveList()
{
    Send(Text(CmdGetLiveList), Time::DataExchange);
}

// Any mode other than 0 selects "Advanced": address 5 with mode 0 sends 5,"Topo".
void CQVMAdapter::SendScanSlave(std::uint32_t stationAddress, std::uint8_t mode)
{
    Send(Text(CmdScanSlave) + " " + Number(stationAddress) + "," + (mode != 0 ? "\"Advanced\"" : "\"Topo\""), Time::Scan);
}

// Any lockType other than 0 is sent as the on flag. The old address precedes the new one, the
// order in which EchoesAddresses compares them in the reply.
void CQVMAdapter::SendSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, std::uint8_t lockType)
{
    Send(Text(CmdSetSlaveAddress) + " " + Number(oldAddress) + "," + Number(newAddress) + "," +
             Text(lockType != 0 ? FlagOn : FlagOff),
         Time::DataExchange);
}
