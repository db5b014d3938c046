/*
 * Looks up texts by key at the DTM's base services and falls back to a default or a marked key.
 * Ask makes the one call to the DTM; TryGetText, GetText and Translate differ in what they do when
 * it has no answer. The English defaults sit in one table shared by all providers.
 */
#include "implementation/uiframework/core/TextProvider.h"

#include "implementation/uiframework/core/TextHelpers.h"
#include "implementation/uiframework/core/UITexts.h"
#include "platform/com/BstrT.h"
#include "implementation/uiframework/core/IDTMBaseServices2.h"
#include "platform/fdt/IDTMBaseServices.h"

#include <map>

namespace uiframework {

namespace {

// Filled by the first provider; used from user-interface threads only.
std::map<int, std::u16string>& defaultTexts()
{
    static std::map<int, std::u16string> table;
    return table;
}

std::u16string missing(const std::u16string& key) { return std::u16string(fdt::kMissingTextMarker) + key; }

} // namespace

CTextProvider::CTextProvider()
{
    auto& table = defaultTexts();
    // Later providers find the table filled and skip this.
    if (table.empty())
        for (const auto& row : texts::kDefaultTexts)
            table.emplace(row.number, std::u16string(row.text));
}

CTextProvider::~CTextProvider() = default;

void CTextProvider::SetBaseServices(IDTMBaseServices* services) { services_ = services; }
void CTextProvider::SetBaseServices2(IDTMBaseServices2* services) { services2_ = services; }

bool CTextProvider::Ask(const std::u16string& key, std::u16string& answer)
{
    _bstr_t keyText(key);
    BSTR text = nullptr;
    // Only one interface is asked: a failure of the second one does not lead to a try with the
    // first.
    const HRESULT hr = services2_ ? services2_->GetText(keyText.GetBSTR(), &text)
                       : services_ ? services_->GetText(keyText.GetBSTR(), &text)
                                   : E_NOINTERFACE;
    if (FAILED(hr))
        return false;
    // false hands the returned BSTR over without a copy, so result frees it.
    _bstr_t result(text, false);
    answer = std::u16string(result.view());
    return true;
}

bool CTextProvider::TryGetText(const std::u16string& key, std::u16string& out)
{
    out = missing(key);
    std::u16string answer;
    if (Ask(key, answer))
        out = answer;
    // A DTM may succeed and still answer with the marked key itself; the comparison counts that as
    // no text too.
    return out != missing(key);
}

std::u16string CTextProvider::GetTextOfKey(const std::u16string& key)
{
    std::u16string out;
    TryGetText(key, out);
    return out;
}

// Number 20 is asked as "UI_TEXT_20". Without an answer the default row is used, and a number
// without a row, such as 2, gives the marked key.
std::u16string CTextProvider::GetText(int number)
{
    const auto digits = std::to_string(number);
    const std::u16string key = std::u16string(texts::kNumberedKeyPrefix) + std::u16string(digits.begin(), digits.end());
    std::u16string out;
    if (TryGetText(key, out))
        return out;
    const auto& table = defaultTexts();
    const auto it = table.find(number);
    return it != table.end() ? it->second : missing(key);
}

std::u16string CTextProvider::Translate(const std::u16string& text)
{
    std::u16string answer;
    if (!Ask(text, answer))
        return text;
    // Any answer that starts with the marker counts as missing here, whatever follows it, so the
    // caller never sees a marked text in place of its own.
    if (answer.size() > 1 && StartsWith(answer, fdt::kMissingTextMarker))
        return text;
    return answer;
}

} // namespace uiframework
