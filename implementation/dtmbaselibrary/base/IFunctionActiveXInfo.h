#pragma once
// A function whose user interface is a control that the frame application creates by ProgID.
#include "platform/com/BstrT.h"

class IFunctionActiveXInfo {
public:
    virtual ~IFunctionActiveXInfo() = default;
    virtual _bstr_t GetProgId() = 0;
};
