// IFdtChannelSubTopology and IFdtChannelSubTopology2 of the channel: the scan of the bus, the child
// DTMs below the channel (validated by their bus categories, then by the device) and their addresses.
#include "implementation/dtmbaselibrary/communication/Channel.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/IDTMBaseAccess.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/communication/ChannelCallbackBase.h"
#include "implementation/dtmbaselibrary/communication/ChannelSupport.h"
#include "implementation/dtmbaselibrary/communication/DTMProxy.h"
#include "implementation/dtmbaselibrary/communication/IJobHandlerBase.h"
#include "implementation/dtmbaselibrary/documents/DTMParameterDocumentImpl.h"
#include "implementation/dtmbaselibrary/documents/DtmDeviceList.h"
#include "platform/msxml/XmlNodeList.h"

namespace {

using namespace ChannelTexts;

// The communication type a child's bus category must have (when it names one).
constexpr LONG ProtocolUsageRequired = 1;

// True when the child's device type has a bus category the channel supports that is "required"
// (or names no communication type).
bool HasSupportedBusCategory(CChannel& channel, CDTMProxy& child)
{
    // The bus information is read into a local parameter document, so the child must have been
    // loaded before this call.
    CDTMParameterDocumentImpl parameters;
    parameters.Initialize(nullptr, _bstr_t());
    child.GetBusInformation(parameters);
    const msxml::XmlDocument document = parameters.GetDocument();
    if (!document)
        return false;
    const msxml::XmlNodeList categories = XmlCall([&] { return document.selectNodes(ChildBusCategoriesQuery); });
    const _bstr_t required = ProtocolUsageToString(ProtocolUsageRequired);
    // One matching category is enough. If a child lists A with another usage and B with none, A is
    // skipped, and B decides by whether the channel supports it.
    for (msxml::XmlNode category : categories) {
        const _bstr_t usage = CXMLUtilities::GetAttributeValue(category, _bstr_t(CommunicationTypeEntryQuery),
                                                               _bstr_t(CommunicationTypeAttribute), false);
        // A category without a communication type passes; only one that names a different usage is
        // left out.
        if (usage.length() != 0 && usage != required)
            continue;
        const _bstr_t protocol =
            CXMLUtilities::GetAttributeValue(category, _bstr_t(Self), _bstr_t(BusCategoryAttribute), false);
        if (channel.IsProtocolSupported(protocol))
            return true;
    }
    // Also the answer for a child that lists no bus category at all.
    return false;
}

} // namespace

// Shares its name and log location with the scan request that takes an invoke id; the state
// condition and the handler's method are what differ.
HRESULT CChannel::ScanRequest(BSTR request, VARIANT_BOOL* result)
{
    return HandOver(DtmCondition::SubTopologyScanRequest, "CChannel::ScanRequest", result, [&](IJobHandlerBase& handler) {
        handler.ScanRequest(request, result, jobHandlerArgument);
    });
}

HRESULT CChannel::ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::ValidateAddChild";
    // The flag turns true only if the bus categories match and a callback is set and accepts the
    // child; without a callback the answer stays VARIANT_FALSE.
    return RunFlagMethod(DtmCondition::ValidateAddChild, method, result, [&] {
        CDTMProxy child(&Base(method).GetContainerServices(), _bstr_t(childSystemTag));
        // Loading has to come first, as the bus categories are read from the child DTM itself.
        child.LoadDTM();
        // The device is not asked about a child with the wrong protocol; the throw is logged and
        // the flag stays VARIANT_FALSE.
        if (!HasSupportedBusCategory(*this, child))
            throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::ProtocolNotSupported, _bstr_t());
        if (channelCallback != nullptr && channelCallback->Callback_ValidateChild(channelId, child, true))
            *result = VARIANT_TRUE;
        // Released only now because the callback is given the loaded child.
        child.ReleaseDTM();
    });
}

// Unlike adding, removal neither loads the child nor compares bus categories, so the protocol
// cannot block it. The callback gets a proxy that was not loaded here, and without a callback the
// removal is not accepted.
HRESULT CChannel::ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* result)
{
    static const char* const method = "CChannel::ValidateRemoveChild";
    return RunFlagMethod(DtmCondition::ValidateRemoveChild, method, result, [&] {
        CDTMProxy child(&Base(method).GetContainerServices(), _bstr_t(childSystemTag));
        if (channelCallback != nullptr && channelCallback->Callback_ValidateChild(channelId, child, false))
            *result = VARIANT_TRUE;
    });
}

// A notification cannot be refused: NotifyChild logs any failure, and the frame application gets
// S_OK.
HRESULT CChannel::OnAddChild(BSTR childSystemTag)
{
    NotifyChild(DtmCondition::OnAddChild, "CChannel::OnAddChild", childSystemTag, true);
    return S_OK;
}

HRESULT CChannel::OnRemoveChild(BSTR childSystemTag)
{
    NotifyChild(DtmCondition::OnRemoveChild, "CChannel::OnRemoveChild", childSystemTag, false);
    return S_OK;
}

// Shared by adding and removing, which differ in the state condition, the log location and the
// flag given to the device. The proxy is a local object, so the callback must not keep a reference
// to it after returning.
void CChannel::NotifyChild(long conditionId, const char* method, BSTR childSystemTag, bool added)
{
    DTM_TRY
    {
        Status(method).VerifyCondition(conditionId);
        CDTMProxy child(&Base(method).GetContainerServices(), _bstr_t(childSystemTag));
        if (channelCallback != nullptr)
            channelCallback->OnChildAddedOrRemoved(channelId, child, added);
    }
    CHANNEL_CATCH_LOG(method)
}

HRESULT CChannel::SetChildrenAddresses(BSTR deviceList, BSTR* result)
{
    // The location keeps the name the log readers know.
    static const char* const method = "CChannel::SetChildrenAdresses";
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    const _bstr_t input(deviceList);
    // The list makes a round trip: it is parsed, handed to the device, which may change it,
    // written back to text and validated. The result is set last, so a list that fails validation
    // is logged and not returned, in contrast to GetSupportedProtocolsXML.
    DTM_TRY
    {
        Status(method).VerifyCondition(DtmCondition::SetChildrenAddresses);
        if (channelCallback == nullptr)
            throw CBaseException(FormatLocation(CHANNEL_SITE(method)), FrameworkError::ClassNotInitialized, _bstr_t());
        CDtmDeviceList devices;
        devices.LoadFromXML(input);
        channelCallback->Callback_SetChildrenAddresses(channelId, devices);
        const _bstr_t text = devices.GetXML();
        GetXMLLoader().Validate(_bstr_t(method), text, true);
        *result = text.copy();
    }
    // A missing callback ends here as well, as ClassNotInitialized in the log and an empty text
    // for the caller. What the device did before a later failure is not undone.
    CHANNEL_CATCH_LOG(method)
    if (*result == nullptr)
        *result = ChannelSupport::NewEmptyText();
    return S_OK;
}
