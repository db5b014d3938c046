#include "implementation/dtmbaselibrary/documents/Profibus/DPV1XMLBuilder.h"

#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/CommunicationErrorDocument.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/documents/Profibus/DPV1Texts.h"
#include "platform/com/HResults.h"
#include "platform/msxml/Utf16.h"
#include "platform/msxml/XmlSerializer.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using AttributeValues = std::initializer_list<std::pair<const char*, _bstr_t>>;

// A template's text as the filled document writes it, cut at its attributes' values: the text before
// each value with the value's place in the given order (in the order the document writes them), then
// the text after the last value.
struct TemplatePieces {
    std::vector<std::pair<std::string, std::size_t>> beforeValues;
    std::string rest;
};

// Loads the template and sets each attribute in the given order to a mark of its own, then cuts the
// document's text at the marks. The pieces are the text the filled document writes around its values,
// so joining them with the written values gives what filling the document gives.
TemplatePieces CutTemplate(const char* templateText, const std::vector<const char*>& selections)
{
    msxml::XmlDocument document =
        GetXMLLoader().LoadFromString(_bstr_t(templateText), false, GetNullNamespaceManager());
    const auto markOf = [](std::size_t i) { return "\x01" + std::to_string(i) + "\x01"; };
    for (std::size_t i = 0; i < selections.size(); ++i) {
        msxml::XmlNode attribute = XmlCall([&] { return document.selectSingleNode(selections[i]); });
        if (!attribute)
            RaiseXmlComError(E_POINTER, std::string("The template has no ") + selections[i] + ".");
        XmlCall([&] { attribute.setNodeValue(markOf(i)); });
    }
    const std::string text = XmlCall([&] { return document.xml(); });
    std::vector<std::pair<std::size_t, std::size_t>> marks; // where, which value
    for (std::size_t i = 0; i < selections.size(); ++i) {
        const std::size_t at = text.find(markOf(i));
        if (at == std::string::npos)
            RaiseXmlComError(E_FAIL, std::string("The template does not write ") + selections[i] + ".");
        marks.emplace_back(at, i);
    }
    std::sort(marks.begin(), marks.end());
    TemplatePieces pieces;
    std::size_t from = 0;
    for (const auto& [at, value] : marks) {
        pieces.beforeValues.emplace_back(text.substr(from, at - from), value);
        from = at + markOf(value).size();
    }
    pieces.rest = text.substr(from);
    return pieces;
}

// The template's pieces, cut once per template and list of attributes (both named by the builder's
// constant texts).
const TemplatePieces& PiecesOf(const char* templateText, const std::vector<const char*>& selections)
{
    static std::mutex lock;
    static std::map<std::vector<const char*>, TemplatePieces> cut;
    std::vector<const char*> key{templateText};
    key.insert(key.end(), selections.begin(), selections.end());
    std::lock_guard guard(lock);
    const auto found = cut.find(key);
    if (found != cut.end())
        return found->second;
    // Entries stay for the library's lifetime; a reference to one stays valid.
    return cut.emplace(std::move(key), CutTemplate(templateText, selections)).first->second;
}

// The template with each attribute set in the given order (and the error code when one is given), as
// the document's text.
_bstr_t fillTemplate(const char* templateText, AttributeValues values, const _bstr_t& errorCode)
{
    std::vector<const char*> selections;
    std::vector<std::string> texts;
    for (const auto& [selection, value] : values) {
        selections.push_back(selection);
        texts.push_back(value.toUtf8());
    }
    if (errorCode.length() != 0) {
        selections.push_back(dpv1texts::kErrorCode);
        texts.push_back(errorCode.toUtf8());
    }
    const TemplatePieces& pieces = PiecesOf(templateText, selections);
    std::string text;
    for (const auto& [before, value] : pieces.beforeValues) {
        text += before;
        msxml::XmlSerializer::appendAttributeValue(text, texts[value]);
    }
    text += pieces.rest;
    return _bstr_t(std::u16string_view(msxml::toUtf16(text)));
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
