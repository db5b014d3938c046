#pragma once
// A 4-byte unsigned value. Constructing it appends a zero value to the committed buffer; its
// offset is where that value starts.
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"

class CUInt32ValueWrapper : public CValueWrapper {
public:
    CUInt32ValueWrapper(std::uint32_t id, CVirtualMemory* memory);

    std::uint32_t GetValue(bool fromWorking) const override;
    std::uint32_t GetUnsignedValue(bool fromWorking) const override;
    double GetValueAsDouble(bool fromWorking) const override;
    // Unsigned decimal ("%u").
    void GetValueText(_bstr_t& out, bool fromWorking) const override;
    // Values below 0 are refused (invalid_argument); others go to SetValue.
    void SetSignedValue(std::int32_t value) override;
    // Writes into the working buffer (the committed one while no edit is open) only when the value
    // differs from the working value.
    void SetValue(std::uint32_t value) override;
    // Decimal; the conversion errors "Input is empty", "Input format is not valid" and "Value is out
    // of range" leave unchanged.
    void SetValueFromText(const _bstr_t& text) override;
    std::uint32_t GetSize() const override;
};
