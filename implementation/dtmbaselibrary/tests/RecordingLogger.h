/*
 * Captures log entries and serves texts without touching files. Each constructor swaps the object
 * in and keeps the one it displaced, and each destructor puts that one back, so nested objects of
 * one kind must end in the reverse order of their creation. The logger lets every entry through
 * and leads Trace and Log into Write; the language table answers from a map filled by SetText.
 */
#pragma once
// Test helpers: a logger that records its entries and a language table held in memory, each put in
// place of the process-wide one for the life of the object.
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "platform/fdt/IDTMBaseServices.h"

#include <map>
#include <string>
#include <vector>

namespace dtmtest {

// Holds its own copies of the strings, so an entry stays valid after the logged call has returned.
struct LogEntry {
    long kind = 0;
    long level = 0;
    std::u16string component;
    std::u16string location;
    std::u16string text;
    std::u16string details;
};

class RecordingLogger : public CLogger {
public:
    RecordingLogger() { previous_ = ReplaceLogger(this); }
    ~RecordingLogger() override { ReplaceLogger(previous_); }
    // A copy would not be registered, yet its destructor would put the previous logger back while
    // this one is still in use.
    RecordingLogger(const RecordingLogger&) = delete;
    RecordingLogger& operator=(const RecordingLogger&) = delete;

    bool Trace(const _bstr_t& text) override { return Write(LOG_KIND_DIRECT, LOG_LEVEL_INFO, {}, {}, text, {}); }
    bool Write(long kind, long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
               const _bstr_t& details) override
    {
        // The list has no lock, so entries must come from one thread at a time.
        entries.push_back({kind, level, component.str(), location.str(), text.str(), details.str()});
        return true;
    }
    bool Log(long level, const _bstr_t& component, const _bstr_t& location, const _bstr_t& text,
             const _bstr_t& details) override
    {
        return Write(LOG_KIND_DEFAULT, level, component, location, text, details);
    }
    // Accepts any configuration and ignores it: no level filter ever applies here.
    bool Configure(const _bstr_t&) override { return true; }

    std::vector<LogEntry> entries;

private:
    CLogger* previous_ = nullptr;
};

class MemoryLanguageTable : public CLanguageSupport {
public:
    MemoryLanguageTable() { previous_ = ReplaceLanguageSupport(this); }
    ~MemoryLanguageTable() override { ReplaceLanguageSupport(previous_); }
    MemoryLanguageTable(const MemoryLanguageTable&) = delete;
    MemoryLanguageTable& operator=(const MemoryLanguageTable&) = delete;

    bool HasText(const _bstr_t& key) const override { return texts_.count(key) != 0; }
    // The loading methods do nothing, so the table holds just what SetText put there.
    void SetLanguageFromFile(const _bstr_t&, const _bstr_t&, bool) override {}
    void SetLanguageFromBinaryFile(const _bstr_t&, bool) override {}
    void SetLanguageFromString(const _bstr_t&, const _bstr_t&, bool) override {}
    _bstr_t GetText(const _bstr_t& key) const override
    {
        const auto found = texts_.find(key);
        // A missing text gives the marker followed by the key, so a failed comparison shows which
        // key was asked for. The marker is fixed, as SetMissingTextMarker is ignored.
        return found == texts_.end() ? _bstr_t(fdt::kMissingTextMarker) + key : found->second;
    }
    _bstr_t GetErrorTextKey(std::uint16_t errorId) const override { return MakeErrorTextKey(errorId); }
    _bstr_t GetLanguage() const override { return _bstr_t("1033"); }
    void Clear() override { texts_.clear(); }
    void SetMissingTextMarker(const _bstr_t&) override {}
    // A second text for the same key replaces the first.
    void SetText(const _bstr_t& key, const _bstr_t& text) override { texts_[key] = text; }

private:
    std::map<_bstr_t, _bstr_t> texts_;
    CLanguageSupport* previous_ = nullptr;
};

} // namespace dtmtest
