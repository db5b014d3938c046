#pragma once
// A view control as a frame hosts it (made, initialised with a DTM, released at its end) and as a
// user works it (its action buttons, a pick in a combo box).
#include "implementation/uiframework/frame/ActionArea.h"
#include "platform/com/BstrT.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmActiveXControl.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

namespace ui::test {

// Picks the entry with that text in the combo box, as the user does.
inline void Choose(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The function call the frame hands a control with Init.
inline constexpr char16_t kFunctionCall[] =
    u"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='1'/></FDT>";

template <class Ctrl>
class Hosted {
public:
    Hosted() = default;
    ~Hosted() { Close(); }
    Hosted(const Hosted&) = delete;
    Hosted& operator=(const Hosted&) = delete;

    // Init with the DTM; its answer (S_OK and VARIANT_TRUE when the control registered).
    HRESULT Open(IUnknown* dtm, const char16_t* invokeId = u"invoke-1")
    {
        object_ = com::makeObject<Ctrl>();
        ctrl_ = static_cast<Ctrl*>(object_.get());
        VARIANT_BOOL result = VARIANT_FALSE;
        const HRESULT hr = object_->Init(_bstr_t(invokeId).GetBSTR(), _bstr_t(kFunctionCall).GetBSTR(), dtm, &result);
        return SUCCEEDED(hr) && result != VARIANT_TRUE ? S_FALSE : hr;
    }
    // PrepareToRelease as the frame calls it when the control closes; its answer (S_FALSE when no
    // control is open) and, when asked, whether the control released.
    HRESULT Close(VARIANT_BOOL* released = nullptr)
    {
        if (!object_)
            return S_FALSE;
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = object_->PrepareToRelease(&answer);
        if (released != nullptr)
            *released = answer;
        object_ = nullptr;
        ctrl_ = nullptr;
        return hr;
    }
    // The action button of the id in the control's action area.
    QPushButton* Button(int id) const { return ctrl_->GetActionAreaWindow()->FindButton(id); }
    Ctrl* operator->() const { return ctrl_; }
    Ctrl& operator*() const { return *ctrl_; }

private:
    com::ComPtr<IDtmActiveXControl> object_;
    Ctrl* ctrl_ = nullptr;
};

} // namespace ui::test
