#pragma once
// The process-wide language table: user-visible texts by key. The framework's error texts use the
// keys "ERROR_TEXT_<id>".
#include "platform/com/BstrT.h"

#include <cstdint>

class CLanguageSupport {
public:
    virtual ~CLanguageSupport() = default;
    virtual bool HasText(const _bstr_t& key) const = 0;
    virtual void SetLanguageFromFile(const _bstr_t& path, const _bstr_t& language, bool keepExisting) = 0;
    virtual void SetLanguageFromBinaryFile(const _bstr_t& path, bool keepExisting) = 0;
    virtual void SetLanguageFromString(const _bstr_t& xmlText, const _bstr_t& language, bool keepExisting) = 0;
    // The key's text; for an unknown key the missing-text marker followed by the key.
    virtual _bstr_t GetText(const _bstr_t& key) const = 0;
    // "ERROR_TEXT_" followed by the id in decimal.
    virtual _bstr_t GetErrorTextKey(std::uint16_t errorId) const = 0;
    virtual _bstr_t GetLanguage() const = 0;
    virtual void Clear() = 0;
    virtual void SetMissingTextMarker(const _bstr_t& marker) = 0;
    virtual void SetText(const _bstr_t& key, const _bstr_t& text) = 0;
};

// The process-wide language table (or the one ReplaceLanguageSupport put in its place).
CLanguageSupport& GetLanguageSupport();
// GetText of the process-wide table.
_bstr_t GetLanguageText(const _bstr_t& key);

// Puts another table in place of the process-wide one (tests); null restores it. Returns the table
// that was in place before (null for the process-wide one).
CLanguageSupport* ReplaceLanguageSupport(CLanguageSupport* languageSupport);

// "ERROR_TEXT_" followed by the id in decimal.
_bstr_t MakeErrorTextKey(std::uint16_t errorId);
