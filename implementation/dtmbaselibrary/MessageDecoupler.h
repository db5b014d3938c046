#pragma once
// A hidden window on the DTM's apartment thread: any thread posts a message to it, and the window
// hands it to its receiver on the apartment thread, in posting order.
//
// Lifetime: created on the heap, its window made by Create on the apartment thread, closed by Close
// (message 0x8063) from any thread. When the window is gone the receiver is told and the decoupler
// deletes itself, but only once the outermost of its message handlers has returned, so it is never
// deleted under a running handler. Its owner must not touch it after OnDecoupledWindowDestroyed.
#include "implementation/dtmbaselibrary/DecoupledMessages.h"
#include "platform/com/BstrT.h"
#include "platform/com/Messages.h"

#include <atomic>

class CMessageDecoupler {
public:
    static constexpr UINT CloseMessage = WM_APP + 0x63;
    static constexpr UINT CallMessage = WM_APP + 0x64;

    CMessageDecoupler() = default;
    // Only for a decoupler whose Create failed; one with a window deletes itself.
    virtual ~CMessageDecoupler() = default;
    CMessageDecoupler(const CMessageDecoupler&) = delete;
    CMessageDecoupler& operator=(const CMessageDecoupler&) = delete;

    // On the thread that is to run the receiver. False when the window cannot be made.
    bool Create(IDecoupledMessages* receiver);
    void SetReceiver(IDecoupledMessages* receiver);
    // From any thread; false when the window is already gone.
    bool Close();
    // Posts message 0x8064 from any thread; false when the window is gone (the payload is then
    // still the poster's).
    bool PostCall(WPARAM wParam, LPARAM lParam);
    HWND GetWindow() const { return window_; }

    // The payload of a text carried by 0x8064 in wParam: made by the poster, taken over (and freed)
    // by the receiver, or by the decoupler when no receiver is set.
    static WPARAM MakeTextPayload(const _bstr_t& text);
    static _bstr_t TakeTextPayload(WPARAM payload);
    // Text payloads made and not yet taken, in the whole process.
    static long PendingTextPayloads();

protected:
    // True when the message was handled, with its result.
    virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window is gone and no handler runs any more: tells the receiver and deletes the decoupler.
    virtual void OnFinalMessage(HWND window);

private:
    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<HWND> window_{nullptr};
    IDecoupledMessages* receiver_ = nullptr;
    // Touched only on the window's thread.
    int handlersRunning_ = 0;
    bool destroyed_ = false;
    HWND destroyedWindow_ = nullptr;
};
