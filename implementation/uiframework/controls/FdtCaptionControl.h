#pragma once
// A bold caption with an etched line after its text.
#include "implementation/uiframework/controls/FdtControlBase.h"

#include <QPointer>

namespace uiframework {

class CFdtCaptionControl : public CFdtControlBase {
public:
    CFdtCaptionControl(int32_t controlId, IApplicationView* view, IUIController* controller);
    ~CFdtCaptionControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override {}
    std::vector<QWidget*> GetWindows() override;
    void SetPosition(int x, int y) override;

    QWidget* GetWindow() const { return window_; }
    QWidget* GetSeparator() const { return separator_; }

private:
    // The line starts one space after the text and ends at the caption's right edge.
    void PlaceSeparator();

    QPointer<QWidget> window_;
    QPointer<QWidget> separator_;
};

} // namespace uiframework
