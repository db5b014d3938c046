#pragma once
// One command client of the pipe server: a thread that reads the client's messages one at a time,
// hands each to OnMessage and runs the idle hooks after each read, at most once a millisecond while it
// polls. Replies go back on the same pipe. Derived classes give the messages their meaning
// (QVMClientHandlerThread).
//
// Between two passes the thread sleeps until a message arrives, the activity signal fires or the
// derived class's idle wait (IdleWaitMs) runs out, so an idle client costs no processor time. While it
// sleeps, another thread that has just queued work for the hooks may run a pass itself (PassRunner):
// the hooks never run on two threads at once, and the pass costs no wake-up of this thread.
#include "discovery/base/BaseThread.h"
#include "driver/common/FifoHandler.h"
#include "platform/win32/MessagePipe.h"
#include "platform/win32/WakeUp.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quandrix {

class PipeServerThread;

class PipeClientHandlerThread : public discovery::BaseThread {
public:
    // How long a reply may wait for room in the pipe before it is given up.
    static constexpr std::uint32_t WriteTimeoutMs = 5000;
    // The idle hooks' pace while they poll: one pass per millisecond at most.
    static constexpr std::uint32_t PollMs = 1;

    explicit PipeClientHandlerThread(bool createSuspended);
    ~PipeClientHandlerThread() override;

    // Set by the server before the thread is resumed.
    void Attach(PipeServerThread* server, win32::MessagePipe pipe);

    // Sends the text and its NUL as one message and logs it; 0, or the pipe's error.
    int SendReply(std::string_view text);

    FifoHandler& Log() { return log_; }
    // 0 while the pipe stands; -1 once its loss was reported.
    int LostFlag() const { return lost_; }

protected:
    void Execute() override;

    // One message: the bytes before its first NUL.
    virtual int OnMessage(std::string_view text);
    virtual int OnIdle1() { return 0; }
    virtual int OnIdle2() { return 0; }
    // The pipe broke; a negative result ends the read loop. By default it ends: a handler whose
    // client is gone has nothing more to read, and its thread would otherwise stay for good.
    virtual int OnPipeLost() { return -1; }
    // How long the loop may sleep after a pass when no message comes and nothing signals activity:
    // 0 runs the next pass at once, win32::INFINITE waits for a message or a signal. By default the
    // hooks poll (PollMs); a derived class whose hooks have nothing due returns longer.
    virtual std::uint32_t IdleWaitMs() { return PollMs; }

    // Calling it (from any thread, also after the handler is gone) ends the loop's current sleep, so
    // the idle hooks run soon: for what feeds them from other threads.
    std::function<void()> ActivityNotifier() const;
    // Calling it (from any thread, also after the handler is gone) runs the idle hooks at once on the
    // calling thread when the handler sleeps between two passes, until a pass asks for no further one
    // at once; true then. False, with nothing run, while the handler works, before its loop starts and
    // once it ended: the caller signals activity instead. The caller must hold no lock the hooks take.
    std::function<bool()> PassRunner() const;

    // Ends the read loop and waits for the thread; a derived destructor calls it before it frees what
    // its hooks use.
    void StopThread();

private:
    void RefuseMessage(const std::vector<std::uint8_t>& message);
    // Sleeps until a message waits (then reads it), the activity signal fires or `waitMs` runs out.
    // ERROR_SUCCESS with the message (empty when none), ERROR_OPERATION_ABORTED on a stop, or the
    // pipe's error.
    std::uint32_t WaitForWork(std::vector<std::uint8_t>& message, std::uint32_t waitMs);
    // The passes PassRunner runs, with the gate held.
    void RunPassesForCaller();

    // Held by the handler while it works (a message, the hooks) and by a caller of PassRunner while
    // it runs a pass; the handler lets go of it only while it sleeps.
    struct PassGate {
        std::mutex mutex;
        PipeClientHandlerThread* handler = nullptr; // set while the read loop runs
        std::uint32_t sleepMs = 0;                  // the handler's current sleep
    };

    PipeServerThread* server_ = nullptr;
    win32::MessagePipe pipe_;
    win32::WakeUp wake_;
    std::shared_ptr<const win32::WakeUp> activity_;
    std::shared_ptr<PassGate> gate_;
    FifoHandler log_;
    int lost_ = 0;
};

} // namespace quandrix
