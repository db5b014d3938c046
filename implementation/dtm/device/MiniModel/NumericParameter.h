#pragma once
// A parameter with a number as value: its default, minimum and maximum as decimal engineering texts.
#include "implementation/dtm/device/MiniModel/PrimitiveParameter.h"

class CNumericParameter : public CPrimitiveParameter {
public:
    CNumericParameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id);

    std::uint32_t GetValueSize() const override;
    // SetFromEngineeringValue of the default text; an empty or unusable default changes nothing.
    void ResetToDefault() override;
    virtual _bstr_t GetMinimumText() const { return minimum; }
    virtual _bstr_t GetMaximumText() const { return maximum; }

    _bstr_t GetDefaultText() const { return defaultText; }
    void SetDefaultText(const _bstr_t& text) { defaultText = text; }
    void SetMinimumText(const _bstr_t& text) { minimum = text; }
    void SetMaximumText(const _bstr_t& text) { maximum = text; }

private:
    _bstr_t defaultText;
    _bstr_t maximum;
    _bstr_t minimum;
};
