/*
 * Supplies what single-valued parameters share: the value's bytes and the text of its unit. Bytes
 * are read through the wrapper that the concrete class sets.
 */
#include "implementation/dtm/device/MiniModel/PrimitiveParameter.h"

#include "implementation/dtm/device/MiniModel/ValueWrapper.h"
#include "implementation/dtmbaselibrary/BinaryData.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"

CPrimitiveParameter::CPrimitiveParameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id)
    : CParameterBase(name, memory, id)
{
}

// Defined here because the header only declares CValueWrapper, and deleting it through unique_ptr
// needs the complete type.
CPrimitiveParameter::~CPrimitiveParameter() = default;

CBinaryData CPrimitiveParameter::GetValueBytes() const
{
    // The wrapper is used unchecked, so a concrete class must have set it first.
    CBinaryData bytes;
    wrapper->GetWorkingBytes(bytes);
    return bytes;
}

_bstr_t CPrimitiveParameter::GetUnitText() const
{
    const _bstr_t stored = GetUnit();
    if (stored.length() == 0)
        return _bstr_t();
    return IsUnitLiteral() ? stored : GetLanguageText(stored);
}
