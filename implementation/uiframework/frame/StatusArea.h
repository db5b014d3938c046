#pragma once
// The status bar of a control: nine panes for the online state, communication, data source,
// data-set state, modification and device-status indicators and a free text.
#include "implementation/uiframework/core/IInternalUpdateUI.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

#include <QStatusBar>

#include <array>

class QLabel;
class QTimer;

namespace uiframework {

class ITextResource;

class CStatusArea : public QStatusBar, public IInternalUpdateUI, public IStatusArea, public IWindowVisibility {
public:
    static constexpr int kPaneCount = 9;
    // The communicating indicator goes only this long after the end, so short pauses do not flicker.
    static constexpr int kCommunicatingOffDelayMs = 100;

    explicit CStatusArea(QWidget* parent = nullptr);

    void SetTextProvider(ITextResource* provider) { provider_ = provider; }

    // Id 1: a status document of the DTM; throws when it does not parse or modifiedInDevice is not
    // a boolean text (what was set before stays).
    void UpdateUI(int32_t id, const std::u16string& text) override;

    void SetText(const std::u16string& text) override;
    void SetOnlineState(int state) override;
    void SetDataSetState(int state) override;
    void SetDataSource(int source) override;
    void SetDeviceStatus(int status) override;
    void SetCommunicating(bool communicating) override;
    void SetModifiedInDevice(bool modified) override;
    void SetDirectMode(bool direct) override;

    void SetVisible(bool visible) override
    {
        visible_ = visible;
        setVisible(visible);
    }
    bool IsVisible() override { return visible_; }

    // What a pane shows: shared icon id (0 none), text and tool tip.
    int PaneIcon(int pane) const { return panes_.at(pane).icon; }
    QString PaneText(int pane) const;
    QString PaneToolTip(int pane) const;

private:
    struct Pane {
        QWidget* box = nullptr;
        QLabel* iconLabel = nullptr;
        QLabel* textLabel = nullptr;
        int icon = 0;
    };
    void SetPane(int pane, int icon, int textNumber, int toolTipNumber);
    QString Text(int number) const;

    std::array<Pane, kPaneCount> panes_;
    ITextResource* provider_ = nullptr;
    QTimer* communicatingOff_;
    bool visible_ = true;
};

// The status document's texts as the panes' values.
int OnlineStateFromText(const std::u16string& state);
int DataSetStateFromText(const std::u16string& state);

} // namespace uiframework
