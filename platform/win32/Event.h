#pragma once
// An event as CreateEvent makes it: a manual-reset event stays set until reset and releases every
// wait; an auto-reset event releases one wait and is cleared by it.
#include "platform/win32/Waitable.h"

namespace win32 {

class Event final : public Waitable {
public:
    enum class Reset { Manual, Auto };
    explicit Event(Reset reset = Reset::Manual, bool initiallySet = false);

    void set();
    void reset();
    // Whether the event is set, without taking it (an auto-reset event stays set).
    bool isSet() const;
    // Waits for this event alone (WaitForSingleObject): WAIT_OBJECT_0 or WAIT_TIMEOUT.
    std::uint32_t wait(std::uint32_t timeoutMs, Clock& clock = Clock::system()) { return waitForOne(*this, timeoutMs, clock); }

private:
    bool acquireLocked() override;

    const bool autoReset_;
    bool set_;
};

} // namespace win32
