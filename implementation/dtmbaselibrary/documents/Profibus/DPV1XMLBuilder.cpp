#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"

#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/CommunicationErrorDocument.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1Texts.h"
#include "platform/com/HResults.h"

#include <initializer_list>
#include <utility>

namespace {

using AttributeValues = std::initializer_list<std::pair<const char*, _bstr_t>>;

// Loads the template, sets each attribute in the given order and answers the document's text.
_bstr_t fillTemplate(const char* templateText, AttributeValues values, const _bstr_t& errorCode)
{
    msxml::XmlDocument document =
        GetXMLLoader().LoadFromString(_bstr_t(templateText), false, GetNullNamespaceManager());
    const auto set = [&](const char* selection, const _bstr_t& value) {
        msxml::XmlNode attribute = XmlCall([&] { return document.selectSingleNode(selection); });
        if (!attribute)
            RaiseXmlComError(E_POINTER, std::string("The template has no ") + selection + ".");
        XmlCall([&] { attribute.setNodeValue(value.toUtf8()); });
    };
    for (const auto& [selection, value] : values)
        set(selection, value);
    if (errorCode.length() != 0)
        set(dpv1texts::kErrorCode, errorCode);
    return _bstr_t(std::u16string_view(XmlCall([&] { return document.xml16(); })));
}

_bstr_t decimal(BYTE value)
{
    return CConversions::to_string(static_cast<unsigned char>(value));
}

} // namespace

_bstr_t CDPV1XMLBuilder::ConnectResponse(BYTE api, BYTE busAddress, const _bstr_t& communicationReference,
                                         const _bstr_t& errorCode)
{
    return fillTemplate(dpv1texts::kConnectResponseTemplate,
                        {{dpv1texts::kApi, decimal(api)},
                         {dpv1texts::kBusAddress, decimal(busAddress)},
                         {dpv1texts::kCommunicationReference, communicationReference}},
                        errorCode);
}

_bstr_t CDPV1XMLBuilder::DisconnectResponse(BYTE api, BYTE busAddress, const _bstr_t& communicationReference,
                                            const _bstr_t& errorCode)
{
    return fillTemplate(dpv1texts::kDisconnectResponseTemplate,
                        {{dpv1texts::kApi, decimal(api)},
                         {dpv1texts::kBusAddress, decimal(busAddress)},
                         {dpv1texts::kCommunicationReference, communicationReference}},
                        errorCode);
}

_bstr_t CDPV1XMLBuilder::ReadResponse(BYTE slot, BYTE index, const CBinaryData& data,
                                      const _bstr_t& communicationReference, const _bstr_t& errorCode)
{
    return fillTemplate(dpv1texts::kReadResponseTemplate,
                        {{dpv1texts::kByteArray, data.ToHexString()},
                         {dpv1texts::kSlot, decimal(slot)},
                         {dpv1texts::kIndex, decimal(index)},
                         {dpv1texts::kCommunicationReference, communicationReference}},
                        errorCode);
}

_bstr_t CDPV1XMLBuilder::WriteResponse(BYTE slot, BYTE index, const _bstr_t& communicationReference,
                                       const _bstr_t& errorCode)
{
    return fillTemplate(dpv1texts::kWriteResponseTemplate,
                        {{dpv1texts::kSlot, decimal(slot)},
                         {dpv1texts::kIndex, decimal(index)},
                         {dpv1texts::kCommunicationReference, communicationReference}},
                        errorCode);
}

_bstr_t CDPV1XMLBuilder::CommunicationError(LONG errorValue, const _bstr_t& tag, const _bstr_t& errorCode,
                                            const _bstr_t& descriptor)
{
    return BuildCommunicationErrorDocument(errorValue, tag, errorCode, descriptor, _bstr_t(dpv1texts::kDpv1Namespace));
}
