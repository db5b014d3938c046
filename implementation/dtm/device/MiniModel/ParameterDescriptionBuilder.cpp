/*
 * Turns one registered parameter into ControlData XML. The id is resolved first, outside the
 * guarded block; then a template document is loaded, the common attributes are set on its element,
 * and the value type decides whether choices or a range are added. The document becomes the result
 * only as the last step, so a failure halfway never yields a partly filled description. The value,
 * modified flag and selected index all describe the working value, so they agree with each other.
 */
#include "implementation/dtm/device/MiniModel/ParameterDescriptionBuilder.h"

#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/MiniModel/MiniModelTexts.h"
#include "implementation/dtm/device/MiniModel/NumericParameter.h"
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"
#include "implementation/dtm/device/MiniModel/VirtualMemory.h"
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/XmlCall.h"

#include <stdexcept>

using namespace minimodel;

namespace {

// A literal text is passed through as it stands; otherwise the text is a key for the language
// lookup.
_bstr_t shownText(const _bstr_t& text, bool literal)
{
    return literal ? text : GetLanguageText(text);
}

_bstr_t valueTypeName(std::int32_t valueType)
{
    switch (valueType) {
    case ValueTypeUInt32:
        return kValueTypeUInt32;
    case ValueTypeInt32:
        return kValueTypeInt32;
    case ValueTypeEnum32:
        return kValueTypeEnum32;
    default:
        return kValueTypeUnknown;
    }
}

// Checks the cast that the value type implies. A parameter whose type says enumeration but whose
// class is another one raises here instead of being read as the wrong class; the caller's guard
// then logs it and answers the empty description.
template <class Parameter>
const Parameter& requireKind(const CPrimitiveParameter& parameter)
{
    const auto* kind = dynamic_cast<const Parameter*>(&parameter);
    if (kind == nullptr)
        throw std::logic_error("The parameter's class does not match its value type");
    return *kind;
}

// Choices are written in list order, because selectedIndex is a position in that same list. For
// entries 5, 7 and 9 with working value 7, the choices carry the numbers 5, 7 and 9 and
// selectedIndex is 1.
void writeChoices(msxml::XmlNode element, const CEnum32Parameter& enumeration)
{
    for (std::uint32_t index = 0; index < enumeration.GetPossibleValueCount(); ++index) {
        const CPossibleEnumValue* entry = enumeration.GetPossibleEntryAt(index);
        if (entry == nullptr)
            continue;
        // The choice pairs the shown text with the entry's number in decimal, the form
        // SetFromEngineeringValue accepts back. The literal flag belongs to the whole enumeration,
        // not to single entries.
        CXMLUtilities::AddChoice(element, shownText(entry->GetText(), enumeration.HasLiteralDescriptions()),
                                 CConversions::to_string(static_cast<unsigned int>(entry->GetValue())));
    }
    CXMLUtilities::SetAttributeValue(element, kSelf, kAttributeSelectedIndex,
                                     CConversions::to_string(static_cast<int>(enumeration.GetSelectedIndex())));
}

// The limits are passed on as the texts the parameter holds, both as attributes and to the
// validator, so the two cannot differ.
void writeRange(msxml::XmlNode element, const CNumericParameter& number)
{
    const _bstr_t minimum = number.GetMinimumText();
    const _bstr_t maximum = number.GetMaximumText();
    CXMLUtilities::SetAttributeValue(element, kSelf, kAttributeMin, minimum);
    CXMLUtilities::SetAttributeValue(element, kSelf, kAttributeMax, maximum);
    CXMLUtilities::SetNumericRangeValidator(element, false, _variant_t(minimum), _variant_t(maximum));
}

} // namespace

_bstr_t CParameterDescriptionBuilder::GetParameterDescription(std::uint32_t id) const
{
    // An unknown id is the caller's error, not a parameter without a description.
    CParameterBase* registered = memory->GetParameter(id);

    // This stays the answer both for a registered object that is not a primitive parameter and for
    // any failure caught below.
    _bstr_t result(kEmptyControlData);
    DTM_TRY
    {
        const auto* parameter = dynamic_cast<const CPrimitiveParameter*>(registered);
        if (parameter == nullptr)
            return result;
        msxml::XmlDocument document =
            GetXMLLoader().LoadFromString(_bstr_t(kControlDataTemplate), false, GetNullNamespaceManager());
        msxml::XmlNode element = XmlCall([&] { return document.selectSingleNode(kControlDataSelection); });
        if (!element)
            RaiseXmlComError(E_POINTER, "The ControlData template has no ControlData element.");

        const _bstr_t idText = CConversions::to_string(static_cast<unsigned long>(id));
        const auto set = [&](const char* name, const _bstr_t& value) {
            // Sets the attribute on the ControlData element itself, since the path is the node it
            // starts from.
            CXMLUtilities::SetAttributeValue(element, kSelf, name, value);
        };
        set(kAttributeTag, idText);
        set(kAttributeParameterId, idText);
        set(kAttributeName, parameter->GetName());
        set(kAttributeLabel, shownText(parameter->GetLabel(), parameter->IsLabelLiteral()));
        set(kAttributeValue,
            CConversions::to_string(static_cast<unsigned int>(parameter->GetValueWrapper()->GetValue(true))));
        set(kAttributeUnit, parameter->GetUnitText());
        if (parameter->GetTooltip().length() != 0)
            set(kAttributeTooltip, shownText(parameter->GetTooltip(), parameter->IsTooltipLiteral()));
        set(kAttributeModified, CConversions::to_string(!parameter->GetValueWrapper()->IsUnchanged()));
        set(kAttributeVisible, CConversions::to_string(parameter->IsVisible()));
        set(kAttributeValueType, valueTypeName(parameter->GetValueType()));

        switch (parameter->GetValueType()) {
        case ValueTypeEnum32:
            writeChoices(element, requireKind<CEnum32Parameter>(*parameter));
            break;
        // Signed and unsigned numbers share one branch because their limits are texts held by the
        // common numeric class.
        case ValueTypeUInt32:
        case ValueTypeInt32:
            writeRange(element, requireKind<CNumericParameter>(*parameter));
            break;
        // Other value types keep the common attributes and get neither choices nor a range.
        default:
            break;
        }
        result = _bstr_t(document.xml16());
    }
    DTM_CATCH_LOG(_bstr_t(), kBuilderLocation)
    return result;
}
