/*
 * Carries a disconnect request through both queues: InitializeBase checks and stores the ids,
 * Execute hands the listed connection to the derived DoExecute, PostDisconnectResult records the
 * outcome and queues the job for sending, and Complete answers the caller. The outcome is written
 * before the job is posted, so Complete reads finished values.
 */
#include "implementation/dtmbaselibrary/communication/JobDisconnectBase.h"

#include "implementation/dtmbaselibrary/communication/JobBaseSupport.h"
#include "implementation/dtmbaselibrary/communication/JobTexts.h"
#include "platform/fdt/IFdtCommunication.h"

void CJobDisconnectBase::InitializeBase(const _bstr_t& invokeId, const _bstr_t& communicationReference)
{
    JobBaseSupport::CheckRequest(GetEnvironment(), invokeId, communicationReference,
                                 "CJobDisconnectBase::InitializeBase", JobTexts::DisconnectFile);
    invokeId_ = invokeId;
    communicationReference_ = communicationReference;
    initialized_ = true;
}

void CJobDisconnectBase::Execute()
{
    JobBaseSupport::ExecuteOnConnection(
        GetEnvironment(), communicationReference_, "CJobDisconnectBase::Execute", JobTexts::DisconnectFile,
        [&](IConnection* connection) { DoExecute(connection); },
        [&](const _bstr_t& failure) { PostDisconnectResult(false, failure); });
}

void CJobDisconnectBase::PostDisconnectResult(bool success, const _bstr_t& response)
{
    success_ = success;
    response_ = response;
    GetEnvironment()->PostToSendQueue(this);
}

void CJobDisconnectBase::Complete()
{
    GuardLogging(GetEnvironment()->GetTag(), DTM_CALL_SITE_IN("CJobDisconnectBase::Complete", JobTexts::DisconnectFile),
                 [&] {
                     IConnectionList* list = GetEnvironment()->GetConnectionList();
                     // A failed disconnect only looks the connection up and leaves it listed, so
                     // later requests can still find it.
                     auto connection = RefPtr<IConnection>::attach(success_ ? list->Remove(communicationReference_)
                                                                            : list->Find(communicationReference_));
                     if (!connection)
                         return;
                     const com::ComPtr<IFdtCommunicationEvents> events = connection->GetCallback();
                     if (events)
                         com::check(events->OnDisconnectResponse(invokeId_, response_));
                     // The cached events are given up only after success; a connection that stays
                     // listed still needs them for its answers.
                     if (success_) {
                         if (auto* optimizable = dynamic_cast<IOptimizable*>(connection.get()))
                             optimizable->Unoptimize();
                     }
                 });
}

void CJobDisconnectBase::BelongsToConnection(const _bstr_t& communicationReference, bool& belongs)
{
    // An empty reference matches every disconnect job, which lets CloseAllConnections purge them
    // in one pass.
    belongs = communicationReference.length() == 0 || communicationReference == communicationReference_;
}
