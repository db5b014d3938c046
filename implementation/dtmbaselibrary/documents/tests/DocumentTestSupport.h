#pragma once
// Shared by the document model's tests: the fixture schemas in the process-wide schema cache and a
// helper that answers the framework exception a piece of work raised.
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/tests/RaisedException.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"

#include <gtest/gtest.h>

namespace doctest {

using ::Raised;

// Adds the fixture schemas to the process-wide loader (once; later calls change nothing).
inline void UseFixtureSchemas()
{
    GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_DOCUMENT_SCHEMAS), true);
}

// True when the text loads with validation against the fixture schemas.
inline bool Validates(const _bstr_t& xmlText)
{
    UseFixtureSchemas();
    try {
        GetXMLLoader().Validate(_bstr_t("test"), xmlText, true);
        return true;
    } catch (const CBaseException& e) {
        ADD_FAILURE() << e.GetMessage().toUtf8();
        return false;
    }
}

inline std::string Utf8(const _bstr_t& text)
{
    return text.toUtf8();
}

} // namespace doctest
