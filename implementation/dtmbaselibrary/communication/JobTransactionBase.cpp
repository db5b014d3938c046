/*
 * Checks a transaction request, runs it on its connection and hands the answer to the caller's
 * event interface. InitializeBase has to succeed first, because Execute and Complete work from the
 * ids it stores. Execute gives ExecuteOnConnection two callbacks: DoExecute for the work and
 * PostTransactionResult for a failure text, so a failure takes the same way back as an ordinary
 * answer. PostTransactionResult queues the job, and Complete delivers the stored response.
 */
#include "implementation/dtmbaselibrary/communication/JobTransactionBase.h"

#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/communication/JobBaseSupport.h"
#include "implementation/dtmbaselibrary/communication/JobTexts.h"
#include "platform/fdt/IFdtCommunication.h"

void JobBaseSupport::CheckRequest(IJobEnvironment* environment, const _bstr_t& invokeId,
                                  const _bstr_t& communicationReference, const char* method, const char* file)
{
    if (invokeId.length() == 0 || communicationReference.length() == 0)
        throw CBaseException(DTM_LOCATION_IN(method, file), FrameworkError::InvalidFunctionArgument, _bstr_t());
    if (!environment->GetConnectionList()->Contains(communicationReference)) {
        throw CBaseException(DTM_LOCATION_IN(method, file), FrameworkError::InvalidCommunicationReference,
                             _bstr_t());
    }
}

void CJobTransactionBase::InitializeBase(const _bstr_t& invokeId, const _bstr_t& communicationReference)
{
    JobBaseSupport::CheckRequest(GetEnvironment(), invokeId, communicationReference,
                                 "CJobTransactionBase::InitializeBase", JobTexts::TransactionFile);
    // Stored after the checks, so a request that throws leaves the earlier ids and initialized_ as
    // they were.
    invokeId_ = invokeId;
    communicationReference_ = communicationReference;
    initialized_ = true;
}

void CJobTransactionBase::Execute()
{
    JobBaseSupport::ExecuteOnConnection(
        GetEnvironment(), communicationReference_, "CJobTransactionBase::Execute", JobTexts::TransactionFile,
        [&](IConnection* connection) { DoExecute(connection); },
        [&](const _bstr_t& failure) { PostTransactionResult(failure); });
}

void CJobTransactionBase::PostTransactionResult(const _bstr_t& response)
{
    // Complete reads response_, so it has to be set before the job is queued.
    response_ = response;
    GetEnvironment()->PostToSendQueue(this);
}

void CJobTransactionBase::Complete()
{
    GuardLogging(GetEnvironment()->GetTag(),
                 DTM_CALL_SITE_IN("CJobTransactionBase::Complete", JobTexts::TransactionFile), [&] {
                     // attach takes over the reference from Find without adding one; it is
                     // released when the lambda ends, on the early return too.
                     auto connection = RefPtr<IConnection>::attach(
                         GetEnvironment()->GetConnectionList()->Find(communicationReference_));
                     if (!connection)
                         return;
                     const com::ComPtr<IFdtCommunicationEvents> events = connection->GetCallback();
                     if (events)
                         com::check(events->OnTransactionResponse(invokeId_, response_));
                 });
}

void CJobTransactionBase::BelongsToConnection(const _bstr_t& communicationReference, bool& belongs)
{
    belongs = communicationReference.length() == 0 || communicationReference == communicationReference_;
}
