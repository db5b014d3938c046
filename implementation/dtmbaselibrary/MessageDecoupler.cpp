/*
 * Turns calls from other threads into window messages that WindowProcedure handles on the window's
 * own thread. A text travels as a heap-allocated string whose pointer is the wParam, so each
 * payload made must be taken exactly once. Destruction takes two steps: WM_NCDESTROY drains the
 * queued calls and marks the object, and OnFinalMessage deletes it once the count of running
 * handlers is back at zero.
 */
#include "implementation/dtmbaselibrary/MessageDecoupler.h"

#include <memory>

namespace {
std::atomic<long> pendingTextPayloads{0};
} // namespace

bool CMessageDecoupler::Create(IDecoupledMessages* receiver)
{
    HWND window = CreateMessageWindow(&CMessageDecoupler::WindowProcedure, reinterpret_cast<LONG_PTR>(this));
    if (window == nullptr)
        return false;
    // Set only after success: a failed Create leaves window_ null, so Close and PostCall return
    // false.
    window_ = window;
    receiver_ = receiver;
    return true;
}

void CMessageDecoupler::SetReceiver(IDecoupledMessages* receiver)
{
    receiver_ = receiver;
}

bool CMessageDecoupler::Close()
{
    HWND window = window_;
    return window != nullptr && PostMessageW(window, CloseMessage, 0, 0) != FALSE;
}

bool CMessageDecoupler::PostCall(WPARAM wParam, LPARAM lParam)
{
    // Read once, so the null test and the post use the same handle even if the window's thread
    // clears window_ in between.
    HWND window = window_;
    return window != nullptr && PostMessageW(window, CallMessage, wParam, lParam) != FALSE;
}

WPARAM CMessageDecoupler::MakeTextPayload(const _bstr_t& text)
{
    auto holder = std::make_unique<_bstr_t>(text);
    // Counted only after the allocation succeeded; a throw above leaves the count unchanged.
    ++pendingTextPayloads;
    return reinterpret_cast<WPARAM>(holder.release());
}

_bstr_t CMessageDecoupler::TakeTextPayload(WPARAM payload)
{
    // Zero means no text was attached: the result is empty and the count stays as it is.
    if (payload == 0)
        return _bstr_t();
    std::unique_ptr<_bstr_t> holder(reinterpret_cast<_bstr_t*>(payload));
    --pendingTextPayloads;
    return *holder;
}

long CMessageDecoupler::PendingTextPayloads()
{
    return pendingTextPayloads;
}

bool CMessageDecoupler::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                             LRESULT& result)
{
    switch (message) {
    case CloseMessage:
        // Runs nested inside this handler, so the object outlives the window's destruction until
        // this call has returned.
        SendMessageW(window, WM_CLOSE, 0, 0);
        result = 1;
        return true;
    case CallMessage:
        if (receiver_ != nullptr)
            receiver_->OnDecoupledMessage(message, wParam, lParam);
        else
            // Nobody takes the close request's text over: free it here rather than lose it.
            TakeTextPayload(wParam);
        result = 1;
        return true;
    default:
        return false;
    }
}

void CMessageDecoupler::OnFinalMessage(HWND)
{
    IDecoupledMessages* receiver = receiver_;
    receiver_ = nullptr;
    if (receiver != nullptr)
        receiver->OnDecoupledWindowDestroyed();
    // The decoupler owns itself from Create on; this is its end.
    delete this;
}

LRESULT CMessageDecoupler::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CMessageDecoupler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    ++self->handlersRunning_;
    LRESULT result = 0;
    if (!self->ProcessWindowMessage(window, message, wParam, lParam, result)) {
        if (message == WM_NCDESTROY) {
            // Calls posted while the window still took them (after Close, say) would otherwise be
            // dropped with their payloads: they are handled now, in order.
            MSG pending;
            while (PeekMessageW(&pending, window, CallMessage, CallMessage, PM_REMOVE)) {
                LRESULT ignored = 0;
                self->ProcessWindowMessage(window, pending.message, pending.wParam, pending.lParam, ignored);
            }
            // The handle dies with this message; the final step waits for the outermost handler.
            self->destroyedWindow_ = window;
            self->window_ = nullptr;
            self->destroyed_ = true;
        }
        result = DefWindowProcW(window, message, wParam, lParam);
    }
    // Example: CloseMessage raises the count to 1, WM_CLOSE to 2 and WM_NCDESTROY to 3; only the
    // return to 0 in the CloseMessage call deletes the object. After that only locals may be used.
    if (--self->handlersRunning_ == 0 && self->destroyed_)
        self->OnFinalMessage(self->destroyedWindow_);
    return result;
}
