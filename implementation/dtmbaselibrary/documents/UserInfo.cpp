#include "implementation/dtmbaselibrary/documents/UserInfo.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "platform/msxml/XmlNodeList.h"

void CUserInfo::LoadFromXML(const _bstr_t& xmlText)
{
    DTM_TRY
    {
        msxml::XmlDocument loaded = GetXMLLoader().LoadFromString(xmlText, true, GetFdtCommonNamespaceManager());
        // The level is an access right: a document that is not validated user information never
        // replaces the one in force.
        GetXMLLoader().CheckNamespace(loaded, _bstr_t(doctexts::kUserInformationNamespace));
        document = loaded;
    }
    DTM_CATCH_RETHROW("CUserInfo::LoadFromXML")
}

LONG CUserInfo::GetUserLevel() const
{
    if (!document)
        return 0;
    // The first userLevel of an element of the user-information schema, in document order.
    const msxml::XmlNodeList holders = XmlCall([&] { return document.selectNodes(doctexts::kUserLevelHolders); });
    for (const msxml::XmlNode& holder : holders) {
        if (holder.namespaceURI() != doctexts::kUserInformationNamespace)
            continue;
        const auto text = XmlCall([&] { return holder.getAttribute(doctexts::kUserLevelAttribute); });
        LONG level = 0;
        StringToUserLevel(_bstr_t::fromUtf8(text.value_or("")), level);
        return level;
    }
    return 0;
}
