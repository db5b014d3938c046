#pragma once
// The fixture of a view control's tests: the control opened as a frame opens it against the
// recording DTM, its buttons and the DTM's notifications.
#include "implementation/ui/common/tests/FakeOsmarelDtm.h"
#include "implementation/ui/common/tests/HostedControl.h"
#include "platform/com/VariantT.h"
#include "platform/fdt/IUpdateUI.h"

#include <gtest/gtest.h>

namespace ui::test {

template <class Ctrl>
class ControlTest : public ::testing::Test {
protected:
    ControlTest() : dtmObject(com::makeObject<FakeOsmarelDtm>()), dtm(static_cast<FakeOsmarelDtm*>(dtmObject.get())) {}

    // Init with the DTM under the invoke id; S_OK once the control registered.
    HRESULT OpenControl(const char16_t* invokeId) { return control.Open(dtmObject.get(), invokeId); }
    // PrepareToRelease as the frame calls it when the control closes.
    void Close() { control.Close(); }
    QPushButton* Button(int id) { return control.Button(id); }
    // The DTM's notification with its text as the control receives it; its answer.
    HRESULT UpdateUI(int32_t id, const std::u16string& text)
    {
        _variant_t data(_bstr_t(text.c_str()));
        return static_cast<IUpdateUI*>(&*control)->UpdateUI(id, data);
    }
    // A notification the control must take.
    void Notify(int32_t id, const std::u16string& text = {}) { ASSERT_EQ(UpdateUI(id, text), S_OK); }

    com::ComPtr<IDTMBaseServices> dtmObject;
    FakeOsmarelDtm* dtm = nullptr;
    Hosted<Ctrl> control;
};

} // namespace ui::test
