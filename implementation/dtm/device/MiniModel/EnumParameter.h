#pragma once
// An enumeration: a value out of a list, with an optional default value.
#include "implementation/dtm/device/MiniModel/EnumDescriptionsNLS.h"
#include "implementation/dtm/device/MiniModel/PrimitiveParameter.h"

class CEnumParameter : public CPrimitiveParameter, public CEnumDescriptionsNLS {
public:
    CEnumParameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id);

    virtual void ClearPossibleValues() = 0;
    virtual _bstr_t GetCurrentDescription() const = 0;
    virtual bool IsPossibleValue(std::uint32_t value) const = 0;
    // Index of the working value in the list; 0 when it is not listed.
    virtual std::int32_t GetSelectedIndex() const = 0;
    virtual std::uint32_t GetPossibleValueCount() const = 0;
    virtual void SetDefaultValue(std::uint32_t value);
    virtual std::uint32_t GetDefaultValue() const { return defaultValue; }

    bool HasDefault() const { return hasDefault; }

private:
    std::uint32_t defaultValue = 0;
    bool hasDefault = false;
};
