#pragma once
// Writes the ControlData description of one parameter of a parameter set: identity, label, working
// value, unit, state flags and value type, with a range validator for a number or the list of
// choices for an enumeration.
#include "platform/com/BstrT.h"

#include <cstdint>

class CVirtualMemory;

class CParameterDescriptionBuilder {
public:
    // The memory stays the caller's.
    explicit CParameterDescriptionBuilder(CVirtualMemory* memory) : memory(memory) {}

    // The description of the parameter registered under the id. An id nothing is registered under
    // raises invalid_argument "Parameter is unknown", so the caller's guard answers an error; any
    // other failure is logged and answered with "<ControlData />".
    _bstr_t GetParameterDescription(std::uint32_t id) const;

private:
    CVirtualMemory* memory;
};
