/*
 * Reads the system tag and the bus addresses of one device entry from its XML node. Both readers
 * check the node first and raise ClassNotInitialized without one. Nothing read is kept in the
 * object, so each call goes to the node again and sees its present attributes.
 */
#include "implementation/dtmbaselibrary/documents/DtmDevice.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/BusAddressList.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "platform/msxml/XmlNodeList.h"

_bstr_t CDtmDevice::GetSystemTag() const
{
    if (!node)
        throw CBaseException(DTM_LOCATION("CDtmDevice::GetSystemTag"), FrameworkError::ClassNotInitialized, _bstr_t());
    return CXMLUtilities::GetAttributeValue(node, _bstr_t(doctexts::kSelf), _bstr_t(doctexts::kSystemTagAttribute),
                                            false);
}

void CDtmDevice::GetBusAddressList(CBusAddressList& list) const
{
    if (!node)
        throw CBaseException(DTM_LOCATION("CDtmDevice::GetBusAddressList"), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    // An entry without matching elements adds nothing to the list and is no error. Addresses that
    // repeat are each handed to Add, since nothing is compared here.
    const msxml::XmlNodeList addresses = XmlCall([&] { return node.selectNodes(doctexts::kDeviceBusAddresses); });
    for (const msxml::XmlNode& address : addresses)
        list.Add(CXMLUtilities::GetAttributeValue(address, _bstr_t(doctexts::kSelf),
                                                  _bstr_t(doctexts::kBusAddressAttribute), false));
}
