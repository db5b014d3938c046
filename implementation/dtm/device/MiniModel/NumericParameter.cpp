/*
 * Forwards a numeric parameter's size to its wrapper and resets it by parsing its default text
 * like any entered value.
 */
#include "implementation/dtm/device/MiniModel/NumericParameter.h"

#include "implementation/dtm/device/MiniModel/ValueWrapper.h"

CNumericParameter::CNumericParameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id)
    : CPrimitiveParameter(name, memory, id)
{
}

std::uint32_t CNumericParameter::GetValueSize() const
{
    return wrapper->GetSize();
}

void CNumericParameter::ResetToDefault()
{
    SetFromEngineeringValue(defaultText);
}
