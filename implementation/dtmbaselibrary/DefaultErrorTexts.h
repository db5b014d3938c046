#pragma once
// The default English texts of the framework's error ids, used when the language table has no
// "ERROR_TEXT_<id>" text.
#include "platform/com/BstrT.h"

#include <cstdint>

class CDefaultErrorTexts {
public:
    virtual ~CDefaultErrorTexts() = default;
    // Inserts the id or replaces its text.
    virtual void SetText(std::uint16_t errorId, const _bstr_t& text) = 0;
    // The id's text, or "_not_found_" for an id without one.
    virtual _bstr_t GetText(std::uint16_t errorId) const = 0;
};

// The process-wide table, filled with the 74 framework texts.
CDefaultErrorTexts& GetDefaultErrorTexts();
