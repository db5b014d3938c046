/*
 * Carries what happened in the user interface as typed event objects and routes each to the
 * matching handler. The raiser builds an event, and Dispatch calls the one IUIEventCallback method
 * for that class, so the receiver needs no switch over types or casts. Events travel by non-const
 * reference: a handler can write an answer into them, a rejection with its reply or a new check
 * value, which can be read after Dispatch returns.
 */
#pragma once
// User-interface events: raised by controls, areas and the controller, handed by the controller to
// the edit model, which dispatches each to its handler of IUIEventCallback.
#include "implementation/uiframework/core/Choice.h"

#include <string>

namespace uiframework {

// The callback interface names the event classes and their Dispatch bodies call the interface, so
// one side has to be declared ahead.
class CActionEvent;
class CViewActivatedEvent;
class CViewRequestEvent;
class CBitEnumSetEvent;
class CComboBoxSetEvent;
class CTextDataSetEvent;
class COptionSetEvent;

// Every handler answers whether it handled the event; the defaults do not.
class IUIEventCallback {
public:
    virtual ~IUIEventCallback() = default;
    virtual bool OnActionEvent(CActionEvent&) { return false; }
    virtual bool OnViewActivated(CViewActivatedEvent&) { return false; }
    virtual bool OnViewRequest(CViewRequestEvent&) { return false; }
    virtual bool OnBitEnumSet(CBitEnumSetEvent&) { return false; }
    virtual bool OnComboBoxSet(CComboBoxSetEvent&) { return false; }
    virtual bool OnTextDataSet(CTextDataSetEvent&) { return false; }
    // No event of the framework calls this one.
    virtual bool OnReserved() { return false; }
    virtual bool OnOptionSet(COptionSetEvent&) { return false; }
};

// The numbers GetType returns. They have gaps, so they cannot serve as indexes of a dense table.
enum EventType : int {
    kTextDataSet = 2,
    kAction = 3,
    kViewRequest = 4,
    kComboBoxSet = 6,
    kBitEnumSet = 8,
    kViewActivated = 9,
    kOptionSet = 12,
};

// What all events share: a type number and a source id, both fixed at construction. The protected
// constructor leaves it to each derived class to pass its own EventType, which must fit the
// handler its Dispatch calls.
class CUIEventBase {
public:
    virtual ~CUIEventBase() = default;
    // Returns the handler's own answer, so false means that the callback did not handle the event.
    // It says nothing about a rejection.
    virtual bool Dispatch(IUIEventCallback& callback) = 0;
    int GetType() const { return type_; }
    int GetSourceId() const { return sourceId_; }

protected:
    CUIEventBase(int type, int sourceId) : type_(type), sourceId_(sourceId) {}

private:
    int type_;
    std::u16string text_;
    // Its meaning depends on the class: the view id for control and view events, the action id for
    // CActionEvent.
    int sourceId_;
};

// A control's event: the view it sits in (source id) and its own id and tag; the handler may
// reject the value with a reply text the control then shows.
class CControlEventBase : public CUIEventBase {
public:
    int GetViewId() const { return GetSourceId(); }
    int GetControlId() const { return controlId_; }
    const std::u16string& GetTag() const { return tag_; }
    // Marks the event only; the value it carries stays as it was. A second call replaces the
    // reply, and nothing takes a rejection back.
    void Reject(std::u16string reply)
    {
        rejected_ = true;
        reply_ = std::move(reply);
    }
    bool IsRejected() const { return rejected_; }
    const std::u16string& GetReply() const { return reply_; }

protected:
    CControlEventBase(int type, int viewId, int controlId, std::u16string tag)
        : CUIEventBase(type, viewId), controlId_(controlId), tag_(std::move(tag))
    {
    }

private:
    int controlId_;
    std::u16string tag_;
    bool rejected_ = false;
    // Empty until Reject is called. As a rejection may also have an empty reply, test IsRejected
    // and not this text.
    std::u16string reply_;
};

// Text set in a control, together with the raiser's verdict on it. The event does no check itself
// and carries the text even when valid is false, so a handler has to look at IsValid before it
// uses the text.
class CTextDataSetEvent : public CControlEventBase {
public:
    CTextDataSetEvent(int viewId, int controlId, std::u16string tag, std::u16string text, bool valid)
        : CControlEventBase(kTextDataSet, viewId, controlId, std::move(tag)), text_(std::move(text)), valid_(valid)
    {
    }
    bool Dispatch(IUIEventCallback& callback) override { return callback.OnTextDataSet(*this); }
    const std::u16string& GetText() const { return text_; }
    bool IsValid() const { return valid_; }

private:
    std::u16string text_;
    bool valid_;
};

// An action with its check value and an optional text. It derives from CUIEventBase directly, so
// it has no control id, tag or Reject.
class CActionEvent : public CUIEventBase {
public:
    // The check value of a plain button.
    static constexpr int kPlainButton = 2;
    // With the id alone, as in CActionEvent(5), the check value is 2 and the text is empty.
    explicit CActionEvent(int actionId, int check = kPlainButton, std::u16string text = {})
        : CUIEventBase(kAction, actionId), check_(check), text_(std::move(text))
    {
    }
    bool Dispatch(IUIEventCallback& callback) override { return callback.OnActionEvent(*this); }
    int GetActionId() const { return GetSourceId(); }
    int GetCheck() const { return check_; }
    // Lets a handler change the check value in the event, where the code that dispatched it can
    // read it back.
    void SetCheck(int check) { check_ = check; }
    const std::u16string& GetText() const { return text_; }

private:
    int check_;
    std::u16string text_;
};

// Has the same content as CViewActivatedEvent; only the type number and the handler called tell
// the two apart.
class CViewRequestEvent : public CUIEventBase {
public:
    explicit CViewRequestEvent(int viewId) : CUIEventBase(kViewRequest, viewId) {}
    bool Dispatch(IUIEventCallback& callback) override { return callback.OnViewRequest(*this); }
    int GetViewId() const { return GetSourceId(); }
};

class CViewActivatedEvent : public CUIEventBase {
public:
    explicit CViewActivatedEvent(int viewId) : CUIEventBase(kViewActivated, viewId) {}
    bool Dispatch(IUIEventCallback& callback) override { return callback.OnViewActivated(*this); }
    int GetViewId() const { return GetSourceId(); }
};

// Reports a choice together with its index. Both come from the raiser, and nothing here checks
// that they belong together.
class CComboBoxSetEvent : public CControlEventBase {
public:
    CComboBoxSetEvent(int viewId, int controlId, std::u16string tag, CChoice choice, int index)
        : CControlEventBase(kComboBoxSet, viewId, controlId, std::move(tag)), choice_(std::move(choice)), index_(index)
    {
    }
    bool Dispatch(IUIEventCallback& callback) override { return callback.OnComboBoxSet(*this); }
    // Returned by value, so a handler that changes the result does not change the event.
    CChoice GetChoice() const { return choice_; }
    int GetIndex() const { return index_; }

private:
    CChoice choice_;
    int index_;
};

// Reports one value and whether it is now set or cleared, not the combined state of the control.
class CBitEnumSetEvent : public CControlEventBase {
public:
    CBitEnumSetEvent(int viewId, int controlId, std::u16string tag, int value, bool set)
        : CControlEventBase(kBitEnumSet, viewId, controlId, std::move(tag)), value_(value), set_(set)
    {
    }
    bool Dispatch(IUIEventCallback& callback) override { return callback.OnBitEnumSet(*this); }
    int GetValue() const { return value_; }
    bool IsSet() const { return set_; }

private:
    int value_;
    bool set_;
};

// Like the combo box event but without an index, so a handler has to identify the option by the
// choice itself.
class COptionSetEvent : public CControlEventBase {
public:
    COptionSetEvent(int viewId, int controlId, std::u16string tag, CChoice choice)
        : CControlEventBase(kOptionSet, viewId, controlId, std::move(tag)), choice_(std::move(choice))
    {
    }
    bool Dispatch(IUIEventCallback& callback) override { return callback.OnOptionSet(*this); }
    CChoice GetChoice() const { return choice_; }

private:
    CChoice choice_;
};

} // namespace uiframework
