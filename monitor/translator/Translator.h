#pragma once
// The user-interface translator: English texts of the program replaced by the texts of the chosen
// language, read from "lang.*.dat" files (TranslatorFormat.h). One translator serves a process;
// installing it (InstallTranslator) routes the shared code's texts (TranslateUiText) through it, and
// every window passes itself to TranslateForm (TranslateForm.h) once.
//
// Every operation may be called from any thread. Results are copies, so they stay valid whatever the
// translator does later.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

class TranslateNode;

class Translator {
public:
    // The database ("Translation database" with "Translations" and "Languages"), no file loaded, no
    // language selected.
    Translator();
    // Uninstalls the translator when it is the installed one.
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Language files are stored scrambled; set before files are added (the monitor sets it).
    void SetScrambledFiles(bool scrambled);

    // Adds every regular file of the folder whose name matches the pattern (letter case ignored, as the
    // files may come from a Windows installation), in name order, each with index depth 4. The number
    // of files that yielded at least one language; -1 when no file matches.
    int AddLanguageFolder(const std::filesystem::path& folder, const std::string& pattern);
    // Reads one file into the database; the first call fixes the index depth (a negative one counts as
    // 0). The number of language columns; 0 when the file cannot be read or decoded or has no line
    // feed; -4 when its header line has no tab. A later file overrides an earlier one's texts.
    int AddLanguageFile(const std::filesystem::path& path, int indexDepth);

    int LanguageCount() const;
    // Null for an index outside 0..count-1.
    std::optional<std::string> LanguageName(int index) const;
    // The index of the language of that name, letter case ignored; -1 when none.
    int LanguageIndex(std::string_view name) const;
    // Null when no language is selected.
    std::optional<std::string> CurrentLanguageName() const;
    // The index when it names a language, else -1 with no language selected. Without a loaded file
    // nothing is selected either.
    int SelectLanguage(int index);
    int SelectLanguageByName(std::string_view name);

    // The non-empty translation in the current language, else the text itself (a null text gives the
    // empty one). A key without a slot for the language is tried again with each one '&' removed in
    // turn; an empty slot means "not translated" and stops the search.
    std::string TranslateText(std::string_view text);
    std::string TranslateText(const char* text);
    // As TranslateText, cut to 10239 characters: the form of every text TranslateForm sets.
    std::string TranslateToBuffer(std::string_view text);
    std::string TranslateToBuffer(const char* text);

    // Lookups since construction, and since TakeRecentLookups last took the count.
    int LookupCount() const;
    int TakeRecentLookups();

    // Called for every text looked up, with whether the current language has a text for it; the check
    // of the shipped language files uses it. It runs under the translator's lock and must not call the
    // translator. An empty function removes it.
    using LookupObserver = std::function<void(std::string_view text, bool found)>;
    void SetLookupObserver(LookupObserver observer);

    // 1 until a language file was read, then 2.
    int State() const;
    int CurrentLanguage() const;
    int IndexDepth() const;

private:
    struct Database;
    friend void InstallTranslator(Translator* translator);
    std::shared_ptr<Database> db_;
};

// Makes the translator the process's one and plugs it into SetTextTranslation; null uninstalls.
void InstallTranslator(Translator* translator);
// The installed translator, null when none.
Translator* InstalledTranslator();

} // namespace monitor
