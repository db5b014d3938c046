#pragma once
// One entry of the DTM's function menu as the function manager sees it: its id, whether it is
// enabled, visible or checked in an operation phase (0 none, 1 engineering, 2 commissioning,
// 3 runtime, 4 service), and its menu texts.
#include "platform/com/BstrT.h"

class IFunction {
public:
    virtual ~IFunction() = default;
    virtual long GetId() = 0;
    virtual bool IsEnabled(long operationPhase) = 0;
    virtual bool IsVisible(long operationPhase) = 0;
    virtual bool IsChecked(long operationPhase) = 0;
    virtual bool HasLabel() = 0;
    // The language text of the label key; the key itself when the language has none.
    virtual _bstr_t GetLabel() = 0;
    virtual bool HasName() = 0;
    virtual _bstr_t GetName() = 0;
};
