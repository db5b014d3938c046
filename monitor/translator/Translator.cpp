/*
 * Holds the language database and answers text lookups from it. AddLanguageFile turns the lines of
 * a file into entries with one text slot per language, SelectLanguage chooses the slot, and both
 * TranslateText and the installed text hook end in Database::translate. One lock covers the
 * database; of the Database methods only translate takes it, the others expect the caller to hold
 * it. Calls belong in the order SetScrambledFiles, files, language, since no language can be
 * selected before a file is loaded.
 */
#include "monitor/translator/Translator.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/translator/LanguageFile.h"
#include "monitor/translator/TextEncoding.h"
#include "monitor/translator/TranslateNode.h"
#include "monitor/translator/TranslationCheck.h"
#include "monitor/translator/TranslatorFormat.h"

#include <algorithm>
#include <atomic>
#include <fnmatch.h>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace monitor {

using namespace translation;

namespace {

std::atomic<Translator*> installedTranslator{nullptr};

// Folds only A to Z; other bytes, including those of multi-byte UTF-8 characters, must be equal.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

StorageNode* childAt(const StorageNode* parent, int index)
{
    return StorageNode::Navigate(NavigateSiblingAt, parent->GetFirstChild(), index);
}

} // namespace

// The database with everything that changes, under one lock. The translator and the installed text
// hook share it, so a hook call racing with the translator's end still finds it alive.
struct Translator::Database {
    mutable std::mutex lock;
    // The root owns the whole tree. The two pointers below and those in entries only refer into
    // it, so a node must not be removed while they are in use.
    TranslateNode root{kDatabaseRootName};
    TranslateNode* translations = nullptr;
    TranslateNode* languages = nullptr;
    // Each key's entry: a node named by the key whose child i holds the text for language i (an empty
    // value: not translated). Keys are compared exactly.
    std::unordered_map<std::string, TranslateNode*> entries;
    int state = kStateReady;
    int currentLanguage = kNoLanguage;
    // Negative until the first AddLanguageFile call fixes it.
    int indexDepth = -1;
    bool filesScrambled = false;
    int lookupCount = 0;
    int recentLookupCount = 0;
    LookupObserver observer;

    Database()
    {
        auto t = std::make_unique<TranslateNode>(kTranslationsName);
        auto l = std::make_unique<TranslateNode>(kLanguagesName);
        translations = t.get();
        languages = l.get();
        root.AddChild(std::move(t));
        root.AddChild(std::move(l));
    }

    // Returns the index of an existing language of that name, so a second file with the same
    // language writes into the same slots. A new one goes to the end, which keeps earlier indices
    // valid.
    int addLanguage(const std::string& name)
    {
        if (const StorageNode* existing = languages->FindChild(name.c_str()))
            return existing->IndexAmongSiblings();
        languages->AddChild(std::make_unique<TranslateNode>(name.c_str()));
        return languages->GetChildCount() - 1;
    }

    // Slots are addressed by position, so missing ones are filled with empty nodes first: a new
    // key stored for language 2 gets children 0, 1 and 2. An empty text still creates the slot but
    // does not overwrite what an earlier file stored there; a non-empty one replaces it.
    void store(const std::string& key, int language, const std::string& text)
    {
        if (key.empty())
            return;
        auto found = entries.find(key);
        if (found == entries.end()) {
            auto entry = std::make_unique<TranslateNode>(key.c_str());
            found = entries.emplace(key, entry.get()).first;
            translations->AddChild(std::move(entry));
        }
        TranslateNode* entry = found->second;
        while (entry->GetChildCount() <= language)
            entry->AddChild(std::make_unique<TranslateNode>());
        if (!text.empty())
            childAt(entry, language)->SetValue(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }

    // The key's text slot in the current language; null when the key is unknown or has no slot.
    const StorageNode* slotOf(const std::string& key) const
    {
        // The caller must have ruled out a negative currentLanguage, which would pass the count
        // test.
        const auto found = entries.find(key);
        if (found == entries.end() || found->second->GetChildCount() <= currentLanguage)
            return nullptr;
        return childAt(found->second, currentLanguage);
    }

    // Runs with the lock held, so an observer that called the translator would block on the same
    // mutex. Empty texts are not reported.
    std::optional<std::string> lookup(std::string_view text)
    {
        std::optional<std::string> found = find(text);
        if (observer && !text.empty())
            observer(text, found.has_value());
        return found;
    }

    std::optional<std::string> find(std::string_view text)
    {
        if (text.empty())
            return std::nullopt;
        // Counted before the state is checked, so lookups without a loaded file or a selected
        // language count as well.
        ++lookupCount;
        ++recentLookupCount;
        if (state != kStateLoaded || currentLanguage < 0)
            return std::nullopt;
        std::string key(text);
        // The exact text goes first, so a key stored with its '&' takes precedence over one
        // without.
        const StorageNode* slot = slotOf(key);
        // The same text with its accelerator mark: each '&' left out in turn.
        for (std::size_t amp = key.find('&'); !slot && amp != std::string::npos; amp = key.find('&', amp + 1)) {
            // Starts from the full key each time, so only one '&' is ever missing: "&Save && Exit"
            // tries "Save && Exit" and then "&Save & Exit", but never "Save & Exit".
            std::string without = key;
            without.erase(amp, 1);
            slot = slotOf(without);
        }
        if (!slot || slot->GetValueLength() == 0)
            return std::nullopt;
        const auto& value = slot->GetValue();
        return std::string(value.begin(), value.end());
    }

    // The single entry point for translations, shared by the translator and the hook. The result
    // is a copy made under the lock, so later database changes do not affect it.
    std::string translate(std::string_view text)
    {
        std::lock_guard guard(lock);
        auto translated = lookup(text);
        return translated ? std::move(*translated) : std::string(text);
    }
};

Translator::Translator() : db_(std::make_shared<Database>()) {}

// Clears the hook only if this translator is the installed one, so destroying another leaves the
// active one in place.
Translator::~Translator()
{
    if (installedTranslator.load() == this)
        InstallTranslator(nullptr);
}

void Translator::SetScrambledFiles(bool scrambled)
{
    std::lock_guard guard(db_->lock);
    db_->filesScrambled = scrambled;
}

// Takes no lock itself, because AddLanguageFile locks the same non-recursive mutex for each file.
int Translator::AddLanguageFolder(const std::filesystem::path& folder, const std::string& pattern)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overloads do not throw on file system errors. A folder that cannot be opened
    // leaves the list empty and gives -1; an error on the way ends the scan with the files found
    // so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)
            && fnmatch(pattern.c_str(), it->path().filename().c_str(), FNM_CASEFOLD) == 0)
            files.push_back(it->path());
    }
    if (files.empty())
        return -1;
    // Sorted, so the languages get the same indices on every machine.
    std::sort(files.begin(), files.end());
    int withLanguages = 0;
    // Files that give 0 or the negative header result are not counted, and the remaining files are
    // still read.
    for (const auto& file : files)
        if (AddLanguageFile(file, kFolderIndexDepth) > 0)
            ++withLanguages;
    return withLanguages;
}

int Translator::AddLanguageFile(const std::filesystem::path& path, int indexDepth)
{
    std::lock_guard guard(db_->lock);
    Database& db = *db_;
    // Fixed before the file is read, so even a file that then fails settles the depth.
    if (db.indexDepth < 0)
        db.indexDepth = std::max(indexDepth, 0);
    const LanguageFile file = LoadLanguageFile(path, db.filesScrambled);
    if (file.result != langfile::kReadOk)
        return 0;
    const auto& header = file.lines.front();
    // The first field belongs to the key column: a header of three fields gives two languages.
    const int columns = static_cast<int>(header.size()) - 1;
    if (columns <= 0)
        return langfile::kHeaderWithoutTab;

    // Keys are decoded once for all columns. The header line is included so that keys[i] and
    // file.lines[i] share an index; the loop below starts at 1 to leave it out.
    std::vector<std::string> keys;
    keys.reserve(file.lines.size());
    for (const auto& line : file.lines)
        keys.push_back(DecodeEscapes(line.front()));
    for (int column = 1; column <= columns; ++column) {
        const int language = db.addLanguage(header[column]);
        for (std::size_t i = 1; i < file.lines.size(); ++i) {
            const auto& line = file.lines[i];
            const std::string& key = line.front();
            // A line with fewer fields than the header counts as untranslated in the missing
            // columns.
            std::string_view translation = static_cast<std::size_t>(column) < line.size() ? line[column] : std::string_view();
            // A translation that lost a tag, a format specifier or a blank of its key is not used.
            if (!translation.empty() && !TranslationStructureMatches(key, translation))
                translation = {};
            // Decoding comes after the comparison, which therefore sees key and translation both
            // in their raw form. A rejected translation is stored as empty, so a slot exists but
            // an earlier file's text stays.
            db.store(keys[i], language, DecodeEscapes(translation));
        }
    }
    // Reached only with at least one language column; a failed file leaves the state as it was.
    db.state = kStateLoaded;
    return columns;
}

int Translator::LanguageCount() const
{
    std::lock_guard guard(db_->lock);
    return db_->languages->GetChildCount();
}

std::optional<std::string> Translator::LanguageName(int index) const
{
    std::lock_guard guard(db_->lock);
    if (index < 0 || index >= db_->languages->GetChildCount())
        return std::nullopt;
    return std::string(childAt(db_->languages, index)->GetName());
}

// The first match wins if two names differ only in letter case.
int Translator::LanguageIndex(std::string_view name) const
{
    std::lock_guard guard(db_->lock);
    int index = 0;
    for (const StorageNode* language = db_->languages->GetFirstChild(); language; language = language->GetNext(), ++index)
        if (equalIgnoringCase(language->GetName(), name))
            return index;
    return kNoLanguage;
}

// Locks twice, once per call. The index stays valid in between because languages are only ever
// appended.
std::optional<std::string> Translator::CurrentLanguageName() const
{
    return LanguageName(CurrentLanguage());
}

// A failed selection also drops the previous language, so lookups then return the original texts.
int Translator::SelectLanguage(int index)
{
    std::lock_guard guard(db_->lock);
    Database& db = *db_;
    if (db.state != kStateLoaded || index < 0 || index >= db.languages->GetChildCount()) {
        db.currentLanguage = kNoLanguage;
        return kNoLanguage;
    }
    db.currentLanguage = index;
    return index;
}

// An unknown name becomes kNoLanguage and thus clears the selection.
int Translator::SelectLanguageByName(std::string_view name)
{
    return SelectLanguage(LanguageIndex(name));
}

std::string Translator::TranslateText(std::string_view text)
{
    return db_->translate(text);
}

std::string Translator::TranslateText(const char* text)
{
    return text ? TranslateText(std::string_view(text)) : std::string();
}

std::string Translator::TranslateToBuffer(std::string_view text)
{
    std::string translated = TranslateText(text);
    // The prefix is never longer than the text, so resize only shortens, and it cuts between
    // characters.
    translated.resize(Utf8PrefixBytes(translated, kMaxPropertyCharacters));
    return translated;
}

std::string Translator::TranslateToBuffer(const char* text)
{
    return text ? TranslateToBuffer(std::string_view(text)) : std::string();
}

int Translator::LookupCount() const
{
    std::lock_guard guard(db_->lock);
    return db_->lookupCount;
}

void Translator::SetLookupObserver(LookupObserver observer)
{
    std::lock_guard guard(db_->lock);
    db_->observer = std::move(observer);
}

int Translator::TakeRecentLookups()
{
    std::lock_guard guard(db_->lock);
    // Reads and resets in one step under the lock, so no lookup is lost between two calls.
    return std::exchange(db_->recentLookupCount, 0);
}

int Translator::State() const
{
    std::lock_guard guard(db_->lock);
    return db_->state;
}

int Translator::CurrentLanguage() const
{
    std::lock_guard guard(db_->lock);
    return db_->currentLanguage;
}

int Translator::IndexDepth() const
{
    std::lock_guard guard(db_->lock);
    return db_->indexDepth;
}

void InstallTranslator(Translator* translator)
{
    installedTranslator.store(translator);
    // The hook captures the shared database rather than the translator, so a call still running
    // while the translator is destroyed keeps its data alive.
    if (translator)
        SetTextTranslation([db = translator->db_](const std::string& text) { return db->translate(text); });
    else
        SetTextTranslation({});
}

Translator* InstalledTranslator()
{
    return installedTranslator.load();
}

} // namespace monitor
