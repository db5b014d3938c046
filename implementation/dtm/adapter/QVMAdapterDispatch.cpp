// Answer dispatch: every answer the reader thread receives is judged by its leading word; stored for
// a waiting operation, parsed into a response job, or taken as one of the driver's events.
#include "implementation/dtm/adapter/QVMAdapter.h"

#include "implementation/dtm/adapter/QVMAdapterLog.h"
#include "implementation/dtm/adapter/QVMConstants.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/IDTMNotification.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"

using namespace qvm_adapter;
using namespace qvm_constants;

namespace {

// Case-sensitive prefix test: a word also matches when more text follows it directly, so wherever
// one word could begin another, the order of the tests decides.
bool Begins(const _bstr_t& text, std::u16string_view word)
{
    return text.view().starts_with(word);
}

std::vector<_bstr_t> Fields(const _bstr_t& text)
{
    return CStringUtilities::Split(text, Text(FieldSeparator));
}

// Field 2 of a GetPrm or SetPrm line (the parameter path); empty when the line has none.
_bstr_t SecondField(const _bstr_t& text)
{
    // A line with fewer than two fields gives an empty path. No parameter block matches it, so a
    // GetPrm or SetPrm without a path ends as invalid in DispatchByWord and is stored for nobody.
    const std::vector<_bstr_t> fields = Fields(text);
    return fields.size() >= 2 ? fields[1] : _bstr_t();
}

// This and the two helpers below may raise on a field that is no number. Call them only inside
// QVM_PARSER_GUARD, so that a malformed answer ends its own parser and not the reader thread's
// work.
std::uint16_t U16(const _bstr_t& field)
{
    return CConversions::to_unsigned_short(field);
}

std::uint8_t U8(const _bstr_t& field)
{
    return CConversions::to_unsigned_char(field);
}

std::uint32_t U32(const _bstr_t& field)
{
    return CConversions::to_unsigned_int(field);
}

// The first four fields of a positive read or write answer: reference, slot, index, length.
struct RecordFields {
    // The member order is the field order of the answer, since ReadRecordFields fills the struct
    // by position. Reordering the members would swap the values, partly without a compile error.
    std::uint16_t reference;
    std::uint8_t slot;
    std::uint8_t index;
    std::uint32_t length;
};

// Needs at least four fields and does not check it: the callers pass a minimum of 4 or 5 to
// SplitC2Answer first. For example "2,0,1,4" gives reference 2, slot 0, index 1 and length 4.
RecordFields ReadRecordFields(const std::vector<_bstr_t>& fields)
{
    return {U16(fields[0]), U8(fields[1]), U8(fields[2]), U32(fields[3])};
}

} // namespace

// Runs on the reader thread. The slot number indexes both the stored texts and the events, so the
// two arrays must keep the order of Answer. A later answer of the same kind overwrites the earlier
// one.
void CQVMAdapter::StoreAndSignal(Answer slot, const _bstr_t& answer)
{
    {
        std::lock_guard guard(answersLock_);
        storedAnswers_[static_cast<std::size_t>(slot)] = answer;
    }
    // Set only after the text is stored, so a woken operation finds the new answer and not the
    // previous one. The lock is already released here, so the woken thread does not run straight
    // into it.
    answerEvents_[static_cast<std::size_t>(slot)]->Set();
}

namespace {

// The answers stored for a waiting operation, by their leading word. No word is the beginning of
// another, so the order does not decide between them.
struct StoredRow {
    // The GetPrm and SetPrm words have no row here because their slot depends on the parameter
    // path as well; DispatchByWord handles them after this table.
    std::u16string_view word;
    CQVMAdapter::Answer slot;
};
constexpr StoredRow StoredRows[] = {
    {CmdGetQVMVersion, CQVMAdapter::Answer::QvmVersion},
    {CmdSetClientRole, CQVMAdapter::Answer::SetClientRole},
    {CmdGetInterfaceList, CQVMAdapter::Answer::GetInterfaceList},
    {CmdSetInterface, CQVMAdapter::Answer::SetInterface},
    {CmdCheckBusPrms, CQVMAdapter::Answer::CheckBusPrms},
    {CmdAutoDetectBusPrms, CQVMAdapter::Answer::AutoDetectBusPrms},
    {CmdAbortAutoDetectBusPrms, CQVMAdapter::Answer::AbortAutoDetectBusPrms},
    {CmdShow, CQVMAdapter::Answer::Show},
    {CmdConnect, CQVMAdapter::Answer::Connect},
    {CmdDisconnect, CQVMAdapter::Answer::Disconnect},
    {CmdSetSlaveAddress, CQVMAdapter::Answer::SetSlaveAddress},
    {EventInterfaceListChanged, CQVMAdapter::Answer::InterfaceListChanged},
};

} // namespace

// `text` and `path` only choose the row; what is stored or parsed is `answer`, still with its "#".
// That lets HandleResponseUnknownCommandOrWrongFormat choose by the echoed command and yet deliver
// the driver's whole reply to the operation waiting on that command. Anything but Done means that
// nothing was stored or parsed, and the caller has to log it.
CQVMAdapter::Dispatched CQVMAdapter::DispatchByWord(const _bstr_t& text, const _bstr_t& path, const _bstr_t& answer)
{
    for (const StoredRow& row : StoredRows) {
        if (!Begins(text, row.word))
            continue;
        // The event is set before the connections are closed, so an operation waiting for the
        // disconnect is not held up by CloseAllConnections.
        StoreAndSignal(row.slot, answer);
        // The driver's connection to the head station is gone: so are the FDT connections over it.
        if (row.slot == Answer::Disconnect)
            if (IQvmJobHandler* factory = jobFactory_)
                factory->CloseAllConnections(true);
        return Dispatched::Done;
    }
    if (Begins(text, CmdGetPrm)) {
        // All GetPrm answers share one word, so the block at the start of the path decides. Three
        // blocks wake a waiting operation; scan results go to a parser instead, because they
        // become a response job.
        if (Begins(path, BlockBusPrm))
            StoreAndSignal(Answer::GetBusPrm, answer);
        else if (Begins(path, BlockChkBusPrm))
            StoreAndSignal(Answer::GetChkBusPrm, answer);
        else if (Begins(path, BlockDefBusPrm))
            StoreAndSignal(Answer::GetDefBusPrm, answer);
        else if (Begins(path, BlockScanResults))
            HandleGetPrmScanResultsResponse(answer);
        else
            return Dispatched::InvalidGetPrm;
        return Dispatched::Done;
    }
    if (Begins(text, CmdSetPrm)) {
        // Only these two blocks can be written, so a SetPrm answer for any other block, the
        // default parameters and scan results included, is reported as invalid.
        if (Begins(path, BlockBusPrm))
            StoreAndSignal(Answer::SetBusPrm, answer);
        else if (Begins(path, BlockChkBusPrm))
            StoreAndSignal(Answer::SetChkBusPrm, answer);
        else
            return Dispatched::InvalidSetPrm;
        return Dispatched::Done;
    }
    using Parser = void (CQVMAdapter::*)(const _bstr_t&);
    // These answers have no stored slot: each parser turns its answer into a job through the
    // factory. The first matching word wins, so a new word that begins another one must stand
    // after it.
    const std::pair<std::u16string_view, Parser> parsers[] = {
        {AnswerC2InitiateCref, &CQVMAdapter::HandleC2InitiateCrefResponse},
        {AnswerC2InitiatePlus, &CQVMAdapter::HandleC2InitiatePlusResponse},
        {AnswerC2InitiateMinus, &CQVMAdapter::HandleC2InitiateMinusResponse},
        {AnswerC2ReadReqPlus, &CQVMAdapter::HandleC2ReadPlusResponse},
        {AnswerC2ReadReqMinus, &CQVMAdapter::HandleC2ReadMinusResponse},
        {AnswerC2WriteReqPlus, &CQVMAdapter::HandleC2WritePlusResponse},
        {AnswerC2WriteReqMinus, &CQVMAdapter::HandleC2WriteMinusResponse},
        {CmdC2Abort, &CQVMAdapter::HandleC2AbortResponse},
        {CmdGetLiveList, &CQVMAdapter::HandleGetLiveListResponse},
        {CmdScanSlave, &CQVMAdapter::HandleScanSlaveResponse},
    };
    for (const auto& [word, parser] : parsers) {
        if (Begins(text, word)) {
            (this->*parser)(answer);
            return Dispatched::Done;
        }
    }
    return Dispatched::NoRow;
}

// Sorts one received line in stages: the leading "#" is required and removed, the known words are
// tried through DispatchByWord, and only what is left over is tested for malformed C2 answers, the
// status event and the driver's error replies.
void CQVMAdapter::HandleResponse(const _bstr_t& answer)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse");
    // A line without "#" is dropped after logging; it wakes no waiter, whose wait then goes on
    // until its limit.
    if (!Begins(answer, u"#")) {
        Log(LOG_LEVEL_ERROR, site, Placeholders(LogMissingHash, answer));
        return;
    }
    // Removes just the leading "#", which the test above has shown to be there; a further "#"
    // inside the values stays.
    const _bstr_t stripped = CStringUtilities::ReplaceFirst(answer, "#", "");
    // The driver's singular spelling counts as the check's answer as well.
    if (Begins(stripped, u"CheckBusPrm")) {
        StoreAndSignal(Answer::CheckBusPrms, answer);
        return;
    }
    // In a regular answer the path is the second field, whereas in an echoed command it follows
    // the first blank. That is why each caller works out the path itself.
    switch (DispatchByWord(stripped, SecondField(stripped), answer)) {
    case Dispatched::Done:
        return;
    case Dispatched::InvalidGetPrm:
        Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidGetPrm, stripped));
        return;
    case Dispatched::InvalidSetPrm:
        Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidSetPrm, stripped));
        return;
    case Dispatched::NoRow:
        break;
    }
    // These shorter command words may also begin the words of valid C2 answers. They must be
    // tested only after DispatchByWord has found no row, or good answers would be logged as
    // invalid.
    if (Begins(stripped, CmdC2Initiate))
        Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidC2Initiate, stripped));
    else if (Begins(stripped, CmdC2ReadReq))
        Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidC2ReadReq, stripped));
    else if (Begins(stripped, CmdC2WriteReq))
        Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidC2WriteReq, stripped));
    else if (Begins(stripped, EventInterfaceStatusChanged))
        HandleInterfaceStatusChanged(stripped, answer);
    else if (Begins(stripped, ReplyUnknownCommand))
        HandleResponseUnknownCommandOrWrongFormat(Text(ReplyUnknownCommand), stripped, answer);
    else if (Begins(stripped, ReplyWrongFormat))
        HandleResponseUnknownCommandOrWrongFormat(Text(ReplyWrongFormat), stripped, answer);
    else if (Begins(stripped, u"Wrongformat"))
        // Our driver spells its reply so; the command's waiter wakes as for the other spelling.
        HandleResponseUnknownCommandOrWrongFormat("Wrongformat", stripped, answer);
    else
        Log(LOG_LEVEL_ERROR, site, LogNotSupported, stripped);
}

void CQVMAdapter::HandleInterfaceStatusChanged(const _bstr_t& stripped, const _bstr_t& answer)
{
    Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse"), LogErrorMessageReceived, answer);
    // The helpers below edit their argument in place, so they work on a copy and the caller's text
    // stays whole.
    _bstr_t status = stripped;
    StripCommandWord(status, Text(EventInterfaceStatusChanged));
    if (IsErrorResponse(status, Text(EventInterfaceStatusChanged))) {
        // SignalPipeError does not report this state, so the driver's own text goes to the owner
        // here. A status event that is no error leaves the state as it was.
        pipeErrorState_ = PipeErrorInterfaceStatus;
        if (owner_ != nullptr)
            owner_->SignalError(status);
    }
    // Only a connection the driver had already reported as ended takes the DTM offline.
    if (answerEvents_[static_cast<std::size_t>(Answer::Disconnect)]->IsSignaled())
        HandleSignalledDisconnect();
}

void CQVMAdapter::HandleSignalledDisconnect()
{
    // The atomic pointer is read once into a local, so the null test and the call use the same
    // factory even if SetCallbacks changes it in between.
    if (IQvmJobHandler* factory = jobFactory_)
        factory->CloseAllConnections(true);
    const _bstr_t text = GetLanguageText(KeyInterfaceStatusChanged);
    Log(LOG_LEVEL_INFO, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse"), text);
    if (owner_ != nullptr)
        owner_->SignalError(text);
    if (IDTMStatus* status = dtmStatus_) {
        // The three tests are deliberately not an else chain: each reads the state again, so a DTM
        // in GoingOnline passes through Online and GoingOffline down to CommunicationSet in one
        // call, and one already Online enters at the second step. In any other state no step
        // applies, but the owner is still told that the DTM is offline.
        if (status->GetState() == DtmState::GoingOnline)
            status->SetState(DtmState::Online, false, _bstr_t());
        if (status->GetState() == DtmState::Online)
            status->SetState(DtmState::GoingOffline, false, _bstr_t());
        if (status->GetState() == DtmState::GoingOffline)
            status->SetState(DtmState::CommunicationSet, false, _bstr_t());
        if (owner_ != nullptr)
            owner_->SignalOnlineStateChanged(false);
    }
}

void CQVMAdapter::HandleResponseUnknownCommandOrWrongFormat(const _bstr_t& word, const _bstr_t& stripped,
                                                            const _bstr_t& answer)
{
    // UnknownCommand: 'Show "QVM config"' gives Show "QVM config".
    _bstr_t echoed = CStringUtilities::ReplaceFirst(stripped, word, "");
    // After the word is removed the example reads : 'Show "QVM config"'. Dropping the colon, the
    // leading blank and then the two single quotes, one per call, leaves the command as it was
    // sent.
    echoed = CStringUtilities::ReplaceFirst(echoed, ":", "");
    echoed = CStringUtilities::TrimLeft(echoed);
    echoed = CStringUtilities::ReplaceFirst(echoed, "'", "");
    echoed = CStringUtilities::ReplaceFirst(echoed, "'", "");
    // The parameter path of an echoed GetPrm or SetPrm stands after its blank.
    const std::u16string_view view = echoed.view();
    // For Show "QVM config" the first blank is at position 4, so the path is "QVM config" with its
    // quotes; only the GetPrm and SetPrm rows look at it. A command without a blank gets an empty
    // path.
    const std::size_t blank = view.find(u' ');
    const _bstr_t path = blank == std::u16string_view::npos ? _bstr_t() : _bstr_t(view.substr(blank + 1));
    const Dispatched dispatched = DispatchByWord(echoed, path, answer);
    if (dispatched != Dispatched::Done)
        Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponseUnknownCommandOrWrongFormat"),
            dispatched == Dispatched::InvalidGetPrm ? LogUnhandledGetPrm : LogUnhandled, answer);
}

// On true, fields[0] to fields[minimum - 1] exist, and the parsers index them without a further
// check. Extra fields are accepted. Both outputs are filled on false as well.
bool CQVMAdapter::SplitC2Answer(const _bstr_t& answer, std::u16string_view word, std::size_t minimum, _bstr_t& values,
                                std::vector<_bstr_t>& fields)
{
    values = answer;
    StripCommandWord(values, Text(word));
    fields = Fields(values);
    if (fields.size() < minimum) {
        Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse"), Placeholders(LogTooFewValues, Text(word), values));
        return false;
    }
    return true;
}

// Needs at least one field. For "12,1,2,3" removing the reference leaves ",1,2,3", and removing
// the first comma leaves "1,2,3" for the log.
void CQVMAdapter::LogNotOkDetails(std::u16string_view word, const _bstr_t& values, const std::vector<_bstr_t>& fields)
{
    // The error fields after the connection reference.
    LogResponseNotOk(Text(word), CStringUtilities::ReplaceFirst(CStringUtilities::ReplaceFirst(values, fields[0], ""), ",", ""));
}

// Every parser runs in the guard: an answer whose numbers do not convert creates no job.
#define QVM_PARSER_GUARD(method, ...) (void)GuardKeeping(QVM_ADAPTER_SITE(method), [&] __VA_ARGS__)

void CQVMAdapter::HandleC2InitiatePlusResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2InitiatePlusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (SplitC2Answer(answer, AnswerC2InitiatePlus, 1, values, fields))
            if (IQvmJobHandler* factory = jobFactory_)
                factory->CreateJobC2InitiatePlus(U16(fields[0]));
    });
}

void CQVMAdapter::HandleC2InitiateMinusResponse(const _bstr_t& answer)
{
    ParseMinusAnswer(answer, AnswerC2InitiateMinus, &IQvmJobHandler::CreateJobC2InitiateMinus);
}

// Needs five fields: the four of the record and the data, which goes to the job as text without
// conversion.
void CQVMAdapter::HandleC2ReadPlusResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2ReadPlusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, AnswerC2ReadReqPlus, 5, values, fields))
            return;
        const RecordFields record = ReadRecordFields(fields);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2ReadReqPlus(record.reference, record.slot, record.index, record.length, fields[4]);
    });
}

void CQVMAdapter::HandleC2ReadMinusResponse(const _bstr_t& answer)
{
    ParseMinusAnswer(answer, AnswerC2ReadReqMinus, &IQvmJobHandler::CreateJobC2ReadReqMinus);
}

// Needs one field less than the read answer, since a confirmed write carries no data back.
void CQVMAdapter::HandleC2WritePlusResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2WritePlusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, AnswerC2WriteReqPlus, 4, values, fields))
            return;
        const RecordFields record = ReadRecordFields(fields);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2WriteReqPlus(record.reference, record.slot, record.index, record.length);
    });
}

void CQVMAdapter::HandleC2WriteMinusResponse(const _bstr_t& answer)
{
    ParseMinusAnswer(answer, AnswerC2WriteReqMinus, &IQvmJobHandler::CreateJobC2WriteReqMinus);
}

// Shared by the initiate, read and write refusals; `create` is the factory method for the matching
// job, which receives the reference alone. The details are logged before the reference is
// converted, so they are on record even when the conversion fails and no job is created.
void CQVMAdapter::ParseMinusAnswer(const _bstr_t& answer, std::u16string_view word,
                                   void (IQvmJobHandler::*create)(std::uint16_t))
{
    // A refusal: the connection reference and three error values, which go to the log.
    QVM_PARSER_GUARD("CQVMAdapter::HandleResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, word, 4, values, fields))
            return;
        LogNotOkDetails(word, values, fields);
        const std::uint16_t reference = U16(fields[0]);
        if (IQvmJobHandler* factory = jobFactory_)
            (factory->*create)(reference);
    });
}

// For a refusal such as "#C2Abort- 5,0,0" the first field is "- 5"; without removing the minus and
// the blank it would not read as reference 5. Both forms then create the same job.
void CQVMAdapter::HandleC2AbortResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2AbortResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, CmdC2Abort, 3, values, fields))
            return;
        // Our driver refuses the abort of a connection it does not hold with "#C2Abort- <cref>,0,0":
        // that connection is gone all the same, so the answer counts like the others.
        if (Begins(fields[0], u"-"))
            fields[0] = CStringUtilities::TrimLeft(CStringUtilities::ReplaceFirst(fields[0], "-", ""));
        const std::uint16_t reference = U16(fields[0]);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2AbortResponse(reference);
    });
}

// Creates a job for failures too, so that the initiate learns of them: only an answer whose
// numbers do not convert, or a missing factory, leaves it without one. `ok` and both references
// start as failed and unset, and are replaced only by what the answer really supplies.
void CQVMAdapter::HandleC2InitiateCrefResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2InitiateCrefResponse", {
        bool ok = false;
        std::uint16_t userReference = NoReference;
        std::uint16_t connectionReference = NoReference;
        _bstr_t values = answer;
        StripCommandWord(values, Text(AnswerC2InitiateCref));
        if (IsOkResponse(values, Text(AnswerC2InitiateCref))) {
            // The first field is read as the user reference, so this relies on IsOkResponse having
            // taken the OK text out of `values`. "7,3" then gives user reference 7 and connection
            // reference 3.
            const std::vector<_bstr_t> fields = Fields(values);
            if (fields.size() >= 2) {
                userReference = U16(fields[0]);
                connectionReference = U16(fields[1]);
                ok = true;
            } else {
                // Too few values still lead to a job, with `ok` false and both references left at
                // NoReference.
                Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse"),
                    Placeholders(LogTooFewValues, Text(AnswerC2InitiateCref), values));
            }
        } else {
            // A refusal carries the user reference as its last field, so an answer ending in ",7"
            // gives 7. The connection reference stays NoReference because no connection came
            // about.
            userReference = U16(CStringUtilities::AfterLast(values, Text(FieldSeparator)));
        }
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2InitiateCref(ok, userReference, connectionReference);
    });
}
