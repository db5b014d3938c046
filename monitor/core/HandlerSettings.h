#pragma once
// The settings the device handler and the polling threads read while they run: the main window owns
// one, keeps it in step with its settings window and hands it to the handler. Every field is read by
// many threads without a lock, hence atomic.
#include <atomic>
#include <cstdint>

namespace monitor {

struct HandlerSettings {
    std::atomic<bool> refreshEnabled{false};
    std::atomic<std::uint32_t> refreshIntervalMinutes{0};
    std::atomic<std::uint32_t> responseTimeoutMs{5000};
    // The main window's copy of LogToFile: failed device operations write their log when it is on.
    std::atomic<bool> logToFile{false};
};

} // namespace monitor
