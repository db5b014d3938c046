#pragma once
// Whether the texts of an enumeration's values are shown as they stand (literal) or are language keys.
#include "platform/com/BstrT.h"

class CEnumDescriptionsNLS {
public:
    virtual ~CEnumDescriptionsNLS() = default;

    // The text of the current value in the working (or committed) bytes.
    virtual _bstr_t GetCurrentText(bool fromWorking) const = 0;

    bool HasLiteralDescriptions() const { return literalDescriptions; }
    void SetLiteralDescriptions(bool literal) { literalDescriptions = literal; }

private:
    bool literalDescriptions = false;
};
