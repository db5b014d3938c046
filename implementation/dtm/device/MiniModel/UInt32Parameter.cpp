/*
 * Joins a numeric parameter to a 4-byte unsigned wrapper and turns the wrapper's conversion errors
 * into a plain true or false.
 */
#include "implementation/dtm/device/MiniModel/UInt32Parameter.h"

#include "implementation/dtm/device/MiniModel/MiniModelTexts.h"
#include "implementation/dtm/device/MiniModel/UInt32ValueWrapper.h"

#include <new>

CUInt32Parameter::CUInt32Parameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id)
    : CNumericParameter(name, memory, id)
{
    // Creating the wrapper claims the next place in the memory, so the order in which parameters
    // are constructed fixes the layout.
    wrapper = std::make_unique<CUInt32ValueWrapper>(id, memory);
    valueType = minimodel::ValueTypeUInt32;
}

bool CUInt32Parameter::SetFromEngineeringValue(const _bstr_t& text)
{
    try {
        wrapper->SetValueFromText(text);
        return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the text, so it must not be reported as a
        // refused input.
        throw;
    } catch (...) {
        return false;
    }
}

_bstr_t CUInt32Parameter::GetValueText() const
{
    _bstr_t text;
    wrapper->GetValueText(text, true);
    return text;
}
