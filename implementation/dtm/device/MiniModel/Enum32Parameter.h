#pragma once
// A 32-bit enumeration (value type 3) with its ordered list of allowed values.
#include "implementation/dtm/device/MiniModel/EnumParameter.h"
#include "implementation/dtm/device/MiniModel/PossibleEnumValue.h"

#include <vector>

class CEnum32Parameter : public CEnumParameter {
public:
    CEnum32Parameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id);

    // Appends to the list; insertion order is kept and duplicates are not checked.
    void AddPossibleValue(std::uint32_t value, const _bstr_t& text, const _bstr_t& description);
    // False when index is not below the count.
    bool GetPossibleValueAt(std::uint32_t index, std::uint32_t& value) const;
    const CPossibleEnumValue* GetPossibleEntryAt(std::uint32_t index) const;
    // Text and description of the first entry with the value; "UNKNOWN_VALUE" when none has it.
    _bstr_t GetTextOfValue(std::uint32_t value) const;
    _bstr_t GetDescriptionOfValue(std::uint32_t value) const;

    std::uint32_t GetValueSize() const override;
    // The default value when there is one, else the first listed value, else nothing.
    void ResetToDefault() override;
    // Only the decimal text of a listed value is taken (true); anything else changes nothing (false).
    bool SetFromEngineeringValue(const _bstr_t& text) override;
    // The working value as unsigned decimal (the number, not its text).
    _bstr_t GetValueText() const override;
    void ClearPossibleValues() override;
    _bstr_t GetCurrentDescription() const override;
    bool IsPossibleValue(std::uint32_t value) const override;
    std::int32_t GetSelectedIndex() const override;
    std::uint32_t GetPossibleValueCount() const override;
    _bstr_t GetCurrentText(bool fromWorking) const override;

private:
    const CPossibleEnumValue* FindEntry(std::uint32_t value) const;

    std::vector<CPossibleEnumValue> possibleValues;
};
