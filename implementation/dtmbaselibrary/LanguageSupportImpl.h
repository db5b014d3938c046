#pragma once
// The process-wide language table: texts by key from an XML language file (every language in one
// file), the same XML as a text, or a binary language file (one language). An unknown key answers
// the missing-text marker followed by the key. Every operation takes the table's lock.
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "platform/msxml/XmlDocument.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

class CLanguageSupportImpl : public CLanguageSupport {
public:
    CLanguageSupportImpl();
    ~CLanguageSupportImpl() override;
    CLanguageSupportImpl(const CLanguageSupportImpl&) = delete;
    CLanguageSupportImpl& operator=(const CLanguageSupportImpl&) = delete;

    bool HasText(const _bstr_t& key) const override;
    // Loads the texts of `language` (a language id in decimal, "1033") from an XML language file.
    // Loading the same file with the same language again does nothing. Raises 526 for a file that
    // does not parse and 520 for a language the file does not list (or one that is not a decimal
    // number); the table is then unchanged.
    void SetLanguageFromFile(const _bstr_t& path, const _bstr_t& language, bool keepExisting) override;
    // Loads a binary language file; loading the same file again does nothing. Raises for a file that
    // cannot be opened or read (the table is then unchanged) and 515 for a file of 4 GiB or more.
    // The entries before a cut one are loaded.
    void SetLanguageFromBinaryFile(const _bstr_t& path, bool keepExisting) override;
    // As SetLanguageFromFile from a text, always parsed.
    void SetLanguageFromString(const _bstr_t& xmlText, const _bstr_t& language, bool keepExisting) override;
    _bstr_t GetText(const _bstr_t& key) const override;
    _bstr_t GetErrorTextKey(std::uint16_t errorId) const override;
    _bstr_t GetLanguage() const override;
    void Clear() override;
    void SetMissingTextMarker(const _bstr_t& marker) override;
    void SetText(const _bstr_t& key, const _bstr_t& text) override;

private:
    using Texts = std::vector<std::pair<_bstr_t, _bstr_t>>;

    // The texts of `language` in document order; raises 520 when the document does not list it.
    static Texts ReadLanguage(const msxml::XmlDocument& document, const _bstr_t& language);
    // Raises 520 unless the language id is a decimal number (it becomes part of a query).
    static void RequireLanguageId(const _bstr_t& language);
    void Fill(const Texts& newTexts, bool keepExisting);

    mutable std::recursive_mutex lock;
    _bstr_t languageFile;
    _bstr_t language;
    std::map<_bstr_t, _bstr_t> texts;
    _bstr_t missingTextMarker;
};
