/*
 * Gives access to one shared language table, which a replacement pointer can override; each lookup
 * reads that pointer anew.
 */
#include "implementation/dtmbaselibrary/LanguageSupport.h"

#include "implementation/dtmbaselibrary/LanguageSupportImpl.h"

#include <atomic>
#include <string>

namespace {

std::atomic<CLanguageSupport*> replacement{nullptr};

CLanguageSupport& ProcessLanguageSupport()
{
    // Built on first use, so other static initialisers can already ask for texts.
    static CLanguageSupportImpl table;
    return table;
}

} // namespace

CLanguageSupport& GetLanguageSupport()
{
    CLanguageSupport* table = replacement.load(std::memory_order_acquire);
    return table != nullptr ? *table : ProcessLanguageSupport();
}

_bstr_t GetLanguageText(const _bstr_t& key)
{
    return GetLanguageSupport().GetText(key);
}

// Ownership does not move: the caller keeps the replacement alive while it is installed.
CLanguageSupport* ReplaceLanguageSupport(CLanguageSupport* languageSupport)
{
    return replacement.exchange(languageSupport, std::memory_order_acq_rel);
}

_bstr_t MakeErrorTextKey(std::uint16_t errorId)
{
    return _bstr_t(("ERROR_TEXT_" + std::to_string(errorId)).c_str());
}
