#pragma once
// What the core asks of the module updater's windows while it works on the GUI thread: letting the
// GUI process its messages, the detail line of the status dialog, and the progress dialog of an
// update with its cancel request. The forms implement these; NullUi and NullProgress stand in when
// there is no window.
namespace moduleupdater {

class UiHooks {
public:
    virtual ~UiHooks() = default;
    virtual void ProcessMessages() = 0;
    // detail and message may be null (kept as they are); flags bit 0 repaints at once, bit 1 writes
    // both texts into the dialog and repaints it.
    virtual void SetWaitText(const char* detail, const char* message, int flags) = 0;
};

class NullUi final : public UiHooks {
public:
    void ProcessMessages() override {}
    void SetWaitText(const char*, const char*, int) override {}
};

// The progress dialog of a module update: positions 0 to 1000, a tenth of a percent each.
class ProgressDialog {
public:
    static constexpr int kMaximum = 1000;
    virtual ~ProgressDialog() = default;
    virtual void SetCaption(const char* caption) = 0;
    virtual void ResetProgress() = 0;
    virtual void StepProgress(int steps) = 0;
    virtual void ShowProgress() = 0;
    virtual void CloseProgress() = 0;
    virtual bool CancelRequested() const = 0;
    virtual void SetCancelRequest(bool requested) = 0;
};

// A progress record without a window: keeps the position and the cancel request.
class NullProgress : public ProgressDialog {
public:
    void SetCaption(const char*) override {}
    void ResetProgress() override { position_ = 0; }
    void StepProgress(int steps) override
    {
        position_ += steps;
        if (position_ > kMaximum)
            position_ = kMaximum;
    }
    void ShowProgress() override { shown_ = true; }
    void CloseProgress() override { shown_ = false; }
    bool CancelRequested() const override { return cancel_; }
    void SetCancelRequest(bool requested) override { cancel_ = requested; }

    int Position() const { return position_; }
    bool Shown() const { return shown_; }

private:
    int position_ = 0;
    bool shown_ = false;
    bool cancel_ = false;
};

} // namespace moduleupdater
