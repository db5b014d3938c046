// The synchronous driver operations: each creates its command's request job through the job
// factory, waits for the answer the dispatch stores, and judges it; and the answer routines they
// share with the dispatch.
#include "implementation/dtm/adapter/QVMAdapter.h"

#include "implementation/dtm/adapter/QVMAdapterLog.h"
#include "implementation/dtm/adapter/QVMConstants.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/MessagePump.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace qvm_adapter;
using namespace qvm_constants;

namespace {

// Removes surrounding double quotes of a value ("300" in quotes gives 300).
_bstr_t Unquoted(const _bstr_t& value)
{
    // The view points into the buffer of value, so a copy is returned in both cases.
    const std::u16string_view view = value.view();
    // At least two characters are required, since a lone quote is front and back at once and would
    // make the length below wrap around. An empty pair of quotes gives an empty text.
    if (view.size() >= 2 && view.front() == u'"' && view.back() == u'"')
        return _bstr_t(view.substr(1, view.size() - 2));
    return value;
}

// A station address as an answer writes it (decimal, 0 to 255); none for any other text.
std::optional<std::uint8_t> StationAddress(const _bstr_t& text)
{
    // The conversion reports unusable text by throwing. It is caught here because the text comes
    // from an answer, where a field without an address is an ordinary case and must not end the
    // handling of that answer.
    try {
        return CConversions::to_unsigned_char(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The address a slave-scan answer ends with: "ok,5", "Slave not present,5", "illegal address,127".
std::optional<std::uint8_t> EchoedScanSlaveAddress(const _bstr_t& fields)
{
    // "Slave not present,5" splits into two parts and the last gives 5. A bare "ok" has one part
    // and gives none, so the word itself is not tried as a number.
    const std::vector<_bstr_t> parts = CStringUtilities::Split(fields, Text(FieldSeparator));
    return parts.size() >= 2 ? StationAddress(parts.back()) : std::nullopt;
}

// The address in the path a scan-result answer echoes: "ok,ScanResults.5.IdentNr,..." or
// "unknownprm,ScanResults.5.[3]".
std::optional<std::uint8_t> EchoedScanResultAddress(const _bstr_t& fields)
{
    // Needs the answer with its "ok" or error word still in front, because the path is looked for
    // in the second field.
    const std::vector<_bstr_t> parts = CStringUtilities::Split(fields, Text(FieldSeparator));
    if (parts.size() < 2)
        return std::nullopt;
    // "ScanResults.5.IdentNr" splits into "ScanResults", "5" and "IdentNr". The first part must be
    // the block name, so that the second part of some other path is not taken for a station
    // address.
    const std::vector<_bstr_t> path = CStringUtilities::Split(parts[1], ".");
    if (path.size() < 2 || path[0] != Text(BlockScanResults))
        return std::nullopt;
    return StationAddress(path[1]);
}

// The fields of a command's own reply ("#GetPrm ok,BusPrm.TSlot.Val,..." gives "GetPrm ok",
// "BusPrm.TSlot.Val", ...); none for another text, such as the driver's unknown-command reply.
std::vector<_bstr_t> ReplyFields(const _bstr_t& answer, std::u16string_view word)
{
    // Works on the raw answer, before StripCommandWord has removed the "#" and the word. The word
    // is compared as a prefix with regard to case.
    const std::u16string_view text = answer.view();
    if (!text.starts_with(u"#") || !text.substr(1).starts_with(word))
        return {};
    return CStringUtilities::Split(_bstr_t(text.substr(1)), Text(FieldSeparator));
}

// A parameter path without the blanks the driver ignores in it.
std::u16string PathText(const _bstr_t& path)
{
    // Both sides of a comparison go through this, so "BusPrm. TSlot" and "BusPrm.TSlot" count as
    // the same path. Only the space character is dropped; tabs stay.
    std::u16string text(path.view());
    std::erase(text, u' ');
    return text;
}

// A GetPrm or SetPrm reply answers the request for `path` unless the path it echoes (field 2, the
// path found or as sent) is another one; names compare without regard to case. A path asked for by
// position ("[2]") comes back by name, so it cannot be compared.
std::function<bool(const _bstr_t&)> EchoesPath(std::u16string_view word, const _bstr_t& path)
{
    // The expected path is copied into the closure, but word stays a view, so the characters it
    // refers to must outlive the returned function. The callers pass command constants.
    return [word, expected = PathText(path)](const _bstr_t& answer) {
        if (expected.find(u'[') != std::u16string::npos)
            return true;
        const std::vector<_bstr_t> fields = ReplyFields(answer, word);
        // A reply without an echoed path is accepted, because an error reply or an unknown-command
        // reply may carry none, and rejecting it would leave the caller waiting until the
        // time-out. With "BusPrm.TSlot.Val" expected, "#GetPrm ok,BusPrm.TTR.Val,..." is rejected.
        return fields.size() < 2 || CStringUtilities::IsEqual(_bstr_t(PathText(fields[1])), _bstr_t(expected), true);
    };
}

// The 32-bit counterpart of StationAddress: text that does not convert gives none instead of an
// exception.
std::optional<std::uint32_t> Number32(const _bstr_t& text)
{
    try {
        return CConversions::to_unsigned_int(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A SetSlaveAddress reply that ends with two addresses answers the request for those two only.
std::function<bool(const _bstr_t&)> EchoesAddresses(std::uint32_t oldAddress, std::uint32_t newAddress)
{
    return [oldAddress, newAddress](const _bstr_t& answer) {
        // "#SetSlaveAddress ok,3,7" gives "SetSlaveAddress ok", "3" and "7". The addresses are
        // read from the end because an error reason in front of them may itself contain commas.
        const std::vector<_bstr_t> fields = ReplyFields(answer, CmdSetSlaveAddress);
        if (fields.size() < 3)
            return true;
        const std::optional<std::uint32_t> echoedOld = Number32(fields[fields.size() - 2]);
        const std::optional<std::uint32_t> echoedNew = Number32(fields.back());
        // Only two readable addresses that differ from the request reject the reply. If either is
        // not a number, the reply cannot be matched and is accepted, as is one with fewer than
        // three fields.
        return !echoedOld || !echoedNew || (*echoedOld == oldAddress && *echoedNew == newAddress);
    };
}

} // namespace

// Turns "#GetPrm ok,BusPrm.TSlot.Val,300" into "ok,BusPrm.TSlot.Val,300", the form IsOkResponse
// and IsErrorResponse expect. Both look at the start of the text, so the blank after the command
// word has to go too.
void CQVMAdapter::StripCommandWord(_bstr_t& answer, const _bstr_t& word)
{
    answer = CStringUtilities::ReplaceFirst(answer, "#", "");
    answer = CStringUtilities::ReplaceFirst(answer, word, "");
    answer = CStringUtilities::TrimLeft(answer);
}

// Judges a stripped answer and, on success, reduces it to its payload: "ok,BusPrm.TSlot.Val,300"
// becomes "BusPrm.TSlot.Val,300", and a bare "ok" becomes empty. On failure the answer keeps its
// text, so the caller can still read the reason from it.
bool CQVMAdapter::IsOkResponse(_bstr_t& answer, const _bstr_t& word)
{
    // The other spellings are first rewritten to the one form that the test and the removal below
    // use.
    for (const char* form : {"OK", "Ok", "oK"}) {
        if (CStringUtilities::StartsWith(answer, form)) {
            answer = CStringUtilities::ReplaceFirst(answer, form, Text(AnswerOk));
            break;
        }
    }
    if (!CStringUtilities::StartsWith(answer, Text(AnswerOk))) {
        LogResponseNotOk(word, answer);
        return false;
    }
    answer = CStringUtilities::ReplaceFirst(answer, Text(AnswerOk), "");
    // The separator is removed only directly after the word, so a comma further on stays part of
    // the payload.
    if (CStringUtilities::StartsWith(answer, Text(FieldSeparator)))
        answer = CStringUtilities::ReplaceFirst(answer, Text(FieldSeparator), "");
    answer = CStringUtilities::TrimLeft(answer);
    return true;
}

// The mirror of IsOkResponse for answers that report an error: true means the error word was found
// and removed, leaving its details in answer. Any other text is logged and left unchanged.
bool CQVMAdapter::IsErrorResponse(_bstr_t& answer, const _bstr_t& word)
{
    // The word may come without quotes; it is brought to the quoted form so that one test and one
    // removal serve both.
    if (CStringUtilities::StartsWith(answer, "Error"))
        answer = CStringUtilities::ReplaceFirst(answer, "Error", Text(AnswerQuotedError));
    if (!CStringUtilities::StartsWith(answer, Text(AnswerQuotedError))) {
        LogResponseNotOk(word, answer);
        return false;
    }
    answer = CStringUtilities::ReplaceFirst(answer, Text(AnswerQuotedError), "");
    if (CStringUtilities::StartsWith(answer, Text(FieldSeparator)))
        answer = CStringUtilities::ReplaceFirst(answer, Text(FieldSeparator), "");
    answer = CStringUtilities::TrimLeft(answer);
    return true;
}

// Word fills the first placeholder of the language text and details the second. The text is built
// before the log level is checked.
void CQVMAdapter::LogResponseNotOk(const _bstr_t& word, const _bstr_t& details)
{
    LogWithoutLocation(LOG_LEVEL_INFO, Placeholders(GetLanguageText(KeyResponseNotOk), word, details));
}

// Sends one request and blocks until an acceptable answer is stored in the slot. It returns only
// with such an answer; a time-out, a closed pipe and a failed wait leave through exceptions.
// Without a check the first answer is taken.
void CQVMAdapter::AwaitAnswer(Answer slot, std::uint32_t limitMs, const _bstr_t& operation,
                              const std::function<void()>& request, _bstr_t& answer, const AnswerCheck& check)
{
    Threading::CEvent& event = *answerEvents_[static_cast<std::size_t>(slot)];
    // Reset before the request, so an answer that comes before the wait is not lost.
    event.Reset();
    request();
    // The deadline is fixed once, after the request was made, so answers that belong to other
    // requests do not extend the total wait.
    const win32::Clock::TimePoint deadline = clock_.now() + std::chrono::milliseconds(limitMs);
    std::uint32_t waitMs = limitMs;
    for (;;) {
        // The answer is taken before the reader's end, so one dispatched as the pipe closed still
        // counts. The reader may be telling this apartment of a broken pipe before it ends: served
        // meanwhile.
        const std::uint32_t waited = Threading::WaitForOtherThread({event.GetHandle(), &readerEnded_}, waitMs, clock_);
        // Each of the three handlers throws, which is why no return follows them and why the code
        // below runs only when the answer event was signalled.
        if (waited == win32::WAIT_TIMEOUT)
            HandleOperationTimeOutWhileWaitingForResponse();
        if (waited == win32::WAIT_OBJECT_0 + 1)
            HandlePipeClosedWhileWaitingForResponse(operation);
        if (waited != win32::WAIT_OBJECT_0)
            HandleUnexpectedErrorWhileWaitingForResponse(operation);
        answer = GetStoredAnswer(slot);
        if (!check || check(answer))
            return;
        // The late answer of an earlier request of this command: this request's own may still come.
        Log(LOG_LEVEL_WARNING, QVM_ADAPTER_SITE("CQVMAdapter::AwaitAnswer"), LogAnswerOfOtherRequest, answer);
        // The remaining time is clamped at zero, because a negative count cast to unsigned would
        // become a very long wait. It is rounded up, so 0.4 ms left waits 1 ms instead of giving
        // up early; at zero the next wait merely polls.
        const auto left = std::max(deadline - clock_.now(), win32::Clock::TimePoint::duration::zero());
        waitMs = static_cast<std::uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
}

// The common path of the operations that need an open pipe. False means that nothing was requested
// and answer is unchanged; a request that fails while waiting throws. True says only that an
// answer came, with its command word stripped; the caller still has to judge it with IsOkResponse.
bool CQVMAdapter::Request(Answer slot, std::uint32_t limitMs, std::u16string_view word, std::u16string_view operation,
                          const std::function<void(IQvmJobHandler&)>& request, _bstr_t& answer,
                          const AnswerCheck& check)
{
    // The pointer is read once, so the test and the call use the same factory.
    IQvmJobHandler* factory = jobFactory_;
    if (!pipeOpen_ || factory == nullptr)
        return false;
    // The check sees the answer as it was stored. Stripping has to wait until afterwards, since
    // EchoesPath and EchoesAddresses look for the "#" and the command word.
    AwaitAnswer(slot, limitMs, Text(operation), [&] { request(*factory); }, answer, check);
    StripCommandWord(answer, Text(word));
    return true;
}

// Records the error in lastPipeError_ before throwing, so the code can be read there as well as
// from the exception. The other two wait handlers do the same.
void CQVMAdapter::HandleOperationTimeOutWhileWaitingForResponse()
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::HandleOperationTimeOutWhileWaitingForResponse");
    lastPipeError_ = ErrorTimeout;
    Log(LOG_LEVEL_ERROR, site, ErrorWaitTimeout);
    throw CBaseException(FormatLocation(site), _bstr_t(ErrorWaitTimeout),
                         CConversions::to_string(static_cast<unsigned long>(ErrorTimeout)));
}

void CQVMAdapter::HandleUnexpectedErrorWhileWaitingForResponse(const _bstr_t& operation)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::HandleUnexpectedErrorWhileWaitingForResponse");
    // errno is converted first, because building the text and logging may overwrite it.
    lastPipeError_ = win32::errorFromErrno(errno);
    const _bstr_t text = ErrorWaitFailedHead + operation + ErrorWaitFailedTail;
    Log(LOG_LEVEL_ERROR, site, text);
    throw CBaseException(FormatLocation(site), text, CConversions::to_string(static_cast<unsigned long>(lastPipeError_)));
}

void CQVMAdapter::HandlePipeClosedWhileWaitingForResponse(const _bstr_t& operation)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::HandlePipeClosedWhileWaitingForResponse");
    // The end of the reader is reported as a broken pipe, a fixed code, as no system call has
    // failed here that could supply one.
    lastPipeError_ = win32::ERROR_BROKEN_PIPE;
    Log(LOG_LEVEL_ERROR, site, ErrorWaitPipeClosed, operation);
    throw CBaseException(FormatLocation(site), _bstr_t(ErrorWaitPipeClosed),
                         CConversions::to_string(static_cast<unsigned long>(win32::ERROR_BROKEN_PIPE)));
}

// Clears only the interface-status state; another pipe error state is left as it is.
// PerformConnect and PerformDisconnect call it after an ok answer, so a refused command keeps the
// state.
void CQVMAdapter::LeaveInterfaceStatusState()
{
    if (pipeErrorState_ == PipeErrorInterfaceStatus) {
        LogWithoutLocation(LOG_LEVEL_INFO, LogLeaveInterfaceStatus);
        pipeErrorState_ = PipeErrorNone;
    }
}

// Goes to AwaitAnswer directly instead of through Request, so it does not depend on pipeOpen_. A
// refused role is only logged, while a time-out or a closed pipe still throws.
void CQVMAdapter::PerformSetClientRole()
{
    IQvmJobHandler* factory = jobFactory_;
    if (factory == nullptr)
        return;
    _bstr_t answer;
    AwaitAnswer(Answer::SetClientRole, dataExchangeTimeout_, Text(CmdSetClientRole),
                [&] { factory->CreateJobSetClientRole(); }, answer);
    StripCommandWord(answer, Text(CmdSetClientRole));
    IsOkResponse(answer, Text(CmdSetClientRole));
}

void CQVMAdapter::PerformGetInterfaceList(_bstr_t& list)
{
    _bstr_t answer;
    if (!Request(Answer::GetInterfaceList, dataExchangeTimeout_, CmdGetInterfaceList, CmdGetInterfaceList,
                 [](IQvmJobHandler& f) { f.CreateJobGetInterfaceList(); }, answer))
        return;
    // A refusal hands out the stored answer, read again because the local copy has lost its "#"
    // and command word. If nothing could be requested, list keeps its former value.
    list = IsOkResponse(answer, Text(CmdGetInterfaceList)) ? answer : GetStoredAnswer(Answer::GetInterfaceList);
}

bool CQVMAdapter::PerformSetInterface(const _bstr_t& name)
{
    _bstr_t answer;
    if (!Request(Answer::SetInterface, dataExchangeTimeout_, CmdSetInterface, CmdSetInterface,
                 [&](IQvmJobHandler& f) { f.CreateJobSetInterface(name); }, answer))
        return false;
    // The answer word may be the command word followed by "List". Stripping the command word then
    // leaves "List ok", and this step makes it "ok".
    answer = CStringUtilities::TrimLeft(CStringUtilities::ReplaceFirst(answer, "List", ""));
    return IsOkResponse(answer, Text(CmdSetInterface));
}

// Reads one bus parameter. The tail starts with the dot that follows the block name, and value is
// written only on success.
bool CQVMAdapter::PerformGetPrm(const _bstr_t& pathTail, _bstr_t& value)
{
    _bstr_t answer;
    if (!Request(Answer::GetBusPrm, dataExchangeTimeout_, CmdGetPrm, HeadGetPrmBusPrm,
                 [&](IQvmJobHandler& f) { f.CreateJobGetPrmBusPrm(pathTail); }, answer,
                 EchoesPath(CmdGetPrm, Text(BlockBusPrm) + pathTail)) ||
        !IsOkResponse(answer, Text(CmdGetPrm)))
        return false;
    // With the tail ".TSlot.Val", the payload "BusPrm.TSlot.Val,300" shrinks to ".TSlot.Val,300",
    // then ",300", then "300". Quotes around the value are not removed here.
    answer = CStringUtilities::ReplaceFirst(answer, Text(BlockBusPrm), "");
    answer = CStringUtilities::ReplaceFirst(answer, pathTail, "");
    value = CStringUtilities::ReplaceFirst(answer, Text(FieldSeparator), "");
    return true;
}

// The keys of the map say which entries to ask for, and their values are filled in. Each key costs
// one request and one wait, so the time limit applies per key, not to the whole map.
void CQVMAdapter::PerformGetPrmDefBusPrm(std::uint32_t baudRate, std::map<_bstr_t, std::uint32_t>& values)
{
    const _bstr_t block = Text(BlockDefBusPrm) + "." + CConversions::to_string(static_cast<unsigned long>(baudRate));
    std::vector<_bstr_t> keys;
    // The keys are copied because the loop below may add entries to the map, which would otherwise
    // be visited and requested as well.
    for (const auto& [key, value] : values)
        keys.push_back(key);
    for (const _bstr_t& key : keys) {
        _bstr_t answer;
        // If no request is possible the whole run ends, as the remaining keys would fare no
        // better. A refused or incomplete answer skips only its own key. In both cases the values
        // concerned stay as the caller set them.
        if (!Request(Answer::GetDefBusPrm, dataExchangeTimeout_, CmdGetPrm, HeadGetPrmDefBusPrm,
                     [&](IQvmJobHandler& f) { f.CreateJobGetPrmDefBusPrm(baudRate, key); }, answer,
                     EchoesPath(CmdGetPrm, block + key)))
            return;
        if (!IsOkResponse(answer, Text(CmdGetPrm)))
            continue;
        // For baud rate 1500 and key ".MaxRetry", "DefBusPrm.1500.MaxRetry,..." becomes
        // ".MaxRetry,...", so the first field has the form of the map's keys.
        answer = CStringUtilities::ReplaceFirst(answer, block, "");
        const std::vector<_bstr_t> fields = CStringUtilities::Split(answer, Text(FieldSeparator));
        if (fields.size() < 2)
            continue;
        // The driver sends the value in quotes; the quotes are not part of the number. It names the entry
        // as its tree spells it ("Maxretry" answers ".MaxRetry"; names compare without regard to case),
        // and the value belongs to the entry asked for.
        const _bstr_t named = CStringUtilities::ToLower(fields[0]);
        // Both names are compared in lower case, since an exact lookup would miss "Maxretry"
        // against "MaxRetry" and add a second entry. A name that matches no key is added under the
        // driver's spelling. The number is converted before the entry is chosen, so text that does
        // not convert throws without adding one.
        const auto entry = std::find_if(values.begin(), values.end(), [&](const auto& asked) {
            return CStringUtilities::ToLower(asked.first) == named;
        });
        (entry != values.end() ? entry->second : values[fields[0]]) =
            CConversions::to_unsigned_int(Unquoted(fields[1]));
    }
}

// The expected path ends with AttrVal because SendSetPrmBusPrm appends it to the tail. The two
// must stay in step, or the check would reject the request's own reply.
bool CQVMAdapter::PerformSetPrm(const _bstr_t& pathTail, const _bstr_t& value)
{
    _bstr_t answer;
    return Request(Answer::SetBusPrm, dataExchangeTimeout_, CmdSetPrm, HeadSetPrmBusPrm,
                   [&](IQvmJobHandler& f) { f.CreateJobSetPrmBusPrm(pathTail, value); }, answer,
                   EchoesPath(CmdSetPrm, Text(BlockBusPrm) + pathTail + Text(AttrVal))) &&
           IsOkResponse(answer, Text(CmdSetPrm));
}

// For "#CheckBusPrm ok" the strip in Request does not find the longer command word and leaves
// "CheckBusPrm ok", so the shorter word is removed afterwards.
bool CQVMAdapter::PerformCheckBusPrms()
{
    _bstr_t answer;
    if (!Request(Answer::CheckBusPrms, dataExchangeTimeout_, CmdCheckBusPrms, CmdCheckBusPrms,
                 [](IQvmJobHandler& f) { f.CreateJobCheckBusParams(); }, answer))
        return false;
    // Both answer words, CheckBusPrms and CheckBusPrm, are taken.
    answer = CStringUtilities::TrimLeft(CStringUtilities::ReplaceFirst(answer, "CheckBusPrm", ""));
    return IsOkResponse(answer, Text(CmdCheckBusPrms));
}

// Waits with the long-operation limit. The data-exchange time used by SendAutoDetectBusPrms bounds
// only the writing of the command.
bool CQVMAdapter::PerformAutoDetectBusPrms()
{
    _bstr_t answer;
    return Request(Answer::AutoDetectBusPrms, LongOperationTimeoutMs, CmdAutoDetectBusPrms, CmdAutoDetectBusPrms,
                   [](IQvmJobHandler& f) { f.CreateJobAutoDetectBusPrms(); }, answer) &&
           IsOkResponse(answer, Text(CmdAutoDetectBusPrms));
}

bool CQVMAdapter::PerformAbortAutoDetectBusPrms()
{
    _bstr_t answer;
    return Request(Answer::AbortAutoDetectBusPrms, LongOperationTimeoutMs, CmdAbortAutoDetectBusPrms,
                   CmdAbortAutoDetectBusPrms, [](IQvmJobHandler& f) { f.CreateJobAbortAutoDetectBusPrms(); }, answer) &&
           IsOkResponse(answer, Text(CmdAbortAutoDetectBusPrms));
}

// Queues the abort without waiting for its answer, so the caller is not blocked. True means the
// job was created, not that the driver has stopped the detection.
bool CQVMAdapter::PostAbortAutoDetectBusPrms()
{
    IQvmJobHandler* factory = jobFactory_;
    if (!pipeOpen_ || factory == nullptr)
        return false;
    factory->CreateJobAbortAutoDetectBusPrms();
    return true;
}

// Blocks until the driver answers the show command, up to the long-operation limit.
bool CQVMAdapter::PerformShow(const _bstr_t& formName)
{
    _bstr_t answer;
    return Request(Answer::Show, LongOperationTimeoutMs, CmdShow, CmdShow,
                   [&](IQvmJobHandler& f) { f.CreateJobShowForm(formName); }, answer) &&
           IsOkResponse(answer, Text(CmdShow));
}

bool CQVMAdapter::PerformConnect()
{
    _bstr_t answer;
    if (!Request(Answer::Connect, connectTimeout_, CmdConnect, CmdConnect, [](IQvmJobHandler& f) { f.CreateJobConnect(); },
                 answer) ||
        !IsOkResponse(answer, Text(CmdConnect)))
        return false;
    // Reached only after an ok answer; a refused connect returns before it.
    LeaveInterfaceStatusState();
    return true;
}

void CQVMAdapter::PerformDisconnect()
{
    _bstr_t answer;
    if (!Request(Answer::Disconnect, disconnectTimeout_, CmdDisconnect, CmdDisconnect,
                 [](IQvmJobHandler& f) { f.CreateJobDisconnect(); }, answer))
        return;
    // There is no return value, so a refusal shows only in the log. The stored answer is logged
    // because the local one has lost its command word.
    if (IsOkResponse(answer, Text(CmdDisconnect)))
        LeaveInterfaceStatusState();
    else
        LogWithoutLocation(LOG_LEVEL_WARNING, LogDisconnectError, GetStoredAnswer(Answer::Disconnect));
}

// On success result is the ok word; on a refusal with echoed addresses it is the driver's reason.
// In all other cases result is left unchanged, so the caller should set it beforehand.
bool CQVMAdapter::PerformSetSlaveAddress(std::uint32_t oldAddress, std::uint32_t newAddress, _bstr_t& result,
                                         std::uint8_t lockType)
{
    _bstr_t answer;
    if (!Request(Answer::SetSlaveAddress, dataExchangeTimeout_, CmdSetSlaveAddress, CmdSetSlaveAddress,
                 [&](IQvmJobHandler& f) { f.CreateJobSetSlaveAddress(oldAddress, newAddress, lockType); }, answer,
                 EchoesAddresses(oldAddress, newAddress)))
        return false;
    if (IsOkResponse(answer, Text(CmdSetSlaveAddress))) {
        result = Text(AnswerOk);
        return true;
    }
    // The reason is everything before the two addresses the driver echoes.
    const std::vector<_bstr_t> fields = CStringUtilities::Split(answer, Text(FieldSeparator));
    // Three fields are the least that hold a reason and two addresses.
    if (fields.size() >= 3) {
        _bstr_t reason = fields[0];
        // The reason may contain separators and is joined again: "a,b,3,7" gives "a,b". The bound
        // is written as i + 2, which avoids subtracting from an unsigned size.
        for (std::size_t i = 1; i + 2 < fields.size(); ++i)
            reason += Text(FieldSeparator) + fields[i];
        result = reason;
    }
    return false;
}

// Passes the answer on as a response job. A refused answer is emptied first, and the success flag
// follows from the length, so an ok without any payload is passed on with false too.
void CQVMAdapter::HandleGetLiveListResponse(const _bstr_t& answer)
{
    _bstr_t list = answer;
    StripCommandWord(list, Text(CmdGetLiveList));
    if (!IsOkResponse(list, Text(CmdGetLiveList)))
        list = _bstr_t();
    if (IQvmJobHandler* factory = jobFactory_)
        factory->CreateJobGetLiveListResponse(list, list.length() != 0);
}

void CQVMAdapter::HandleScanSlaveResponse(const _bstr_t& answer)
{
    _bstr_t result = answer;
    StripCommandWord(result, Text(CmdScanSlave));
    // The address has to be read before IsOkResponse removes the "ok": "ok,5" would become "5", a
    // single field in which no address is found. It is passed on for refused answers as well, so
    // they can be assigned to their station.
    const std::optional<std::uint8_t> address = EchoedScanSlaveAddress(result);
    if (!IsOkResponse(result, Text(CmdScanSlave)))
        result = _bstr_t();
    if (IQvmJobHandler* factory = jobFactory_)
        factory->CreateJobScanSlaveResponse(result.length() != 0, address);
}

void CQVMAdapter::HandleGetPrmScanResultsResponse(const _bstr_t& answer)
{
    _bstr_t entry = answer;
    StripCommandWord(entry, Text(CmdGetPrm));
    // Taken while the path is still the second field; IsOkResponse would move it to the first.
    const std::optional<std::uint8_t> address = EchoedScanResultAddress(entry);
    if (!IsOkResponse(entry, Text(CmdGetPrm))) {
        entry = _bstr_t();
    } else {
        // "ScanResults.5.IdentNr,"32924"" gives "IdentNr,"32924"".
        entry = CStringUtilities::ReplaceFirst(entry, Text(BlockScanResults), "");
        // From ".5.IdentNr,..." the dot goes, then the address up to the next dot, then that dot.
        // BeforeFirst yields exactly the start of the text, so the address is removed there and
        // not at an equal digit further on.
        entry = CStringUtilities::ReplaceFirst(entry, ".", "");
        entry = CStringUtilities::ReplaceFirst(entry, CStringUtilities::BeforeFirst(entry, "."), "");
        entry = CStringUtilities::ReplaceFirst(entry, ".", "");
    }
    if (IQvmJobHandler* factory = jobFactory_)
        factory->CreateJobGetPrmScanResultsResponse(entry, entry.length() != 0, address);
}
