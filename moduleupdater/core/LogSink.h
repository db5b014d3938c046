#pragma once
// Where the module updater's protocol, flash and update steps write their log lines. The log window
// of the program implements it; the core writes through Logf, which formats like printf.
#include <mutex>
#include <string>
#include <vector>

namespace moduleupdater {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AddLog(const std::string& line) = 0;
};

// A log that keeps every line, for programs without a window and for tests.
class MemoryLog final : public LogSink {
public:
    void AddLog(const std::string& line) override;
    std::vector<std::string> Lines() const;
    void Clear();
    // True when some line contains the text.
    bool Contains(const std::string& text) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A log that drops every line.
class NullLog final : public LogSink {
public:
    void AddLog(const std::string&) override {}
};

void Logf(LogSink& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace moduleupdater
