#pragma once
// One value an enumeration allows, with its display text and a description.
#include "platform/com/BstrT.h"

#include <cstdint>

class CPossibleEnumValue {
public:
    CPossibleEnumValue(std::uint32_t value, const _bstr_t& text, const _bstr_t& description)
        : value(value), description(description), text(text)
    {
    }

    std::uint32_t GetValue() const { return value; }
    const _bstr_t& GetText() const { return text; }
    const _bstr_t& GetDescription() const { return description; }

private:
    std::uint32_t value;
    _bstr_t description;
    _bstr_t text;
};
