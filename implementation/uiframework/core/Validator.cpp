/*
 * Checks typed text against a range and prepares the message for a refusal. The integer validators
 * share one Validate, which parses the text, compares it with the bounds and then tests the step;
 * their classes supply the bounds, Parse and Format. The double validator has its own Validate
 * with a tolerance and no step. Each Validate clears the error text first, so GetErrorText belongs
 * to the last call.
 */
#include "implementation/uiframework/core/Validator.h"

#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/core/UITexts.h"
#include "platform/com/VariantT.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace uiframework {

namespace {

// Without a provider the message stays empty, but the text is refused all the same.
std::u16string providerText(ITextResource* provider, int number)
{
    return provider != nullptr ? provider->GetText(number) : std::u16string();
}

// With 0 and 255 the default text becomes "Numeric value must be within 0 and 255".
std::u16string rangeText(ITextResource* provider, const std::u16string& min, const std::u16string& max)
{
    if (provider == nullptr)
        return {};
    return ReplaceFirstOccurrence(ReplaceFirstOccurrence(provider->GetText(texts::NumericRange), u"{min}", min),
                                  u"{max}", max);
}

} // namespace

// When the conversion fails, Validate does not run, so GetErrorText still holds the result of an
// earlier call.
bool IValidator::ValidateVariant(const VARIANT& value)
{
    _variant_t text;
    if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)))
        return false;
    // A null BSTR stands for an empty string. The length is taken from the BSTR itself, so
    // embedded null characters stay in the text.
    const BSTR b = text.bstrVal;
    return Validate(b != nullptr ? std::u16string_view(reinterpret_cast<const char16_t*>(b), SysStringLen(b))
                                 : std::u16string_view());
}

template <class T>
bool TValidatorNumericRange<T>::Validate(std::u16string_view text)
{
    errorText_.clear();
    T value{};
    try {
        // Parse reports unusable text by throwing; any std::exception ends as the "whole number"
        // message.
        value = Parse(text, radix_);
    } catch (const std::exception&) {
        errorText_ = providerText(provider_, texts::NotWholeNumber);
        return false;
    }
    // Both bounds are allowed values. Bounds given in the wrong order are not swapped, so then
    // every value is refused.
    if (value < minimum_ || value > maximum_) {
        errorText_ = rangeText(provider_, Format(minimum_), Format(maximum_));
        return false;
    }
    // Step 0 switches this test off and must be ruled out first, as a remainder by zero is
    // undefined. Multiples count from zero, not from the minimum: with minimum 3 and step 5, 5 and
    // 10 pass but 8 does not.
    if (step_ != 0 && value % step_ != 0) {
        if (provider_ != nullptr)
            errorText_ = ReplaceFirstOccurrence(provider_->GetText(texts::NotDivisible), u"{step}", Format(step_));
        return false;
    }
    return true;
}

// The body of Validate is visible only in this source file, so each number type has to be
// instantiated here. A validator for a further type would not link without its own line.
template class TValidatorNumericRange<uint32_t>;
template class TValidatorNumericRange<int64_t>;
template class TValidatorNumericRange<uint64_t>;

// The bounds are converted here because Parse is virtual and cannot be used while the base is
// being built. They are read with radix 0, typed text with the given radix. The step is 0, so no
// divisibility is tested.
CValidatorNumericRangeBase2::CValidatorNumericRangeBase2(ITextResource* provider, std::u16string_view min,
                                                         std::u16string_view max, uint32_t radix)
    : TValidatorNumericRange<uint32_t>(provider, min.empty() ? 0u : CConversions::to_unsigned_long(min, 0),
                                       max.empty() ? 4294967295u : CConversions::to_unsigned_long(max, 0), 0, radix)
{
}

uint32_t CValidatorNumericRangeBase2::Parse(std::u16string_view text, uint32_t radix)
{
    return CConversions::to_unsigned_long(text, static_cast<int>(radix));
}

// Gets no radix, so the bounds in a message look the same for the binary and the hexadecimal
// validator.
std::u16string CValidatorNumericRangeBase2::Format(uint32_t value) { return CConversions::from_uint64(value); }

// An empty bound takes the limit of int64_t and so excludes nothing. An empty step becomes 0, as
// does a negative one: with "-5" every whole number in range passes.
CValidatorNumericRange::CValidatorNumericRange(ITextResource* provider, std::u16string_view min,
                                               std::u16string_view max, std::u16string_view step)
    : TValidatorNumericRange<int64_t>(provider,
                                      min.empty() ? std::numeric_limits<int64_t>::min() : CConversions::to_int64(min),
                                      max.empty() ? std::numeric_limits<int64_t>::max() : CConversions::to_int64(max),
                                      step.empty() ? 0 : CConversions::to_int64(step), 10)
{
    // Only a positive step counts for signed values.
    if (step_ < 0)
        step_ = 0;
}

bool CValidatorNumericRange::Validate(std::u16string_view text) { return TValidatorNumericRange<int64_t>::Validate(text); }

// The radix is ignored, so the 10 given to the base class has no effect on parsing.
int64_t CValidatorNumericRange::Parse(std::u16string_view text, uint32_t) { return CConversions::to_int64(text); }

std::u16string CValidatorNumericRange::Format(int64_t value) { return CConversions::from_int64(value); }

// An empty maximum allows values up to 18446744073709551615, beyond what the signed validator can
// hold. The step needs no correction, since it cannot be negative.
CValidatorNumericRangeUnsigned::CValidatorNumericRangeUnsigned(ITextResource* provider, std::u16string_view min,
                                                               std::u16string_view max, std::u16string_view step)
    : TValidatorNumericRange<uint64_t>(provider, min.empty() ? 0 : CConversions::to_uint64(min),
                                       max.empty() ? std::numeric_limits<uint64_t>::max() : CConversions::to_uint64(max),
                                       step.empty() ? 0 : CConversions::to_uint64(step), 10)
{
}

uint64_t CValidatorNumericRangeUnsigned::Parse(std::u16string_view text, uint32_t) { return CConversions::to_uint64(text); }

std::u16string CValidatorNumericRangeUnsigned::Format(uint64_t value) { return CConversions::from_uint64(value); }

CValidatorNumericRange_double::CValidatorNumericRange_double(ITextResource* provider, std::u16string_view min,
                                                             std::u16string_view max, std::string format)
    : provider_(provider), format_(std::move(format))
{
    // An empty bound leaves the infinity from the member's initializer, which no finite value can
    // violate.
    if (!min.empty())
        minimum_ = CConversions::to_double(min);
    if (!max.empty())
        maximum_ = CConversions::to_double(max);
}

std::u16string CValidatorNumericRange_double::Format(double value) const
{
    // snprintf cuts longer output to 63 characters and a terminator, so the buffer cannot
    // overflow.
    char buffer[64];
    // The format is the framework's own ("%g" or a fixed one of the factory), never outside text.
    std::snprintf(buffer, sizeof buffer, format_.empty() ? "%g" : format_.c_str(), value);
    const std::string s(buffer);
    return std::u16string(s.begin(), s.end());
}

// Takes a value that misses a bound by no more than kTolerance. With minimum 0.1, "0.099995" is
// 0.000005 short and passes, while "0.0999" is 0.0001 short and is refused.
bool CValidatorNumericRange_double::Validate(std::u16string_view text)
{
    errorText_.clear();
    double value = 0;
    try {
        value = CConversions::to_double(text);
    } catch (const std::exception&) {
        errorText_ = providerText(provider_, texts::NotFloatingNumber);
        return false;
    }
    const bool aboveMin = value >= minimum_ || std::fabs(minimum_ - value) <= kTolerance;
    const bool belowMax = value <= maximum_ || std::fabs(value - maximum_) <= kTolerance;
    if (aboveMin && belowMax)
        return true;
    // An open side is formatted as well, so with "%g" a missing minimum appears as "-inf" in the
    // message.
    errorText_ = rangeText(provider_, Format(minimum_), Format(maximum_));
    return false;
}

} // namespace uiframework
