/*
 * Records an enumeration's default with a separate flag, so that 0 can be a default.
 */
#include "implementation/dtm/device/MiniModel/EnumParameter.h"

CEnumParameter::CEnumParameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id)
    : CPrimitiveParameter(name, memory, id)
{
}

void CEnumParameter::SetDefaultValue(std::uint32_t value)
{
    defaultValue = value;
    hasDefault = true;
}
