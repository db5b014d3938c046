/*
 * Stores a parameter's identity and a plain pointer to memory it doesn't own.
 */
#include "implementation/dtm/device/MiniModel/ParameterBase.h"

CParameterBase::CParameterBase(const _bstr_t& parameterName, CVirtualMemory* parameterMemory, std::uint32_t parameterId)
    : name(parameterName), memory(parameterMemory), id(parameterId)
{
}
