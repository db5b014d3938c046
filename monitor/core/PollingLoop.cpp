#include "monitor/core/PollingLoop.h"

#include "platform/net/TcpSocket.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <vector>

namespace monitor {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A loop with work ahead wakes once a tick: it reads the answers that came in during the tick with
// one poll() and ends the pauses that ended during it, so a thousand stations cost a few hundred
// wake-ups a second, each of which reads and sends a burst of exchanges (a data server is woken
// once for a burst of requests rather than for each). An answer is read, and a pause ends, at most
// a tick late; the lateness of a pause is made up for by the next one (MaxCatchUpUs).
constexpr int TickMs = 2;
// The longest sleep of a loop with nothing to read: how soon it takes on a new station or hears a stop.
constexpr int IdleSliceMs = 50;
// How much of a pause's lateness the answer to the request sent after it may make up for.
constexpr std::int64_t MaxCatchUpUs = 10000;

// Coroutine frames are kept by size in steps of FrameGrain up to FrameClasses steps; larger ones go
// to the allocator. A thread keeps at most KeptFramesPerClass of a size (a loop of a thousand
// stations needs about as many at the most).
constexpr std::size_t FrameGrain = 64;
constexpr std::size_t FrameClasses = 32;
constexpr unsigned KeptFramesPerClass = 1024;

struct FreeFrame {
    FreeFrame* next;
};

// Trivially destructible, so it stays usable while the thread's other objects are destroyed.
struct FrameLists {
    FreeFrame* heads[FrameClasses];
    unsigned counts[FrameClasses];
    bool closed; // the thread is ending: frames go back to the allocator
};
thread_local FrameLists frameLists{};

// Gives the kept frames back as the thread ends.
struct FrameListsCloser {
    ~FrameListsCloser()
    {
        for (std::size_t c = 0; c < FrameClasses; ++c) {
            while (FreeFrame* frame = frameLists.heads[c]) {
                frameLists.heads[c] = frame->next;
                ::operator delete(frame);
            }
            frameLists.counts[c] = 0;
        }
        frameLists.closed = true;
    }
};

// The class of a frame of that size, or FrameClasses for one the lists do not keep.
std::size_t frameClass(std::size_t bytes)
{
    const std::size_t steps = (bytes + FrameGrain - 1) / FrameGrain;
    return steps == 0 || steps > FrameClasses ? FrameClasses : steps - 1;
}

} // namespace

void* AllocatePollFrame(std::size_t bytes)
{
    const std::size_t c = frameClass(bytes);
    if (c == FrameClasses)
        return ::operator new(bytes);
    FrameLists& lists = frameLists;
    if (FreeFrame* frame = lists.heads[c]) {
        lists.heads[c] = frame->next;
        --lists.counts[c];
        return frame;
    }
    return ::operator new((c + 1) * FrameGrain);
}

void FreePollFrame(void* frame, std::size_t bytes) noexcept
{
    const std::size_t c = frameClass(bytes);
    FrameLists& lists = frameLists;
    if (c == FrameClasses || lists.closed || lists.counts[c] >= KeptFramesPerClass) {
        ::operator delete(frame);
        return;
    }
    static thread_local FrameListsCloser closer;
    (void)closer;
    auto* kept = static_cast<FreeFrame*>(frame);
    kept->next = lists.heads[c];
    lists.heads[c] = kept;
    ++lists.counts[c];
}

class PollingLoop {
public:
    explicit PollingLoop(win32::Clock& clock) : clock_(clock) {}

    static void Start(PollContext& context);
    void NoteStop() { stopsAsked_ = true; }

    void AddSocketWait(PollContext& context)
    {
        context.waitSinceUs_ = NowUs();
        socketWaits_.push_back(&context);
    }
    void AddPause(PollContext& context, int milliseconds);
    void AddOffLoop(PollContext& context) { offLoopWaits_.push_back(&context); }

private:
    struct Timer {
        std::int64_t dueUs;
        std::uint64_t waitNumber;
        PollContext* context;
        bool operator>(const Timer& other) const { return dueUs > other.dueUs; }
    };

    // Loops and the stations waiting to be taken on, with their lock.
    struct Registry {
        std::mutex lock;
        std::vector<std::shared_ptr<PollingLoop>> loops;
        std::vector<std::thread> ended; // threads of loops that have ended, joined on the next Start
        ~Registry()
        {
            std::vector<std::shared_ptr<PollingLoop>> running;
            {
                std::lock_guard<std::mutex> guard(lock);
                running.swap(loops);
            }
            for (auto& loop : running) {
                loop->quit_ = true;
                if (loop->thread_.joinable())
                    loop->thread_.join();
            }
            for (auto& thread : ended)
                thread.join();
        }
    };
    static Registry& registry()
    {
        static Registry instance;
        return instance;
    }

    void Run();
    void TakeNewStations();
    bool EndIfIdle();
    void WakeStopped();
    void FinishOffLoopWork();
    // Each returns how many stations it let go on.
    std::size_t ReadSockets();
    std::size_t FirePauses();
    void MoveTime(int sleptMs);
    // The loop's time now: when it was last moved and the real time since.
    std::int64_t NowUs() const;
    // Goes on with the station's coroutine after the event at eventUs (loop time).
    void Resume(PollContext& context, std::int64_t eventUs);
    void Remove(PollContext& context);
    int NextSleepMs() const;

    win32::Clock& clock_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> stopsAsked_{false};
    std::vector<PollContext*> arriving_;      // under the registry's lock
    std::atomic<bool> hasArrivals_{false};

    // The loop thread's own.
    std::vector<PollContext*> stations_;
    std::vector<PollContext*> socketWaits_;
    std::vector<PollContext*> socketScratch_;
    std::vector<pollfd> pollFds_;
    std::vector<PollContext*> offLoopWaits_;
    std::vector<Timer> pauses_; // a min-heap on dueUs
    std::int64_t nowUs_ = 0;    // the loop's time on its clock when it was last moved
    std::int64_t eventUs_ = 0;  // when the event happened that the running coroutine goes on after
    std::int64_t lastLookUs_ = 0; // when the sockets were last looked at
    SteadyClock::time_point movedAt_; // when the loop's time was last moved
};

void PollingLoop::Start(PollContext& context)
{
    Registry& reg = registry();
    std::vector<std::thread> finished;
    std::shared_ptr<PollingLoop> chosen;
    {
        std::lock_guard<std::mutex> guard(reg.lock);
        finished.swap(reg.ended);
        for (auto& loop : reg.loops) {
            if (&loop->clock_ == &context.clock_)
                chosen = loop;
        }
        if (!chosen) {
            chosen = std::make_shared<PollingLoop>(context.clock_);
            try {
                chosen->thread_ = std::thread([loop = chosen] { loop->Run(); });
                reg.loops.push_back(chosen);
            } catch (const std::system_error&) {
                chosen.reset(); // no thread: the task never runs, and its owner finds it ended
            }
        }
        if (chosen) {
            chosen->arriving_.push_back(&context);
            chosen->hasArrivals_ = true;
            context.loop_ = chosen;
        }
    }
    if (!chosen) {
        context.task_.reset();
        context.ended_ = true;
    }
    for (auto& thread : finished)
        thread.join();
}

void PollingLoop::Run()
{
    movedAt_ = SteadyClock::now();
    while (!quit_) {
        TakeNewStations();
        if (stopsAsked_.exchange(false))
            WakeStopped();
        FinishOffLoopWork();
        // One look a tick: the requests sent as the pauses end are answered next tick, so looking
        // again at once would mostly find nothing.
        ReadSockets();
        MoveTime(0);
        FirePauses();
        if (stations_.empty() && EndIfIdle())
            return; // nothing of this object or its clock is touched any more
        const int sleepMs = NextSleepMs();
        if (sleepMs > 0)
            clock_.sleepFor(std::chrono::milliseconds(sleepMs));
        MoveTime(sleepMs);
    }
}

void PollingLoop::MoveTime(int sleptMs)
{
    // The loop's time moves by what it asked to sleep, or by the real time that passed when that was
    // more (work, a loaded machine): it never falls behind the real time.
    const auto now = SteadyClock::now();
    const std::int64_t realUs = std::chrono::duration_cast<std::chrono::microseconds>(now - movedAt_).count();
    nowUs_ += std::max<std::int64_t>(static_cast<std::int64_t>(sleptMs) * 1000, realUs);
    movedAt_ = now;
}

std::int64_t PollingLoop::NowUs() const
{
    return nowUs_ + std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - movedAt_).count();
}

void PollingLoop::TakeNewStations()
{
    if (!hasArrivals_.load())
        return;
    std::vector<PollContext*> arrived;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        arrived.swap(arriving_);
        hasArrivals_ = false;
    }
    for (PollContext* context : arrived) {
        stations_.push_back(context);
        eventUs_ = NowUs();
        context->task_.resume(); // runs up to its first wait
        if (context->task_.done())
            Remove(*context);
    }
}

bool PollingLoop::EndIfIdle()
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (!arriving_.empty())
        return false;
    const auto self = std::find_if(reg.loops.begin(), reg.loops.end(),
                                   [this](const std::shared_ptr<PollingLoop>& loop) { return loop.get() == this; });
    if (self == reg.loops.end())
        return true; // the registry is being torn down and joins this thread
    reg.ended.push_back(std::move(thread_));
    reg.loops.erase(self); // the thread's own reference keeps the object until it returns
    return true;
}

void PollingLoop::WakeStopped()
{
    // Socket waits hear the stop in ReadSockets; off-loop work is waited for.
    std::vector<PollContext*> pausing;
    for (PollContext* context : stations_) {
        if (context->stop_.load() && context->waiting_ == PollContext::Waiting::Pause)
            pausing.push_back(context);
    }
    for (PollContext* context : pausing)
        Resume(*context, NowUs());
}

std::size_t PollingLoop::ReadSockets()
{
    if (socketWaits_.empty())
        return 0;
    socketScratch_.clear();
    socketScratch_.swap(socketWaits_);
    pollFds_.resize(socketScratch_.size());
    for (std::size_t i = 0; i < socketScratch_.size(); ++i)
        pollFds_[i] = pollfd{socketScratch_[i]->fd_, socketScratch_[i]->events_, 0};
    int ready = poll(pollFds_.data(), pollFds_.size(), 0);
    const int pollError = ready < 0 && errno != EINTR ? errno : 0;
    const auto now = SteadyClock::now();
    std::size_t answered = 0;
    const std::int64_t previousLookUs = lastLookUs_;
    const std::int64_t lookUs = NowUs();
    lastLookUs_ = lookUs;
    for (std::size_t i = 0; i < socketScratch_.size(); ++i) {
        PollContext& context = *socketScratch_[i];
        int result;
        if (context.stop_.load())
            result = -1;
        else if (pollError != 0)
            result = -2;
        else if (ready > 0 && pollFds_[i].revents != 0) {
            result = pollFds_[i].revents;
            // The answer came after the request and the last look: count it from the middle of that
            // time, less what the request itself went late.
            const std::int64_t since = std::max(context.waitSinceUs_, previousLookUs);
            *context.result_ = result;
            Resume(context, since + (lookUs - since) / 2 - context.lateUs_);
            ++answered;
            continue;
        }
        else if (context.hasDeadline_ && now >= context.deadline_)
            result = 0;
        else {
            socketWaits_.push_back(&context);
            continue;
        }
        *context.result_ = result;
        Resume(context, lookUs);
        ++answered;
    }
    return answered;
}

void PollingLoop::FinishOffLoopWork()
{
    for (std::size_t i = 0; i < offLoopWaits_.size();) {
        PollContext& context = *offLoopWaits_[i];
        if (!context.offLoopDone_.load()) {
            ++i;
            continue;
        }
        offLoopWaits_.erase(offLoopWaits_.begin() + static_cast<std::ptrdiff_t>(i));
        context.offLoopThread_.join();
        Resume(context, NowUs());
    }
}

void PollingLoop::AddPause(PollContext& context, int milliseconds)
{
    // Counted from the event the station went on after (an answer, the end of its last pause), not
    // from the moment the loop got round to it: a loop that wakes late (a loaded machine) does not
    // stretch every station's cycle by its lateness at each step.
    pauses_.push_back({eventUs_ + static_cast<std::int64_t>(milliseconds) * 1000, context.waitNumber_, &context});
    context.lateUs_ = 0;
    std::push_heap(pauses_.begin(), pauses_.end(), std::greater<Timer>());
}

std::size_t PollingLoop::FirePauses()
{
    std::size_t ended = 0;
    while (!pauses_.empty() && pauses_.front().dueUs <= nowUs_) {
        std::pop_heap(pauses_.begin(), pauses_.end(), std::greater<Timer>());
        const Timer timer = pauses_.back();
        pauses_.pop_back();
        PollContext& context = *timer.context;
        // A pause a stop ended early has left its timer behind.
        if (context.waiting_ == PollContext::Waiting::Pause && context.waitNumber_ == timer.waitNumber) {
            context.lateUs_ = std::min(NowUs() - timer.dueUs, MaxCatchUpUs);
            Resume(context, timer.dueUs);
            ++ended;
        }
    }
    return ended;
}

void PollingLoop::Resume(PollContext& context, std::int64_t eventUs)
{
    const std::coroutine_handle<> at = context.resumeAt_;
    context.waiting_ = PollContext::Waiting::Nothing;
    context.resumeAt_ = {};
    context.result_ = nullptr;
    eventUs_ = eventUs;
    at.resume();
    if (context.task_.done())
        Remove(context);
}

void PollingLoop::Remove(PollContext& context)
{
    stations_.erase(std::remove(stations_.begin(), stations_.end(), &context), stations_.end());
    pauses_.erase(std::remove_if(pauses_.begin(), pauses_.end(),
                                 [&context](const Timer& timer) { return timer.context == &context; }),
                  pauses_.end());
    std::make_heap(pauses_.begin(), pauses_.end(), std::greater<Timer>());
    context.task_.reset();
    // The owner may free the context as soon as this is seen.
    context.ended_ = true;
    context.ended_.notify_all();
}

int PollingLoop::NextSleepMs() const
{
    const int longest = socketWaits_.empty() && offLoopWaits_.empty() ? IdleSliceMs : TickMs;
    if (pauses_.empty())
        return longest;
    const std::int64_t untilUs = pauses_.front().dueUs - nowUs_;
    if (untilUs <= 0)
        return 0; // a pause that ended while the stations' work was done: at once
    // Pauses that end within the next tick end together at its end.
    return static_cast<int>(std::clamp<std::int64_t>((untilUs + 999) / 1000, TickMs, longest));
}

// PollContext

PollContext::PollContext(win32::Clock& clock, const net::Waker* waker) : clock_(clock), waker_(waker), blocking_(true)
{
}

PollContext::PollContext(win32::Clock& clock) : clock_(clock), blocking_(false) {}

PollContext::~PollContext()
{
    // A task still on its loop is stopped and waited for: the loop must not resume it after this.
    if (loop_ && !ended_.load()) {
        RequestStop();
        WaitEnded();
    }
    if (offLoopThread_.joinable())
        offLoopThread_.join();
}

void PollContext::Start(PollTask<int> task)
{
    task_ = std::move(task);
    PollingLoop::Start(*this);
}

void PollContext::RequestStop()
{
    stop_ = true;
    if (loop_)
        loop_->NoteStop();
}

void PollContext::WaitEnded() const
{
    while (!ended_.load())
        ended_.wait(false);
}

bool PollContext::SocketWait::await_ready()
{
    if (context.stop_.load()) {
        result = -1;
        return true;
    }
    if (!context.blocking_)
        return false;
    result = net::pollOne(fd, events, net::Timeout(timeoutMs < 0 ? -1 : timeoutMs), context.waker_);
    return true;
}

void PollContext::SocketWait::await_suspend(std::coroutine_handle<> awaiting)
{
    context.waiting_ = Waiting::Socket;
    context.resumeAt_ = awaiting;
    ++context.waitNumber_;
    context.fd_ = fd;
    context.events_ = events;
    context.hasDeadline_ = timeoutMs >= 0;
    context.deadline_ = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    context.result_ = &result;
    context.loop_->AddSocketWait(context);
}

bool PollContext::Pause::await_ready()
{
    if (context.stop_.load() || milliseconds <= 0)
        return true;
    if (!context.blocking_)
        return false;
    context.clock_.sleepFor(std::chrono::milliseconds(milliseconds));
    return true;
}

void PollContext::Pause::await_suspend(std::coroutine_handle<> awaiting)
{
    context.waiting_ = Waiting::Pause;
    context.resumeAt_ = awaiting;
    ++context.waitNumber_;
    context.loop_->AddPause(context, milliseconds);
}

bool PollContext::OffLoop::await_ready()
{
    if (!context.blocking_)
        return false;
    work();
    return true;
}

bool PollContext::OffLoop::await_suspend(std::coroutine_handle<> awaiting)
{
    context.offLoopDone_ = false;
    try {
        context.offLoopThread_ = std::thread([this] {
            work();
            context.offLoopDone_ = true;
        });
    } catch (const std::system_error&) {
        work(); // no thread to be had: the loop waits for it instead
        return false;
    }
    context.waiting_ = Waiting::OffLoop;
    context.resumeAt_ = awaiting;
    ++context.waitNumber_;
    context.loop_->AddOffLoop(context);
    return true;
}

void PollContext::OffLoop::await_resume() {}

} // namespace monitor
