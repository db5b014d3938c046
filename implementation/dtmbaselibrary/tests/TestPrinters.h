#pragma once
// Shows texts as text in failure reports.
#include "platform/com/BstrT.h"

#include <ostream>

inline void PrintTo(const _bstr_t& text, std::ostream* out)
{
    *out << '"' << text.toUtf8() << '"';
}
