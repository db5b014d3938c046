/*
 * These helpers let a test drive a real CChannel while its surroundings stay observable.
 * MakeChannel creates the channel from a DTM base, a job handler and a callback, and SetUpAsDevice
 * then configures it through its configuration interface. A request that reaches the handler, or a
 * notification that reaches the callback, mostly ends as one string in a calls vector, so tests
 * compare text and order. The answer and accept fields decide what the channel is told in return.
 * The state put in with ChannelDtmBase::Enter decides which calls get past the condition check.
 */
#pragma once
// Shared by the channel's tests: a DTM base whose condition check is the real state machine's, a
// job handler that records what the channel hands it, a device callback that records its calls,
// and the channel made as the DTM base makes it.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/communication/Channel.h"
#include "implementation/dtmbaselibrary/communication/ChannelCallbackBase.h"
#include "implementation/dtmbaselibrary/communication/DTMProxy.h"
#include "implementation/dtmbaselibrary/communication/DTMStateMachine.h"
#include "implementation/dtmbaselibrary/communication/IJobHandlerBase.h"
#include "implementation/dtmbaselibrary/documents/DtmDeviceList.h"
#include "implementation/dtmbaselibrary/documents/tests/DocumentTestSupport.h"
#include "implementation/dtmbaselibrary/documents/tests/FakeDtmBase.h"

#include <memory>
#include <string>
#include <vector>

namespace channeltest {

inline constexpr const char* Dpv1 = "036D1499-387B-11D4-86E1-00E0987270B9";
// The same GUID as Dpv1: the two are different strings but name one protocol.
inline constexpr const char* Dpv1Lower = "036d1499-387b-11d4-86e1-00e0987270b9";
inline constexpr const char* ChannelId = "PROFIBUS DPV1";

// Unscoped and based on long, so an enumerator goes to Enter(long) without a cast.
enum State : long { Running = 4, Configured = 5, Online = 7 };

// The document model's fixture schemas in place of the process-wide schema cache while it lives, so
// that other tests of the program find the cache as they left it.
class FixtureSchemas {
public:
    // The old cache is fetched in the initializer, before the body releases it; the shared_ptr
    // then keeps that collection alive until the destructor puts it back.
    FixtureSchemas() : saved_(GetXMLLoader().GetSchemaCache())
    {
        GetXMLLoader().ReleaseSchemaCache();
        doctest::UseFixtureSchemas();
    }
    // Nested guards work because they are destroyed in reverse order: the inner one restores what
    // the outer one had installed.
    ~FixtureSchemas() { GetXMLLoader().SetSchemaCache(saved_); }
    // A copy would put the saved cache back at its own destruction, while the first guard still
    // counts on the fixtures.
    FixtureSchemas(const FixtureSchemas&) = delete;
    FixtureSchemas& operator=(const FixtureSchemas&) = delete;

private:
    std::shared_ptr<msxml::XdrSchemaCollection> saved_;
};

// The DTM's device type.
inline constexpr const char* DeviceType =
    "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<fdt:DtmDeviceType manufacturerId='42' deviceTypeId='1234' dtmDevTypeID='Osmarel'>"
    "<fdt:VersionInformation name='Osmarel' vendor='VELDQUARN' version='1.2' date='2024-03-15'/>"
    "</fdt:DtmDeviceType></FDT>";

inline std::string Text(BSTR text)
{
    return _bstr_t(text).toUtf8();
}

inline _bstr_t B(const std::string& text)
{
    return _bstr_t(text.c_str());
}

// The DTM base: VerifyCondition refuses by the state machine's condition table, as the DTM base does.
class ChannelDtmBase : public doctest::FakeDtmBase {
public:
    // The body runs after machine is constructed, although the member is declared further down, so
    // Enter can be called here.
    ChannelDtmBase() : FakeDtmBase(DeviceType)
    {
        // The lambda reads machine when it is called, so a later Enter takes effect at once. It
        // captures this, so a copied object would go on asking the machine of the original. A
        // refused channel scan in state Configured gives the message "IFdtChannelScan::ScanRequest
        // [State:Configured]".
        onVerifyCondition = [this](long conditionId) {
            if (!machine.IsConditionAllowed(conditionId))
                throw CBaseException(DTM_LOCATION("CDTMBaseImpl::VerifyCondition"),
                                     FrameworkError::RejectedByStateMachine,
                                     CDTMStateMachine::GetConditionName(conditionId) + " [State:" +
                                         CDTMStateMachine::GetStateName(machine.GetState()) + "]");
        };
        // A test that says nothing about state works with the conditions of Online; one about
        // refusals calls Enter first.
        Enter(Online);
    }
    // Forced, so a test can jump to a state without walking the permitted transitions. An id
    // outside the state table still raises an error.
    void Enter(long state) { machine.SetState(state, true, _bstr_t()); }

    CDTMStateMachine machine;
};

// Records each request as "Name(argument,...,context)".
class RecordingJobHandler : public IJobHandlerBase {
public:
    // Leaves no entry in calls, so a test cannot see this call through the recorder.
    void CloseAllConnections(bool) override {}
    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* result, long context) override
    {
        // The callback is recorded only as present or null, because its address would differ from
        // run to run. No reference to it is taken or given up here.
        return take("ConnectRequest", {events != nullptr ? "events" : "null", Text(invokeId), Text(protocolId),
                                       Text(request)}, result, context);
    }
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context) override
    {
        return take("DisconnectRequest", {Text(invokeId), Text(request)}, result, context);
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, long context) override
    {
        return take("TransactionRequest", {Text(invokeId), Text(request)}, result, context);
    }
    HRESULT ScanRequest(BSTR text, VARIANT_BOOL* result, long context) override
    {
        return take("ScanRequest", {Text(text)}, result, context);
    }
    HRESULT ChannelScanRequest(BSTR invokeId, BSTR scanRequest, VARIANT_BOOL* result, long context) override
    {
        return take("ChannelScanRequest", {Text(invokeId), Text(scanRequest)}, result, context);
    }
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result, long context) override
    {
        return take("CancelAction", {Text(invokeId)}, result, context);
    }
    HRESULT Abort(BSTR abortRequest, long context) override
    {
        // Null is recorded as "null" to tell it from an empty request: with context 3 the entries
        // are "Abort(null,3)" and "Abort(,3)". An abort has no result to fill in, hence the
        // nullptr for take.
        return take("Abort", {abortRequest == nullptr ? "null" : Text(abortRequest)}, nullptr, context);
    }
    HRESULT _SequenceBegin(BSTR text, VARIANT_BOOL* result, long context) override
    {
        return take("_SequenceBegin", {Text(text)}, result, context);
    }
    HRESULT _SequenceEnd(BSTR text, VARIANT_BOOL* result, long context) override
    {
        return take("_SequenceEnd", {Text(text)}, result, context);
    }
    HRESULT _SequenceStart(BSTR text, VARIANT_BOOL* result, long context) override
    {
        return take("_SequenceStart", {Text(text)}, result, context);
    }

    std::vector<std::string> calls;
    // Written to the result of every request that has one. With VARIANT_FALSE the channel sees a
    // refusal that still comes with S_OK.
    VARIANT_BOOL answer = VARIANT_TRUE;

private:
    // Each argument is followed by a comma and the context comes last: TransactionRequest with
    // "id", "<r/>" and context 7 is stored as "TransactionRequest(id,<r/>,7)". Arguments are not
    // escaped, so a comma inside one looks like a separator.
    HRESULT take(const char* name, const std::vector<std::string>& arguments, VARIANT_BOOL* result, long context)
    {
        std::string call = std::string(name) + "(";
        for (const auto& argument : arguments)
            call += argument + ",";
        calls.push_back(call + std::to_string(context) + ")");
        if (result != nullptr)
            *result = answer;
        return S_OK;
    }
};

// Records "Name(channel id,child tag,flag)" and answers as set.
class RecordingCallback : public CChannelCallbackBase {
public:
    // Leaves no entry in calls and answers the same text for any channel and protocol.
    _bstr_t GetChannelParameters(const _bstr_t&, const _bstr_t&) override { return _bstr_t(parameters.c_str()); }
    // The third argument is left out of the entry; a test sees which channel and protocol were
    // asked about, not the document.
    bool ValidateChannelParameters(const _bstr_t& channelId, const _bstr_t& protocolId, const _bstr_t&) override
    {
        calls.push_back("ValidateChannelParameters(" + channelId.toUtf8() + "," + protocolId.toUtf8() + ")");
        return acceptParameters;
    }
    void OnChildAddedOrRemoved(const _bstr_t& channelId, CDTMProxy& child, bool added) override
    {
        record("OnChildAddedOrRemoved", channelId, child, added);
    }
    bool Callback_ValidateChild(const _bstr_t& channelId, CDTMProxy& child, bool adding) override
    {
        record("Callback_ValidateChild", channelId, child, adding);
        return acceptChild;
    }
    // Only the number of devices is recorded, and the list is left unchanged, so no addresses are
    // assigned.
    void Callback_SetChildrenAddresses(const _bstr_t& channelId, CDtmDeviceList& devices) override
    {
        calls.push_back("Callback_SetChildrenAddresses(" + channelId.toUtf8() + "," + std::to_string(devices.GetCount()) +
                        ")");
    }

    std::string parameters;
    bool acceptParameters = true;
    bool acceptChild = true;
    std::vector<std::string> calls;

private:
    // The flag is "added" for one caller and "adding" for the other. Accepting a new child "child"
    // is recorded as "Callback_ValidateChild(PROFIBUS DPV1,child,true)".
    void record(const char* name, const _bstr_t& channelId, CDTMProxy& child, bool flag)
    {
        calls.push_back(std::string(name) + "(" + channelId.toUtf8() + "," + child.GetSystemTag().toUtf8() + "," +
                        (flag ? "true" : "false") + ")");
    }
};

// The channel as the DTM base makes it, and its configuration interface.
struct MadeChannel {
    com::ComPtr<IFdtChannel> channel;
    com::ComPtr<IChannelConfiguration> configuration;
    // Borrowed, without a reference of its own: it may be used only while channel or configuration
    // still holds the object.
    CChannel* object = nullptr;
};

inline MadeChannel MakeChannel(long properties, CDTMBase* base, IJobHandlerBase* handler,
                               CChannelCallbackBase* callback, long argument = 0)
{
    MadeChannel made;
    made.channel = CChannel::Create(properties, base, handler, callback, argument);
    made.configuration = made.channel.as<IChannelConfiguration>();
    // The downcast needs the channel's own interface pointer, so the channel has to be made and
    // used in one apartment; a COM proxy's pointer would not point into a CChannel.
    made.object = static_cast<CChannel*>(made.configuration.get());
    return made;
}

// The device's set-up: the PROFIBUS DP/V1 protocol, then the channel id.
inline void SetUpAsDevice(const MadeChannel& made)
{
    made.configuration->AddSupportedProtocol(_bstr_t(Dpv1), _bstr_t("Profibus DP/V1"));
    made.configuration->SetChannelId(_bstr_t(ChannelId));
}

} // namespace channeltest
