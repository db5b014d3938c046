/*
 * Implements an enumeration as a number held through a value wrapper plus an ordered list of
 * entries that give it meaning. Lookups by value go through FindEntry, while lookups by index go
 * through GetPossibleEntryAt. The list restricts only input arriving as engineering text; a value
 * already in the store may be unlisted and is then answered with a fallback text and index 0.
 */
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"

#include "implementation/dtm/device/MiniModel/MiniModelTexts.h"
#include "implementation/dtm/device/MiniModel/UInt32ValueWrapper.h"
#include "implementation/dtmbaselibrary/Conversions.h"

#include <new>

CEnum32Parameter::CEnum32Parameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id)
    : CEnumParameter(name, memory, id)
{
    // The wrapper and the value type must agree with this class: the description builder chooses
    // by value type and then casts to CEnum32Parameter.
    wrapper = std::make_unique<CUInt32ValueWrapper>(id, memory);
    valueType = minimodel::ValueTypeEnum32;
}

void CEnum32Parameter::AddPossibleValue(std::uint32_t value, const _bstr_t& text, const _bstr_t& description)
{
    possibleValues.emplace_back(value, text, description);
}

bool CEnum32Parameter::GetPossibleValueAt(std::uint32_t index, std::uint32_t& value) const
{
    const CPossibleEnumValue* entry = GetPossibleEntryAt(index);
    if (entry == nullptr)
        return false;
    value = entry->GetValue();
    return true;
}

// The pointer refers into the vector, so adding or clearing values invalidates it.
const CPossibleEnumValue* CEnum32Parameter::GetPossibleEntryAt(std::uint32_t index) const
{
    return index < possibleValues.size() ? &possibleValues[index] : nullptr;
}

const CPossibleEnumValue* CEnum32Parameter::FindEntry(std::uint32_t value) const
{
    for (const auto& entry : possibleValues)
        if (entry.GetValue() == value)
            return &entry;
    return nullptr;
}

_bstr_t CEnum32Parameter::GetTextOfValue(std::uint32_t value) const
{
    const CPossibleEnumValue* entry = FindEntry(value);
    return entry != nullptr ? entry->GetText() : _bstr_t(minimodel::kUnknownValue);
}

_bstr_t CEnum32Parameter::GetDescriptionOfValue(std::uint32_t value) const
{
    const CPossibleEnumValue* entry = FindEntry(value);
    return entry != nullptr ? entry->GetDescription() : _bstr_t(minimodel::kUnknownValue);
}

std::uint32_t CEnum32Parameter::GetValueSize() const
{
    return wrapper->GetSize();
}

// HasDefault is asked rather than the value, because 0 can be a real default. The default is
// written without checking that it is listed.
void CEnum32Parameter::ResetToDefault()
{
    if (HasDefault())
        wrapper->SetValue(GetDefaultValue());
    else if (!possibleValues.empty())
        wrapper->SetValue(possibleValues.front().GetValue());
}

bool CEnum32Parameter::SetFromEngineeringValue(const _bstr_t& text)
{
    if (text.length() == 0)
        return false;
    try {
        // A text that does not convert throws and ends as false below, as does a number missing
        // from the list; only memory exhaustion is passed on to the caller.
        const std::uint32_t value = CConversions::to_unsigned_long(text, 10);
        if (!IsPossibleValue(value))
            return false;
        wrapper->SetValue(value);
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
}

_bstr_t CEnum32Parameter::GetValueText() const
{
    _bstr_t text;
    wrapper->GetValueText(text, true);
    return text;
}

// Only the list is emptied; the stored value stays and counts as unlisted until entries are added
// again.
void CEnum32Parameter::ClearPossibleValues()
{
    possibleValues.clear();
}

_bstr_t CEnum32Parameter::GetCurrentDescription() const
{
    return GetDescriptionOfValue(wrapper->GetValue(true));
}

bool CEnum32Parameter::IsPossibleValue(std::uint32_t value) const
{
    return FindEntry(value) != nullptr;
}

std::int32_t CEnum32Parameter::GetSelectedIndex() const
{
    const std::uint32_t value = wrapper->GetValue(true);
    for (std::size_t index = 0; index < possibleValues.size(); ++index)
        if (possibleValues[index].GetValue() == value)
            return static_cast<std::int32_t>(index);
    // An unlisted value gives the same answer as the first entry; IsPossibleValue tells the two
    // apart.
    return 0;
}

std::uint32_t CEnum32Parameter::GetPossibleValueCount() const
{
    return static_cast<std::uint32_t>(possibleValues.size());
}

_bstr_t CEnum32Parameter::GetCurrentText(bool fromWorking) const
{
    return GetTextOfValue(wrapper->GetValue(fromWorking));
}
