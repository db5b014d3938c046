// The shipped language files hold a text for every key the DTM, its framework and its user
// interfaces look up. The keys are gathered from the sources: the key tables (*Texts.h) of the DTM
// and its controls, every key the code hands to GetLanguageText, the FDT application ids the
// function manager names its standard functions by, the framework's numbered texts and the labels of
// the controls' layout descriptions.
#include "implementation/dtmbaselibrary/FdtEnumerationTexts.h"
#include "implementation/dtmbaselibrary/LanguageSupportImpl.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/Bremiton/BremitonTexts.h"
#include "implementation/ui/Corvisel/CorviselTexts.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "implementation/ui/Elmquiss/ElmquissTexts.h"
#include "implementation/uiframework/core/UITexts.h"
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSources = ZX_SOURCE_ROOT;
const fs::path kLanguageFiles = ZX_LANGUAGE_FILES;

// A language key: upper-case words joined by "_" ("BUTTON_LABEL_OK").
const std::regex kKey(R"(^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$)");

std::string Read(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> SourcesUnder(const fs::path& folder, const std::string& ending)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSources / folder)) {
        const std::string path = entry.path().generic_string();
        if (entry.is_regular_file() && path.ends_with(ending) && path.find("/tests/") == std::string::npos &&
            path.find("/fuzz/") == std::string::npos)
            files.push_back(entry.path());
    }
    return files;
}

// Where each key comes from, for the failure message.
using Keys = std::map<std::string, std::string>;

// The key tables: every upper-case key literal of the DTM's and the controls' *Texts.h files, but the
// names of DTM items (declared as "...Item..."), which are asked of the DTM, not of the language.
void AddKeyTables(Keys& keys)
{
    const std::regex literal(R"re(u?"([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)")re");
    const std::regex declaration(R"(\b(\w+)\s*(\[\])?\s*=)");
    const std::regex itemName(R"((^|_)[Ii]tem)");
    for (const char* folder : {"implementation/dtm", "implementation/ui"})
        for (const fs::path& file : SourcesUnder(folder, "Texts.h")) {
            std::istringstream lines(Read(file));
            for (std::string line; std::getline(lines, line);) {
                std::smatch declared;
                if (std::regex_search(line, declared, declaration) && std::regex_search(declared[1].str(), itemName))
                    continue;
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
                    keys.emplace((*it)[1].str(), file.filename().string());
            }
        }
}

// The keys the code hands to GetLanguageText: a literal, or a constant of a *Texts.h file.
void AddLookups(Keys& keys)
{
    std::map<std::string, std::string> constants;
    const std::regex definition(R"re(constexpr[^=;]*\b(\w+)\s*(?:\[\])?\s*=\s*u?"([A-Za-z][A-Za-z0-9_]*)")re");
    for (const fs::path& file : SourcesUnder("implementation", "Texts.h")) {
        const std::string text = Read(file);
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
            constants.emplace((*it)[1].str(), (*it)[2].str());
    }
    const std::regex call(R"re(GetLanguageText\(\s*(?:_bstr_t\(\s*)?(?:\w+::)*(\w+|"[^"]*"))re");
    for (const char* folder : {"implementation/dtm", "implementation/dtmbaselibrary"})
        for (const fs::path& file : SourcesUnder(folder, ".cpp")) {
            const std::string text = Read(file);
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                const std::string argument = (*it)[1].str();
                if (argument.front() == '"')
                    keys.emplace(argument.substr(1, argument.size() - 2), file.filename().string());
                else if (const auto constant = constants.find(argument); constant != constants.end())
                    keys.emplace(constant->second, file.filename().string());
            }
        }
}

// The labels of the controls' layout descriptions that are keys; every description must load.
void AddLayoutDescriptions(Keys& keys)
{
    for (const char16_t* layout : {ardelune::g_layoutDescription, bremiton::g_layoutDescription,
                                   corvisel::g_layoutDescription, dantrevo::g_layoutDescription,
                                   elmquiss::g_layoutDescription}) {
        msxml::XmlDocument document;
        const std::string text = _bstr_t(std::u16string_view(layout)).toUtf8();
        ASSERT_TRUE(document.loadXml(text)) << text;
        for (const msxml::XmlNode& label : document.selectNodes("//@label")) {
            const std::string value = label.nodeValue().value_or("");
            if (std::regex_match(value, kKey))
                keys.emplace(value, "layout description");
        }
    }
}

Keys GatheredKeys()
{
    Keys keys;
    AddKeyTables(keys);
    const std::size_t fromTables = keys.size();
    AddLookups(keys);
    EXPECT_GT(fromTables, 50u) << "the key tables were not found under " << kSources;
    EXPECT_GT(keys.size(), fromTables) << "no key handed to GetLanguageText was found";
    AddLayoutDescriptions(keys);
    // The standard functions' labels: their FDT application ids.
    for (long id = 1; id <= 16; ++id)
        keys.emplace(ApplicationIdToString(id).toUtf8(), "FDT application id");
    // The framework's numbered texts, asked of the DTM before their built-in English.
    for (const auto& row : uiframework::texts::kDefaultTexts)
        keys.emplace("UI_TEXT_" + std::to_string(row.number), "UITexts.h");
    return keys;
}

TEST(LanguageFile, TheEnglishFileHoldsATextForEveryKeyTheSourcesLookUp)
{
    CLanguageSupportImpl english;
    ASSERT_NO_THROW(english.SetLanguageFromFile(_bstr_t((kLanguageFiles / "1033" / "libOsmarel_1033.xml").string().c_str()),
                                                "1033", false));
    std::string missing;
    for (const auto& [key, source] : GatheredKeys()) {
        const _bstr_t name(key.c_str());
        if (!english.HasText(name) || english.GetText(name).length() == 0 || english.GetText(name).toUtf8() == key)
            missing += "\n  " + key + " (" + source + ")";
    }
    EXPECT_TRUE(missing.empty()) << "keys without an English text:" << missing;
}

// The placeholders of a text ("{0}", "{min}"), in order.
std::vector<std::string> Placeholders(const std::string& text)
{
    static const std::regex placeholder(R"(\{\w+\})");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.push_back(it->str());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(LanguageFile, EveryOtherLanguageTranslatesEveryEnglishKeyWithItsPlaceholders)
{
    CLanguageSupportImpl english;
    english.SetLanguageFromFile(_bstr_t((kLanguageFiles / "1033" / "libOsmarel_1033.xml").string().c_str()), "1033",
                                false);
    msxml::XmlDocument englishFile;
    ASSERT_TRUE(englishFile.load((kLanguageFiles / "1033" / "libOsmarel_1033.xml").string()));
    std::size_t languages = 0;
    for (const auto& folder : fs::directory_iterator(kLanguageFiles)) {
        const std::string language = folder.path().filename().string();
        if (language == "1033")
            continue;
        ++languages;
        CLanguageSupportImpl other;
        ASSERT_NO_THROW(other.SetLanguageFromFile(
            _bstr_t((folder.path() / ("libOsmarel_" + language + ".xml")).string().c_str()), _bstr_t(language.c_str()),
            false))
            << language;
        for (const msxml::XmlNode& key : englishFile.selectNodes("//text/@key")) {
            const _bstr_t name(key.nodeValue().value_or("").c_str());
            ASSERT_TRUE(other.HasText(name)) << language << ": " << name.toUtf8();
            EXPECT_EQ(Placeholders(other.GetText(name).toUtf8()), Placeholders(english.GetText(name).toUtf8()))
                << language << ": " << name.toUtf8();
        }
    }
    EXPECT_GT(languages, 0u);
}

} // namespace
