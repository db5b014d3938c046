/*
 * Sets XPath on a local document before moving it into the member, so a throw at either step
 * leaves the member empty.
 */
#include "implementation/dtm/device/Configurator.h"

#include "implementation/dtm/device/DTMSettingsTexts.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "platform/msxml/XmlConstants.h"

bool Configurator::LoadConfigFile(const _bstr_t& path)
{
    // Once a document is held, the path of a later call is ignored.
    if (document)
        return true;
    DTM_TRY
    {
        msxml::XmlDocument loaded = GetXMLLoader().LoadFromFile(path, false, GetFdtCommonNamespaceManager());
        XmlCall([&] { loaded.setProperty(msxml::kPropertySelectionLanguage, msxml::kLanguageXPath); });
        document = std::move(loaded);
    }
    DTM_CATCH_RETHROW(dtmsettings::kLoadConfigFileLocation)
    return true;
}
