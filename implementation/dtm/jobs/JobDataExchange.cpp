/*
 * Carries one read or write request from its XML to the posted response. Initialize fixes the job
 * type, slot, index and any write data; Execute checks that the connection is still listed before
 * the base class runs the job, and DoExecute passes it to the collector. The outcome methods use
 * the stored job type to choose the kind of response, and all of them finish in Answer. Failures
 * while building a response are caught, so that an answer is still posted, if need be an empty
 * one.
 */
#include "implementation/dtm/jobs/JobDataExchange.h"

#include "implementation/dtm/jobs/FdtJobTexts.h"
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/communication/IConnection.h"
#include "implementation/dtmbaselibrary/communication/IConnectionList.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"

namespace {

void TraceExchange(const char* method, const _bstr_t& message)
{
    fdt_jobs::Trace(LOG_KIND_COMMUNICATION, LOG_LEVEL_TRACE, FdtJobTexts::DataExchangeComponent,
                    FdtJobTexts::DataExchangeFile, method, message);
}

} // namespace

CJobDataExchange::CJobDataExchange(IJobEnvironment* environment, CQVMAdapter* adapter, IJobCollector* collector,
                                   std::int32_t remainingTicks)
    : CConnectionJob(environment, adapter, collector, remainingTicks)
{
    TraceExchange("CJobDataExchange::CJobDataExchange", _bstr_t(FdtJobTexts::DataExchangeCreated));
}

CJobDataExchange::~CJobDataExchange()
{
    TraceExchange("CJobDataExchange::~CJobDataExchange", _bstr_t(FdtJobTexts::DataExchangeDeleted));
}

std::uint32_t CJobDataExchange::GetReadLength() const
{
    return FdtJobTexts::ReadLength;
}

void CJobDataExchange::Initialize(const _bstr_t& invokeId, const _bstr_t& request)
{
    TraceExchange("CJobDataExchange::Initialize", _bstr_t(FdtJobTexts::InitializeBegin));
    CDPV1XMLExtractor extractor;
    extractor.LoadXML(request);
    // Lower-cased before the base class receives it, so upper and lower case in the request make
    // no difference to later lookups.
    InitializeBase(invokeId, CStringUtilities::ToLower(extractor.GetCommunicationReference()));
    // The write query is tested first, and only a write has its data read. A request matching
    // neither query keeps JobTypeUnknown: its success is answered with an empty response and its
    // failure with a ReadResponse.
    if (extractor.Contains(_bstr_t(FdtJobTexts::WriteRequestQuery))) {
        jobType_ = JobTypeWrite;
        data_ = extractor.GetByteArray();
    } else {
        jobType_ = extractor.Contains(_bstr_t(FdtJobTexts::ReadRequestQuery)) ? JobTypeRead : JobTypeUnknown;
    }
    index_ = extractor.GetIndex();
    slot_ = extractor.GetSlot();
    TraceExchange("CJobDataExchange::Initialize", _bstr_t(FdtJobTexts::InitializeEnd));
}

void CJobDataExchange::Execute()
{
    TraceExchange("CJobDataExchange::Execute", _bstr_t(FdtJobTexts::ExchangeExecuteBegin));
    // Starts as true so that only a completed lookup that finds nothing leads to the failure
    // answer.
    bool connected = true;
    GuardLogging(GetEnvironment()->GetTag(), DTM_CALL_SITE_IN("CJobDataExchange::Execute", FdtJobTexts::DataExchangeFile),
                 [&] {
                     // The lookup is only a test for presence; the pointer is dropped when the
                     // lambda ends and is not passed on.
                     auto connection = RefPtr<IConnection>::attach(
                         GetEnvironment()->GetConnectionList()->Find(GetCommunicationReference()));
                     connected = static_cast<bool>(connection);
                 });
    if (!connected) {
        TraceExchange("CJobDataExchange::Execute", _bstr_t(FdtJobTexts::NoConnection));
        // Answers at once and returns, so a job without a connection never reaches the base
        // class's Execute or the collector.
        ExecutionNotSuccessful();
        return;
    }
    CJobTransactionBase::Execute();
    TraceExchange("CJobDataExchange::Execute", _bstr_t(FdtJobTexts::ExchangeExecuteEnd));
}

// The connection argument is not needed, since the job offers its reference, slot, index and data
// through its getters.
void CJobDataExchange::DoExecute(IConnection*)
{
    TraceExchange("CJobDataExchange::DoExecute", _bstr_t(FdtJobTexts::DoExecuteBegin));
    // The worker queue's reference keeps the job while the collector may already have answered it.
    if (HandToCollector()) {
        TraceExchange("CJobDataExchange::DoExecute", _bstr_t(FdtJobTexts::AddRefForCollector));
        TraceExchange("CJobDataExchange::DoExecute", _bstr_t(FdtJobTexts::PutIntoCollector));
    }
}

_bstr_t CJobDataExchange::BuildErrorResponse(std::uint32_t errorCode)
{
    try {
        CDPV1XMLBuilder builder;
        const _bstr_t code = fdt_jobs::ErrorCodeText(errorCode);
        // Only a write gets a WriteResponse. Other types, JobTypeUnknown included, share the
        // ReadResponse with an empty data block.
        if (jobType_ == JobTypeWrite)
            return builder.WriteResponse(slot_, index_, GetCommunicationReference(), code);
        return builder.ReadResponse(slot_, index_, CBinaryData(), GetCommunicationReference(), code);
    } catch (...) {
        return _bstr_t();
    }
}

void CJobDataExchange::Answer(const _bstr_t& response)
{
    // Posting comes before giving back the reference, which may be the last one; no member may be
    // touched after that.
    PostTransactionResult(response);
    GiveBackCollectorReference();
}

// The outcome for an answer that carries data. Only a read turns it into a document; a write that
// ends here is answered with an empty response.
void CJobDataExchange::ExecutionSuccessful(_bstr_t& data)
{
    const char* const method = "CJobDataExchange::ExecutionSuccessful";
    TraceExchange(method, _bstr_t(FdtJobTexts::SuccessWithDataBegin));
    _bstr_t response;
    if (jobType_ == JobTypeRead) {
        try {
            // The data arrives as hex text, and its prefix has to go before the conversion to
            // bytes. As the parameter is a reference, the caller's string loses the prefix too.
            data = CStringUtilities::ReplaceFirst(data, _bstr_t(FdtJobTexts::HexPrefix), _bstr_t());
            const std::vector<BYTE> bytes = CConversions::to_byte_array(data, false);
            CBinaryData binary;
            binary.Assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            response = CDPV1XMLBuilder().ReadResponse(slot_, index_, binary, GetCommunicationReference(), _bstr_t());
        } catch (...) {
            // Text that cannot be converted ends up here as well, so a read whose data is unusable
            // is reported as refused although the driver answered.
            response = BuildErrorResponse(FdtJobTexts::ErrorRefused);
        }
    }
    TraceExchange(method, response);
    Answer(response);
}

// The outcome without data, and the mirror image of the other overload: a write gets its
// WriteResponse with an empty error code, while a read that ends here is answered with an empty
// response.
void CJobDataExchange::ExecutionSuccessful()
{
    const char* const method = "CJobDataExchange::ExecutionSuccessful";
    TraceExchange(method, _bstr_t(FdtJobTexts::SuccessBegin));
    _bstr_t response;
    if (jobType_ == JobTypeWrite) {
        try {
            response = CDPV1XMLBuilder().WriteResponse(slot_, index_, GetCommunicationReference(), _bstr_t());
        } catch (...) {
            // The second attempt uses the failure code and cannot throw, because
            // BuildErrorResponse catches its own errors and returns an empty text.
            response = BuildErrorResponse(FdtJobTexts::ErrorRefused);
        }
    }
    TraceExchange(method, response);
    Answer(response);
}

void CJobDataExchange::ExecutionNotSuccessful()
{
    const char* const method = "CJobDataExchange::ExecutionNotSuccessful";
    TraceExchange(method, _bstr_t(FdtJobTexts::NotSuccessfulBegin));
    // Built before Answer runs, since slot, index and reference are members and the job may be
    // gone afterwards.
    const _bstr_t response = BuildErrorResponse(FdtJobTexts::ErrorRefused);
    TraceExchange(method, response);
    Answer(response);
}

void CJobDataExchange::TerminateDueToTimeout()
{
    const char* const method = "CJobDataExchange::TerminateDueToTimeout";
    // The timeout code is the only difference from a refusal in the response; the job type still
    // decides between read and write.
    const _bstr_t response = BuildErrorResponse(FdtJobTexts::ErrorTimedOut);
    TraceExchange(method, _bstr_t(FdtJobTexts::DataExchangeTimedOut));
    TraceExchange(method, response);
    Answer(response);
}
