/*
 * Gives view and control tests a ready connected controller and turns what reaches the edit model
 * into plain text lines. An event arrives in one of the model's handlers, is written as a
 * colon-separated line and appended to the events list, which a test then compares in order.
 * Control events also pass through a common step that can reject them. The fixture connects the
 * parts before the test body runs and shuts the controller down before any of them is destroyed.
 */
#pragma once
// A controller with splitter and navigation tree and an edit model that records the events of the
// controls (and can reject them), for the view and control tests.
#include "implementation/uiframework/core/EditModelBase.h"
#include "implementation/uiframework/core/TextProvider.h"
#include "implementation/uiframework/frame/FdtSplitterWindow.h"
#include "implementation/uiframework/frame/NavigationArea.h"
#include "implementation/uiframework/frame/SharedIcons.h"
#include "implementation/uiframework/frame/UIController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uiframework::testing {

// Cuts each UTF-16 unit to one char, so test texts should stay within ASCII to be readable in the
// recorded lines.
inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class RecordingEditModel : public CEditModelBase {
public:
    void Setup() override {}
    bool IsEditAllowed() override { return editAllowed; }
    bool OnTextDataSet(CTextDataSetEvent& event) override
    {
        // The validity suffix is worked out before Record runs, so it shows the event as it was
        // delivered and not the effect of a rejection. An invalid text 12 from control 7 with tag
        // T gives "text:7:T:12:invalid".
        return Record("text:" + std::to_string(event.GetControlId()) + ":" + Narrow(event.GetTag()) + ":" +
                          Narrow(event.GetText()) + (event.IsValid() ? "" : ":invalid"),
                      event);
    }
    bool OnComboBoxSet(CComboBoxSetEvent& event) override
    {
        return Record("combo:" + Narrow(event.GetTag()) + ":" + Narrow(event.GetChoice().GetTag()) + ":" +
                          std::to_string(event.GetIndex()),
                      event);
    }
    bool OnOptionSet(COptionSetEvent& event) override
    {
        return Record("option:" + Narrow(event.GetTag()) + ":" + Narrow(event.GetChoice().GetTag()), event);
    }
    bool OnBitEnumSet(CBitEnumSetEvent& event) override
    {
        return Record("bits:" + Narrow(event.GetTag()) + ":" + std::to_string(event.GetValue()) +
                          (event.IsSet() ? "" : ":invalid"),
                      event);
    }
    bool OnActionEvent(CActionEvent& event) override
    {
        // Action and view events bypass Record, so rejectWith has no effect on them.
        events.push_back("action:" + std::to_string(event.GetActionId()) + ":" + Narrow(event.GetText()));
        return true;
    }
    bool OnViewActivated(CViewActivatedEvent& event) override
    {
        events.push_back("activated:" + std::to_string(event.GetViewId()));
        return true;
    }
    bool OnViewRequest(CViewRequestEvent& event) override
    {
        events.push_back("request:" + std::to_string(event.GetViewId()));
        return true;
    }

    std::vector<std::string> events;
    std::u16string rejectWith;  // non-empty: control events are rejected with this reply
    bool editAllowed = true;

private:
    // Logs first and rejects afterwards, so a rejected event still appears in the list. The result
    // is true either way; the rejection travels in the event itself. It applies to each further
    // control event until rejectWith is cleared.
    bool Record(std::string line, CControlEventBase& event)
    {
        events.push_back(std::move(line));
        if (!rejectWith.empty())
            event.Reject(rejectWith);
        return true;
    }
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture()
    {
        // The icons are loaded before the navigation area is created and released as the last step
        // of the destructor.
        LoadSharedIcons();
        navigation = new CNavigationArea(&splitter);
        splitter.addWidget(navigation);
        navigation->SetController(&controller);
        controller.SetSplitter(&splitter);
        controller.SetNavigationArea(navigation);
        controller.SetTextProvider(&texts);
        // The model gets its controller and texts before the controller gets the model, so it is
        // never attached uninitialized.
        model.Initialize(&controller, &texts, nullptr, u"invoke", u"Prog.Id");
        controller.SetEditModel(&model);
        splitter.resize(800, 600);
    }
    ~UiFixture() override
    {
        // Runs while all members still exist, so the controller can still reach the splitter, the
        // navigation area and the model.
        controller.Shutdown();
        ReleaseSharedIcons();
    }

    // The order of the members counts: they are destroyed in reverse, so the controller goes first
    // and the objects it was given pointers to outlive it.
    CTextProvider texts;
    RecordingEditModel model;
    CFdtSplitterWindow splitter;
    CNavigationArea* navigation = nullptr;
    CUIController controller;
};

} // namespace uiframework::testing
