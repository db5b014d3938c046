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

_bstr_t Text(std::u16string_view text)
{
    return _bstr_t(text);
}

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
    const std::vector<_bstr_t> fields = Fields(text);
    return fields.size() >= 2 ? fields[1] : _bstr_t();
}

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

} // namespace

void CQVMAdapter::StoreAndSignal(Answer slot, const _bstr_t& answer)
{
    {
        std::lock_guard guard(answersLock_);
        storedAnswers_[static_cast<std::size_t>(slot)] = answer;
    }
    answerEvents_[static_cast<std::size_t>(slot)]->Set();
}

void CQVMAdapter::HandleResponse(const _bstr_t& answer)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse");
    if (!Begins(answer, u"#")) {
        Log(LOG_LEVEL_ERROR, site, Placeholders(LogMissingHash, answer));
        return;
    }
    const _bstr_t stripped = CStringUtilities::ReplaceFirst(answer, "#", "");
    IQvmJobHandler* factory = jobFactory_;

    if (Begins(stripped, CmdGetQVMVersion)) {
        StoreAndSignal(Answer::QvmVersion, answer);
    } else if (Begins(stripped, CmdSetClientRole)) {
        StoreAndSignal(Answer::SetClientRole, answer);
    } else if (Begins(stripped, CmdGetInterfaceList)) {
        StoreAndSignal(Answer::GetInterfaceList, answer);
    } else if (Begins(stripped, CmdSetInterface)) {
        StoreAndSignal(Answer::SetInterface, answer);
    } else if (Begins(stripped, CmdGetPrm)) {
        const _bstr_t path = SecondField(stripped);
        if (Begins(path, BlockBusPrm))
            StoreAndSignal(Answer::GetBusPrm, answer);
        else if (Begins(path, BlockChkBusPrm))
            StoreAndSignal(Answer::GetChkBusPrm, answer);
        else if (Begins(path, BlockDefBusPrm))
            StoreAndSignal(Answer::GetDefBusPrm, answer);
        else if (Begins(path, BlockScanResults))
            HandleGetPrmScanResultsResponse(answer);
        else
            Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidGetPrm, stripped));
    } else if (Begins(stripped, CmdSetPrm)) {
        const _bstr_t path = SecondField(stripped);
        if (Begins(path, BlockBusPrm))
            StoreAndSignal(Answer::SetBusPrm, answer);
        else if (Begins(path, BlockChkBusPrm))
            StoreAndSignal(Answer::SetChkBusPrm, answer);
        else
            Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidSetPrm, stripped));
    } else if (Begins(stripped, CmdCheckBusPrms) || Begins(stripped, u"CheckBusPrm")) {
        StoreAndSignal(Answer::CheckBusPrms, answer);
    } else if (Begins(stripped, CmdAutoDetectBusPrms)) {
        StoreAndSignal(Answer::AutoDetectBusPrms, answer);
    } else if (Begins(stripped, CmdAbortAutoDetectBusPrms)) {
        StoreAndSignal(Answer::AbortAutoDetectBusPrms, answer);
    } else if (Begins(stripped, CmdShow)) {
        StoreAndSignal(Answer::Show, answer);
    } else if (Begins(stripped, CmdConnect)) {
        StoreAndSignal(Answer::Connect, answer);
    } else if (Begins(stripped, CmdDisconnect)) {
        StoreAndSignal(Answer::Disconnect, answer);
        if (factory != nullptr)
            factory->CloseAllConnections(true);
    } else if (Begins(stripped, CmdC2Initiate)) {
        if (Begins(stripped, AnswerC2InitiateCref))
            HandleC2InitiateCrefResponse(answer);
        else if (Begins(stripped, AnswerC2InitiatePlus))
            HandleC2InitiatePlusResponse(answer);
        else if (Begins(stripped, AnswerC2InitiateMinus))
            HandleC2InitiateMinusResponse(answer);
        else
            Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidC2Initiate, stripped));
    } else if (Begins(stripped, CmdC2ReadReq)) {
        if (Begins(stripped, AnswerC2ReadReqPlus))
            HandleC2ReadPlusResponse(answer);
        else if (Begins(stripped, AnswerC2ReadReqMinus))
            HandleC2ReadMinusResponse(answer);
        else
            Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidC2ReadReq, stripped));
    } else if (Begins(stripped, CmdC2WriteReq)) {
        if (Begins(stripped, AnswerC2WriteReqPlus))
            HandleC2WritePlusResponse(answer);
        else if (Begins(stripped, AnswerC2WriteReqMinus))
            HandleC2WriteMinusResponse(answer);
        else
            Log(LOG_LEVEL_ERROR, site, Placeholders(LogInvalidC2WriteReq, stripped));
    } else if (Begins(stripped, CmdC2Abort)) {
        HandleC2AbortResponse(answer);
    } else if (Begins(stripped, CmdGetLiveList)) {
        HandleGetLiveListResponse(answer);
    } else if (Begins(stripped, CmdScanSlave)) {
        HandleScanSlaveResponse(answer);
    } else if (Begins(stripped, CmdSetSlaveAddress)) {
        StoreAndSignal(Answer::SetSlaveAddress, answer);
    } else if (Begins(stripped, EventInterfaceListChanged)) {
        StoreAndSignal(Answer::InterfaceListChanged, answer);
    } else if (Begins(stripped, EventInterfaceStatusChanged)) {
        HandleInterfaceStatusChanged(stripped, answer);
    } else if (Begins(stripped, ReplyUnknownCommand)) {
        HandleResponseUnknownCommandOrWrongFormat(Text(ReplyUnknownCommand), stripped, answer);
    } else if (Begins(stripped, ReplyWrongFormat)) {
        HandleResponseUnknownCommandOrWrongFormat(Text(ReplyWrongFormat), stripped, answer);
    } else if (Begins(stripped, u"Wrongformat")) {
        // Our driver spells its reply so; its waiter wakes as for the other spelling.
        HandleResponseUnknownCommandOrWrongFormat("Wrongformat", stripped, answer);
    } else {
        Log(LOG_LEVEL_ERROR, site, LogNotSupported, stripped);
    }
}

void CQVMAdapter::HandleInterfaceStatusChanged(const _bstr_t& stripped, const _bstr_t& answer)
{
    Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse"), LogErrorMessageReceived, answer);
    _bstr_t status = stripped;
    StripCommandWord(status, Text(EventInterfaceStatusChanged));
    if (IsErrorResponse(status, Text(EventInterfaceStatusChanged))) {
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
    if (IQvmJobHandler* factory = jobFactory_)
        factory->CloseAllConnections(true);
    const _bstr_t text = GetLanguageText(KeyInterfaceStatusChanged);
    Log(LOG_LEVEL_INFO, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse"), text);
    if (owner_ != nullptr)
        owner_->SignalError(text);
    if (IDTMStatus* status = dtmStatus_) {
        if (status->GetState() == DTM_STATE_GOING_ONLINE)
            status->SetState(DTM_STATE_ONLINE, false, _bstr_t());
        if (status->GetState() == DTM_STATE_ONLINE)
            status->SetState(DTM_STATE_GOING_OFFLINE, false, _bstr_t());
        if (status->GetState() == DTM_STATE_GOING_OFFLINE)
            status->SetState(DTM_STATE_COMMUNICATION_SET, false, _bstr_t());
        if (owner_ != nullptr)
            owner_->SignalOnlineStateChanged(false);
    }
}

void CQVMAdapter::HandleResponseUnknownCommandOrWrongFormat(const _bstr_t& word, const _bstr_t& stripped,
                                                            const _bstr_t& answer)
{
    const CallSite site = QVM_ADAPTER_SITE("CQVMAdapter::HandleResponseUnknownCommandOrWrongFormat");
    // UnknownCommand: 'Show "QVM config"' gives Show "QVM config".
    _bstr_t echoed = CStringUtilities::ReplaceFirst(stripped, word, "");
    echoed = CStringUtilities::ReplaceFirst(echoed, ":", "");
    echoed = CStringUtilities::TrimLeft(echoed);
    echoed = CStringUtilities::ReplaceFirst(echoed, "'", "");
    echoed = CStringUtilities::ReplaceFirst(echoed, "'", "");
    IQvmJobHandler* factory = jobFactory_;

    if (Begins(echoed, CmdGetQVMVersion)) {
        StoreAndSignal(Answer::QvmVersion, answer);
    } else if (Begins(echoed, CmdSetClientRole)) {
        StoreAndSignal(Answer::SetClientRole, answer);
    } else if (Begins(echoed, CmdGetInterfaceList)) {
        StoreAndSignal(Answer::GetInterfaceList, answer);
    } else if (Begins(echoed, CmdSetInterface)) {
        StoreAndSignal(Answer::SetInterface, answer);
    } else if (Begins(echoed, CmdGetPrm)) {
        // The echoed command has its path after the blank: "GetPrm BusPrm.X".
        const _bstr_t path = CStringUtilities::TrimLeft(CStringUtilities::ReplaceFirst(echoed, Text(CmdGetPrm), ""));
        if (Begins(path, BlockBusPrm))
            StoreAndSignal(Answer::GetBusPrm, answer);
        else if (Begins(path, BlockChkBusPrm))
            StoreAndSignal(Answer::GetChkBusPrm, answer);
        else if (Begins(path, BlockDefBusPrm))
            StoreAndSignal(Answer::GetDefBusPrm, answer);
        else if (Begins(path, BlockScanResults))
            HandleGetPrmScanResultsResponse(answer);
        else
            Log(LOG_LEVEL_ERROR, site, LogUnhandledGetPrm, answer);
    } else if (Begins(echoed, CmdSetPrm)) {
        const _bstr_t path = CStringUtilities::TrimLeft(CStringUtilities::ReplaceFirst(echoed, Text(CmdSetPrm), ""));
        if (Begins(path, BlockBusPrm))
            StoreAndSignal(Answer::SetBusPrm, answer);
        else if (Begins(path, BlockChkBusPrm))
            StoreAndSignal(Answer::SetChkBusPrm, answer);
        else
            Log(LOG_LEVEL_ERROR, site, LogUnhandled, answer);
    } else if (Begins(echoed, CmdCheckBusPrms)) {
        StoreAndSignal(Answer::CheckBusPrms, answer);
    } else if (Begins(echoed, CmdAutoDetectBusPrms)) {
        StoreAndSignal(Answer::AutoDetectBusPrms, answer);
    } else if (Begins(echoed, CmdAbortAutoDetectBusPrms)) {
        StoreAndSignal(Answer::AbortAutoDetectBusPrms, answer);
    } else if (Begins(echoed, CmdShow)) {
        StoreAndSignal(Answer::Show, answer);
    } else if (Begins(echoed, CmdConnect)) {
        StoreAndSignal(Answer::Connect, answer);
    } else if (Begins(echoed, CmdDisconnect)) {
        StoreAndSignal(Answer::Disconnect, answer);
        if (factory != nullptr)
            factory->CloseAllConnections(true);
    } else if (Begins(echoed, AnswerC2InitiateCref)) {
        HandleC2InitiateCrefResponse(answer);
    } else if (Begins(echoed, AnswerC2InitiatePlus)) {
        HandleC2InitiatePlusResponse(answer);
    } else if (Begins(echoed, AnswerC2InitiateMinus)) {
        HandleC2InitiateMinusResponse(answer);
    } else if (Begins(echoed, AnswerC2ReadReqPlus)) {
        HandleC2ReadPlusResponse(answer);
    } else if (Begins(echoed, AnswerC2ReadReqMinus)) {
        HandleC2ReadMinusResponse(answer);
    } else if (Begins(echoed, AnswerC2WriteReqPlus)) {
        HandleC2WritePlusResponse(answer);
    } else if (Begins(echoed, AnswerC2WriteReqMinus)) {
        HandleC2WriteMinusResponse(answer);
    } else if (Begins(echoed, CmdC2Abort)) {
        HandleC2AbortResponse(answer);
    } else if (Begins(echoed, CmdGetLiveList)) {
        HandleGetLiveListResponse(answer);
    } else if (Begins(echoed, CmdScanSlave)) {
        HandleScanSlaveResponse(answer);
    } else if (Begins(echoed, CmdSetSlaveAddress)) {
        StoreAndSignal(Answer::SetSlaveAddress, answer);
    } else if (Begins(echoed, EventInterfaceListChanged)) {
        StoreAndSignal(Answer::InterfaceListChanged, answer);
    } else {
        Log(LOG_LEVEL_ERROR, site, LogUnhandled, answer);
    }
}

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
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2InitiateMinusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, AnswerC2InitiateMinus, 4, values, fields))
            return;
        LogNotOkDetails(AnswerC2InitiateMinus, values, fields);
        const std::uint16_t reference = U16(fields[0]);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2InitiateMinus(reference);
    });
}

void CQVMAdapter::HandleC2ReadPlusResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2ReadPlusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, AnswerC2ReadReqPlus, 5, values, fields))
            return;
        const std::uint16_t reference = U16(fields[0]);
        const std::uint8_t slot = U8(fields[1]);
        const std::uint8_t index = U8(fields[2]);
        const std::uint32_t length = U32(fields[3]);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2ReadReqPlus(reference, slot, index, length, fields[4]);
    });
}

void CQVMAdapter::HandleC2ReadMinusResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2ReadMinusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, AnswerC2ReadReqMinus, 4, values, fields))
            return;
        LogNotOkDetails(AnswerC2ReadReqMinus, values, fields);
        const std::uint16_t reference = U16(fields[0]);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2ReadReqMinus(reference);
    });
}

void CQVMAdapter::HandleC2WritePlusResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2WritePlusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, AnswerC2WriteReqPlus, 4, values, fields))
            return;
        const std::uint16_t reference = U16(fields[0]);
        const std::uint8_t slot = U8(fields[1]);
        const std::uint8_t index = U8(fields[2]);
        const std::uint32_t length = U32(fields[3]);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2WriteReqPlus(reference, slot, index, length);
    });
}

void CQVMAdapter::HandleC2WriteMinusResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2WriteMinusResponse", {
        _bstr_t values;
        std::vector<_bstr_t> fields;
        if (!SplitC2Answer(answer, AnswerC2WriteReqMinus, 4, values, fields))
            return;
        LogNotOkDetails(AnswerC2WriteReqMinus, values, fields);
        const std::uint16_t reference = U16(fields[0]);
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2WriteReqMinus(reference);
    });
}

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

void CQVMAdapter::HandleC2InitiateCrefResponse(const _bstr_t& answer)
{
    QVM_PARSER_GUARD("CQVMAdapter::HandleC2InitiateCrefResponse", {
        bool ok = false;
        std::uint16_t userReference = NoReference;
        std::uint16_t connectionReference = NoReference;
        _bstr_t values = answer;
        StripCommandWord(values, Text(AnswerC2InitiateCref));
        if (IsOkResponse(values, Text(AnswerC2InitiateCref))) {
            const std::vector<_bstr_t> fields = Fields(values);
            if (fields.size() >= 2) {
                userReference = U16(fields[0]);
                connectionReference = U16(fields[1]);
                ok = true;
            } else {
                Log(LOG_LEVEL_ERROR, QVM_ADAPTER_SITE("CQVMAdapter::HandleResponse"),
                    Placeholders(LogTooFewValues, Text(AnswerC2InitiateCref), values));
            }
        } else {
            userReference = U16(CStringUtilities::AfterLast(values, Text(FieldSeparator)));
        }
        if (IQvmJobHandler* factory = jobFactory_)
            factory->CreateJobC2InitiateCref(ok, userReference, connectionReference);
    });
}
