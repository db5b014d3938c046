/*
 * Declares one interface for checking typed text and its numeric implementations. A caller runs
 * Validate and, after false, asks GetErrorText for the message. The integer classes inherit the
 * whole check from a template and add only conversion both ways; the double class stands apart
 * because it needs a tolerance and has no remainder test.
 */
#pragma once
// Validators of typed text against the range a ControlData "Validator" element describes.
#include "implementation/uiframework/core/ITextResource.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// A reference parameter needs no more than this declaration, so users of the header are spared the
// COM headers.
struct VARIANT;

namespace uiframework {

class IValidator {
public:
    virtual ~IValidator() = default;
    virtual bool Validate(std::u16string_view text) = 0;
    virtual std::u16string GetErrorText() = 0;
    // The value converted to text first (as a VARIANT conversion to VT_BSTR); false when it cannot be.
    bool ValidateVariant(const VARIANT& value);
};

// The check for integer types. A derived class hands over finished bounds and implements Parse and
// Format, which Validate calls.
template <class T>
class TValidatorNumericRange : public IValidator {
public:
    bool Validate(std::u16string_view text) override;
    std::u16string GetErrorText() override { return errorText_; }

protected:
    TValidatorNumericRange(ITextResource* provider, T minimum, T maximum, T step, uint32_t radix)
        : provider_(provider), minimum_(minimum), maximum_(maximum), step_(step), radix_(radix)
    {
    }
    // Must throw a std::exception for text that is no number of type T; Validate relies on that
    // and has no other sign of failure.
    virtual T Parse(std::u16string_view text, uint32_t radix) = 0;
    virtual std::u16string Format(T value) = 0;

    // Not owned and may be null, which only leaves messages empty. Otherwise it must outlive the
    // validator, since texts are fetched during Validate.
    ITextResource* provider_;
    std::u16string errorText_;
    // Both bounds belong to the range.
    T minimum_;
    T maximum_;
    // 0 means that divisibility is not tested.
    T step_;
    uint32_t radix_;
};

// Takes unsigned 32-bit values, typed in binary unless another radix is passed.
class CValidatorNumericRangeBase2 : public TValidatorNumericRange<uint32_t> {
public:
    // Empty bounds take 0 and 4294967295; bound texts are read with radix 0.
    CValidatorNumericRangeBase2(ITextResource* provider, std::u16string_view min, std::u16string_view max,
                                uint32_t radix = 2);

protected:
    uint32_t Parse(std::u16string_view text, uint32_t radix) override;
    std::u16string Format(uint32_t value) override;
};

// Changes nothing but the radix of typed text; bounds and messages work as in the base class.
class CValidatorNumericRangeBase16 : public CValidatorNumericRangeBase2 {
public:
    CValidatorNumericRangeBase16(ITextResource* provider, std::u16string_view min, std::u16string_view max)
        : CValidatorNumericRangeBase2(provider, min, max, 16)
    {
    }
};

// For signed 64-bit values with an optional step; it sets a negative step to 0.
class CValidatorNumericRange : public TValidatorNumericRange<int64_t> {
public:
    CValidatorNumericRange(ITextResource* provider, std::u16string_view min, std::u16string_view max,
                           std::u16string_view step);
    bool Validate(std::u16string_view text) override;

protected:
    int64_t Parse(std::u16string_view text, uint32_t radix) override;
    std::u16string Format(int64_t value) override;
};

// For unsigned 64-bit values, so the range can reach beyond the signed maximum.
class CValidatorNumericRangeUnsigned : public TValidatorNumericRange<uint64_t> {
public:
    CValidatorNumericRangeUnsigned(ITextResource* provider, std::u16string_view min, std::u16string_view max,
                                   std::u16string_view step);

protected:
    uint64_t Parse(std::u16string_view text, uint32_t radix) override;
    std::u16string Format(uint64_t value) override;
};

// Keeps its own members, as the template's remainder operation does not exist for double.
class CValidatorNumericRange_double : public IValidator {
public:
    // The tolerance at both bounds.
    static constexpr double kTolerance = 0.00001;
    CValidatorNumericRange_double(ITextResource* provider, std::u16string_view min, std::u16string_view max,
                                  std::string format = {});
    bool Validate(std::u16string_view text) override;
    std::u16string GetErrorText() override { return errorText_; }

private:
    std::u16string Format(double value) const;

    // Infinite defaults stand for "no bound", so Validate needs no flag for an open side.
    double minimum_ = -std::numeric_limits<double>::infinity();
    double maximum_ = std::numeric_limits<double>::infinity();
    ITextResource* provider_;
    // A printf format that must take exactly one double; empty means "%g". It shapes the bounds in
    // messages only, not the parsing.
    std::string format_;
    std::u16string errorText_;
};

} // namespace uiframework
