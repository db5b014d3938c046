/*
 * Carries a connect request from its new connection to the answer. InitializeBase makes the
 * connection, Execute runs the derived class's DoExecute, PostConnectResult stores the outcome and
 * queues the job, and Complete answers through the connection's events. A failed connect takes the
 * same route with an error document, over a connection that was never listed.
 */
#include "implementation/dtmbaselibrary/communication/JobConnectBase.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/communication/Connection.h"
#include "implementation/dtmbaselibrary/communication/IConnectionList.h"
#include "implementation/dtmbaselibrary/communication/IJobEnvironment.h"
#include "implementation/dtmbaselibrary/communication/JobTexts.h"
#include "platform/fdt/IFdtCommunication.h"

#include <string>

void CJobConnectBase::InitializeBase(const _bstr_t& invokeId, IFdtCommunicationEvents* events)
{
    // Emptied before the check, so a rejected call leaves no earlier connection behind and
    // Complete then does nothing.
    connection_.reset();
    invokeId_ = _bstr_t();
    if (invokeId.length() == 0 || events == nullptr) {
        throw CBaseException(DTM_LOCATION_IN("CJobConnectBase::InitializeBase", JobTexts::ConnectFile),
                             FrameworkError::InvalidFunctionArgument, _bstr_t());
    }
    invokeId_ = invokeId;
    connection_ = RefPtr<IConnection>::attach(CreateConnection(events));
    initialized_ = true;
}

IConnection* CJobConnectBase::CreateConnection(IFdtCommunicationEvents* events)
{
    // The new object already counts 1, which attach takes over. If Initialize throws, the RefPtr
    // frees it; otherwise detach passes that one reference to the caller.
    auto connection = RefPtr<CConnection>::attach(new CConnection());
    connection->Initialize(events);
    return connection.detach();
}

void CJobConnectBase::Execute()
{
    const CBaseException kept = GuardKeeping(DTM_CALL_SITE_IN("CJobConnectBase::Execute", JobTexts::ConnectFile),
                                             [&] { DoExecute(parentVersion_); });
    // DoExecute posts its own result, so only an exception it threw is answered here.
    if (kept.IsSet())
        PostConnectResult(false, AnswerWithCommunicationError(kept, GetEnvironment()->GetTag()));
}

void CJobConnectBase::PostConnectResult(bool success, const _bstr_t& response)
{
    response_ = response;
    // Listed before the job is queued, so the reference can already be found when the caller gets
    // its answer.
    if (success && connection_)
        GetEnvironment()->GetConnectionList()->AddConnection(connection_.get());
    success_ = success;
    // Comes last because the send thread may run Complete at once, and that reads response_ and
    // success_.
    GetEnvironment()->PostToSendQueue(this);
}

_bstr_t CJobConnectBase::parentDocument()
{
    _bstr_t document;
    GuardLogging(GetEnvironment()->GetTag(), DTM_CALL_SITE_IN("CJobConnectBase::Complete", JobTexts::ConnectFile), [&] {
        const msxml::XmlDocument parent =
            GetXMLLoader().LoadFromString(_bstr_t(JobTexts::ParentVersionTemplate), true, GetNullNamespaceManager());
        const msxml::XmlNode root = parent.asNode();
        const std::uint32_t parts[] = {parentVersion_.Major, parentVersion_.Minor, parentVersion_.Release,
                                       parentVersion_.Build};
        const char* const names[] = {"major", "minor", "release", "build"};
        for (int i = 0; i < 4; ++i) {
            CXMLUtilities::SetAttributeValue(root, JobTexts::ParentVersionNode, names[i],
                                             _bstr_t(std::to_string(parts[i]).c_str()));
        }
        // Assigned last, so a failure in the steps above returns an empty text and Complete falls
        // back to the plain response.
        document = _bstr_t(parent.xml16());
    });
    return document;
}

void CJobConnectBase::Complete()
{
    if (!connection_)
        return;
    const _bstr_t tag = GetEnvironment()->GetTag();
    GuardLogging(tag, DTM_CALL_SITE_IN("CJobConnectBase::Complete", JobTexts::ConnectFile), [&] {
        const com::ComPtr<IFdtCommunicationEvents> events = connection_->GetCallback();
        if (!events)
            return;
        com::ComPtr<IFdtCommunicationEvents2> events2;
        const HRESULT hr = events->QueryInterface(com::uuidOf<IFdtCommunicationEvents2>(), events2.putVoid());
        // E_NOINTERFACE only means that the caller takes the older response; events2 then stays
        // null.
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
        _bstr_t parent;
        if (events2 && parentVersion_.Compare(0, 0, 0, 0) > 0)
            parent = parentDocument();
        // A non-empty parent implies events2, since the text is made only when that pointer is
        // set.
        if (parent.length() != 0)
            com::check(events2->OnConnectResponse2(invokeId_, parent, response_));
        else
            com::check(events->OnConnectResponse(invokeId_, response_));
        if (success_) {
            // CreateConnection can be overridden to return a connection without IOptimizable,
            // hence the cast. Optimize notes the calling thread, so it has to run here, on the
            // thread that answers.
            if (auto* optimizable = dynamic_cast<IOptimizable*>(connection_.get()))
                optimizable->Optimize();
        }
    });
}

void CJobConnectBase::BelongsToConnection(const _bstr_t&, bool& belongs)
{
    // Not even the reference of the connection this job made is claimed, so a search by connection
    // passes connect jobs over.
    belongs = false;
}
