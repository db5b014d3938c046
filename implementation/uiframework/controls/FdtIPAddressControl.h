#pragma once
// An IPv4 address field: four decimal octets in one framed window.
#include "implementation/uiframework/controls/FdtControlBase.h"

#include <QPointer>

#include <array>
#include <memory>

class QLineEdit;

namespace uiframework {

class CFdtEdit;

class CFdtIPAddressControl : public CFdtControlBase {
public:
    CFdtIPAddressControl(int32_t controlId, IApplicationView* view, IUIController* controller,
                         bool iconTooltips = false);
    ~CFdtIPAddressControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override;
    std::vector<QWidget*> GetWindows() override;

    // Takes over an address window of the view's dialog: its first four edit fields (CFdtEdit) are
    // the octets; a disabled window makes the control read-only.
    void Attach(QWidget* label, QWidget* icon, QWidget* address);
    void Show(bool visible);
    // Four decimal octets 0..255, else 0.0.0.0.
    void SetAddress(const std::u16string& text);
    std::u16string GetAddressText() const;
    void UpdateStatus();
    // Enter in a field.
    void OnKeyUp(int key);
    // A field lost the focus to `next`.
    void OnFieldKillFocus(QWidget* next);

    QWidget* GetAddressWindow() const { return address_; }
    QLineEdit* GetField(int index) const;
    const std::u16string& GetLastReportedText() const { return lastReported_; }

private:
    void Commit();

    QPointer<QWidget> address_;
    std::array<QPointer<CFdtEdit>, 4> fields_;
    bool eventsBlocked_ = false;
    std::u16string lastReported_ = u"0.0.0.0";
    std::unique_ptr<QObject> filter_;
};

} // namespace uiframework
