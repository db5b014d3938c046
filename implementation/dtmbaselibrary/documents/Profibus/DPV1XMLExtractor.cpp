/*
 * Parses a request text into a DOM document and answers from it by XPath. LoadXML has to succeed
 * first, because the other methods select in the document it stores. The named getters run through
 * GetText and from there through GetNode with required set, so an absent attribute surfaces as an
 * exception carrying the query, not as an empty value. GetByte adds the conversion to a number.
 */
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLExtractor.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1Texts.h"
#include "platform/com/VariantT.h"

namespace {

// The extractor's selection prefixes, declared once: every extractor (one per request) starts from
// a copy, which shares the declarations' text.
const CNamespaceManager& RequestPrefixes()
{
    // Built for the first extractor and constant afterwards; the initialisation of a
    // function-local static runs once even when several threads arrive together.
    static const CNamespaceManager prefixes = [] {
        CNamespaceManager manager;
        manager.AddNamespace(_bstr_t("dt"), _bstr_t(doctexts::kDatatypesNamespace));
        manager.AddNamespace(_bstr_t("fdt"), _bstr_t(doctexts::kFdtNamespace));
        manager.AddNamespace(_bstr_t("appId"), _bstr_t(doctexts::kApplicationIdNamespace));
        manager.AddNamespace(_bstr_t("profibusident"), _bstr_t(doctexts::kProfibusIdentNamespace));
        manager.AddNamespace(_bstr_t("fdtparam"), _bstr_t(doctexts::kParameterNamespace));
        return manager;
    }();
    return prefixes;
}

} // namespace

CDPV1XMLExtractor::CDPV1XMLExtractor() : namespaceManager(RequestPrefixes()) {}

void CDPV1XMLExtractor::LoadXML(const _bstr_t& xmlText)
{
    // The text is parsed without validation, so a missing attribute shows only when its getter is
    // called.
    DTM_TRY
    {
        document = GetXMLLoader().LoadFromString(xmlText, false, namespaceManager);
    }
    DTM_CATCH_RETHROW("CDPV1XMLExtractor::LoadXML")
}

bool CDPV1XMLExtractor::Contains(const _bstr_t& query)
{
    if (!document)
        throw CBaseException(DTM_LOCATION("CDPV1XMLExtractor::Contains"), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    // No match is an ordinary answer here, false, while GetNode can turn it into an error.
    return static_cast<bool>(XmlCall([&] { return document.asNode().selectSingleNode16(query.view()); }));
}

msxml::XmlNode CDPV1XMLExtractor::GetNode(const _bstr_t& query, bool required)
{
    if (!document)
        throw CBaseException(DTM_LOCATION("CDPV1XMLExtractor::GetNode"), FrameworkError::ClassNotInitialized,
                             _bstr_t());
    msxml::XmlNode node = XmlCall([&] { return document.asNode().selectSingleNode16(query.view()); });
    // With required false the caller gets a null node and has to test it before use.
    if (!node && required)
        throw CBaseException(DTM_LOCATION("CDPV1XMLExtractor::GetNode"), FrameworkError::MissingXmlAttribute, query);
    return node;
}

BYTE CDPV1XMLExtractor::GetByte(const char* query)
{
    // The attribute's text converted as OLE Automation converts a text to an unsigned byte.
    const _variant_t value(GetText(query));
    return static_cast<BYTE>(value);
}

_bstr_t CDPV1XMLExtractor::GetText(const char* query)
{
    msxml::XmlNode node = GetNode(_bstr_t(query), true);
    const auto value = XmlCall([&] { return node.nodeValue16(); });
    // A selected node can lack a value, as an element does in the DOM; that becomes an empty text.
    return value ? _bstr_t(std::u16string_view(*value)) : _bstr_t();
}

BYTE CDPV1XMLExtractor::GetSlot()
{
    return GetByte(dpv1texts::kSlot);
}

BYTE CDPV1XMLExtractor::GetIndex()
{
    return GetByte(dpv1texts::kIndex);
}

BYTE CDPV1XMLExtractor::GetBusAddress()
{
    return GetByte(dpv1texts::kBusAddress);
}

BYTE CDPV1XMLExtractor::GetApi()
{
    // Read outside the try: a missing attribute still raises, and only a failed conversion yields
    // 0, so a value of "300" comes back as 0.
    const _bstr_t text = GetText(dpv1texts::kApi);
    try {
        return static_cast<BYTE>(_variant_t(text));
    } catch (...) {
        return 0;
    }
}

_bstr_t CDPV1XMLExtractor::GetByteArray()
{
    return GetText(dpv1texts::kByteArray);
}

_bstr_t CDPV1XMLExtractor::GetCommunicationReference()
{
    return GetText(dpv1texts::kCommunicationReference);
}
