#include "implementation/dtmbaselibrary/LanguageSupport.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"

#include <atomic>
#include <string>

namespace {

// Stands for the process-wide table until the language files can be loaded: a table that holds
// no text, so every error description falls back to the default English texts.
class CEmptyLanguageTable : public CLanguageSupport {
public:
    bool HasText(const _bstr_t&) const override { return false; }
    void SetLanguageFromFile(const _bstr_t&, const _bstr_t&, bool) override { refuse("SetLanguageFromFile"); }
    void SetLanguageFromBinaryFile(const _bstr_t&, bool) override { refuse("SetLanguageFromBinaryFile"); }
    void SetLanguageFromString(const _bstr_t&, const _bstr_t&, bool) override { refuse("SetLanguageFromString"); }
    _bstr_t GetText(const _bstr_t& key) const override { return _bstr_t("##") + key; }
    _bstr_t GetErrorTextKey(std::uint16_t errorId) const override { return MakeErrorTextKey(errorId); }
    _bstr_t GetLanguage() const override { return _bstr_t(); }
    void Clear() override {}
    void SetMissingTextMarker(const _bstr_t&) override {}
    void SetText(const _bstr_t&, const _bstr_t&) override {}

private:
    [[noreturn]] static void refuse(const char* operation)
    {
        const std::string method = std::string("CLanguageSupport::") + operation;
        throw CBaseException(FormatLocation(CallSite{method, SourceFileName(__FILE__), __LINE__}),
                             FrameworkError::NotSupported, _bstr_t());
    }
};

std::atomic<CLanguageSupport*> replacement{nullptr};

CLanguageSupport& ProcessLanguageSupport()
{
    static CEmptyLanguageTable table;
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

CLanguageSupport* ReplaceLanguageSupport(CLanguageSupport* languageSupport)
{
    return replacement.exchange(languageSupport, std::memory_order_acq_rel);
}

_bstr_t MakeErrorTextKey(std::uint16_t errorId)
{
    return _bstr_t(("ERROR_TEXT_" + std::to_string(errorId)).c_str());
}
