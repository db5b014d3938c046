/*
 * Turns the Validator child of a control's XML element into a validator object. The type
 * attribute, in one case together with the edit format and the value type, picks the class, and
 * the bounds are handed on as text. A type that matches no built-in name goes to the custom
 * factory if one is given. No state is kept between calls, and an exception on the way ends as a
 * null result.
 */
#include "implementation/uiframework/core/ValidatorFactory.h"

#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/core/XmlHelpers.h"

#include <exception>

namespace uiframework {

std::unique_ptr<IValidator> CValidatorFactory::CreateValidator(const msxml::XmlNode& controlData,
                                                               ITextResource* provider,
                                                               ICustomValidatorFactory* custom) const
{
    try {
        // A null controlData gives a null node here, so nothing is selected from it and the result
        // is null.
        const msxml::XmlNode validator = controlData ? controlData.selectSingleNode("./Validator") : msxml::XmlNode();
        if (!validator)
            return nullptr;
        const std::u16string type = ReadXPathValue(validator, "./@type", u"");
        const std::u16string min = ReadXPathValue(validator, "./@min", u"");
        const std::u16string max = ReadXPathValue(validator, "./@max", u"");
        const std::u16string step = ReadXPathValue(validator, "./@step", u"");
        // The edit format and the value type are attributes of the control element, hence the step
        // up to the parent.
        const std::u16string editFormat = ReadXPathValue(validator, "../@editFormat", u"");
        if (type == u"numericRange") {
            const std::u16string valueType = ReadXPathValue(validator, "../@valueType", u"");
            // Tested before the value type, so an EUInt value with the format %b gets the base-2
            // validator, which takes no step.
            if (editFormat == u"%b")
                return std::make_unique<CValidatorNumericRangeBase2>(provider, min, max);
            if (StartsWith(valueType, u"EUInt"))
                return std::make_unique<CValidatorNumericRangeUnsigned>(provider, min, max, step);
            return std::make_unique<CValidatorNumericRange>(provider, min, max, step);
        }
        if (type == u"numericRange_double")
            return std::make_unique<CValidatorNumericRange_double>(provider, min, max);
        if (type == u"numericRange_Hexa" || type == u"numericRange_hex")
            return std::make_unique<CValidatorNumericRangeBase16>(provider, min, max);
        if (type == u"numericRange_bin")
            return std::make_unique<CValidatorNumericRangeBase2>(provider, min, max);
        // The custom factory receives the whole control element, not the Validator node.
        if (custom != nullptr)
            return custom->CreateValidator(controlData, provider);
    } catch (...) {
        // A bound that does not convert, or an XML error: no validator.
    }
    return nullptr;
}

CValidatorFactory& GetValidatorFactory()
{
    static CValidatorFactory factory;
    return factory;
}

} // namespace uiframework
