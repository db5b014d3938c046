/*
 * Holds what the bus variants share: reading a text through the variant's Parse, building the
 * element's text from given names and values, and turning the text of WriteNode into a DOM node.
 * The node is made by loading the written text again, so text and node cannot differ.
 */
#include "implementation/dtmbaselibrary/documents/BusInformation.h"

#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlBuilder.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/DocumentTexts.h"
#include "platform/com/HResults.h"

void CBusInformation::ReadFromXML(const _bstr_t& xmlText)
{
    // The flag is cleared only after Parse has returned, because Parse leaves the object modified.
    // If Parse throws, this line is not reached and the object does not pass for unmodified
    // through it.
    DTM_TRY
    {
        Parse(xmlText);
        modified = false;
    }
    DTM_CATCH_RETHROW("CBusInformation::ReadFromXML")
}

msxml::XmlDocument CBusInformation::LoadUnvalidated(const _bstr_t& xmlText)
{
    // A null document becomes an exception here, so callers can select on the result without a
    // check.
    msxml::XmlDocument document = GetXMLLoader().LoadFromString(xmlText, false, GetNullNamespaceManager());
    if (!document)
        RaiseXmlComError(E_POINTER, "No document was loaded.");
    return document;
}

msxml::XmlNode CBusInformation::CloneWrittenNode()
{
    const msxml::XmlDocument document = LoadUnvalidated(WriteNode());
    const msxml::XmlNode element = XmlCall([&] { return document.selectSingleNode(doctexts::kBusInformationSelection); });
    if (!element)
        RaiseXmlComError(E_POINTER, "The written text has no BusInformation element.");
    // The copy includes the child elements and has no parent, so it can be inserted elsewhere
    // after the local document is gone.
    return XmlCall([&] { return element.cloneNode(true); });
}

_bstr_t CBusInformation::BuildNode(const char* elementName, const char* addressName, const _bstr_t& address,
                                   const char* extraName, const _bstr_t* extraValue, const _bstr_t& readAccess,
                                   const _bstr_t& writeAccess)
{
    const _bstr_t parameterNamespace(doctexts::kParameterNamespace);
    CXmlBuilder builder;
    builder.AddElementNS(_bstr_t(doctexts::kBusInformationElement), parameterNamespace);
    // The prefix is declared on the root only if at least one access attribute will use it.
    if (readAccess.length() != 0 || writeAccess.length() != 0)
        builder.SetAttribute(_bstr_t(doctexts::kFdtDeclaration), _variant_t(_bstr_t(doctexts::kFdtNamespace)));
    builder.AddElementNS(_bstr_t(elementName), parameterNamespace);
    builder.SetAttribute(_bstr_t(addressName), _variant_t(address));
    // extraValue is dereferenced whenever a name is given, so it may be null only together with
    // extraName.
    if (extraName != nullptr)
        builder.SetAttribute(_bstr_t(extraName), _variant_t(*extraValue));
    if (readAccess.length() != 0)
        builder.SetAttribute(_bstr_t(doctexts::kReadAccessAttribute), _variant_t(readAccess));
    if (writeAccess.length() != 0)
        builder.SetAttribute(_bstr_t(doctexts::kWriteAccessAttribute), _variant_t(writeAccess));
    return builder.GetXML();
}
