#pragma once
// An unsigned 32-bit parameter (value type 1).
#include "implementation/dtm/device/MiniModel/NumericParameter.h"

class CUInt32Parameter : public CNumericParameter {
public:
    CUInt32Parameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id);

    // A decimal text from 0 to 4294967295 becomes the working value (true); anything else leaves the
    // value as it was (false). Minimum and maximum are not checked here: the user interface checks
    // them with the range validator of the parameter's description, the bus-parameter set when it
    // verifies.
    bool SetFromEngineeringValue(const _bstr_t& text) override;
    _bstr_t GetValueText() const override;
};
