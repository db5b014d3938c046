#pragma once
#include "implementation/dtmbaselibrary/CriticalSection.h"
#include "implementation/dtmbaselibrary/Event.h"
#include "implementation/dtmbaselibrary/ProgressTicker.h"
#include "implementation/dtmbaselibrary/ThreadInfo.h"
#include "platform/win32/Clock.h"

#include <memory>

class CProgressTickerImpl : public CProgressTicker {
public:
    // The clock times the intervals and durations.
    explicit CProgressTickerImpl(win32::Clock& clock = win32::Clock::system());
    ~CProgressTickerImpl() override;

    bool Start(IDTMNotification* target, IProgressCompletion* completion, bool show) override;
    void Stop() override;
    bool RunProgress(std::uint32_t intervalMs, int percentStep, const _bstr_t& title) override;
    bool RunProgress(std::uint32_t intervalMs, std::uint32_t durationMs, const _bstr_t& title) override;
    State WaitUntilStopped(bool pumpMessages) override;
    State GetState() override;

private:
    // What one round of the worker reads; copied under the lock.
    struct Settings {
        IDTMNotification* target;
        IProgressCompletion* completion;
        bool show;
        std::uint32_t interval;
        std::uint32_t duration;
        int percentStep;
        _bstr_t title;
    };
    Settings settings();
    void setState(State state);
    // Begins a run of the given kind; false when signalling fails.
    bool beginRunLocked(State kind);

    std::uint32_t WorkerThread();
    void notify(const Settings& settings, std::uint16_t percent, bool show);
    // Waits until `deadline` on the clock; true when quit or stop was signalled first.
    bool waitUntil(win32::Clock::TimePoint deadline);
    void stepLoop(win32::Clock::TimePoint start);
    void durationLoop(win32::Clock::TimePoint start);

    win32::Clock& clock_;
    Threading::CCriticalSection lock_;
    IDTMNotification* target_ = nullptr;
    IProgressCompletion* completion_ = nullptr;
    std::uint32_t duration_ = 0xFFFFFFFFu;
    std::uint32_t interval_ = 0;
    int percentStep_ = 0;
    _bstr_t title_;
    bool show_ = true;
    std::unique_ptr<Threading::CEvent> startEvent_;
    std::unique_ptr<Threading::CEvent> stopEvent_;
    std::unique_ptr<Threading::CEvent> quitEvent_;
    State state_ = Stopped;
    Threading::ThreadInfo thread_;
};

// A new ticker owned by the caller; null when it cannot be allocated.
CProgressTicker* CreateProgressTicker();
