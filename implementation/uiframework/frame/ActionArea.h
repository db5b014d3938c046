#pragma once
// The row of action buttons (OK, Cancel, Apply ...) with an optional logo; a click becomes an
// action event for the controller. A button that its own action greys while it holds the focus gets
// the focus back when it is enabled again (greying moved it on to the next widget), unless the user
// has put the focus somewhere meanwhile: the next key press repeats the action rather than pressing
// whatever button came next, Close included.
#include "implementation/uiframework/core/IInternalUpdateUI.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;

namespace uiframework {

class IUIController;

class CActionArea : public QWidget, public IInternalUpdateUI, public IActionArea, public IWindowVisibility {
public:
    // The area's height; the logo is at most 20 pixels lower.
    static constexpr int kDefaultHeight = 46;
    static constexpr int kButtonWidth = 100;
    static constexpr int kButtonHeight = 28;
    enum LogoMode { kNoLogo = 0, kTextLogo = 1, kBitmapLogo = 2 };

    explicit CActionArea(QWidget* parent = nullptr, int height = kDefaultHeight);

    void SetController(IUIController* controller) { controller_ = controller; }
    void UpdateUI(int32_t, const std::u16string&) override {}

    void EnableButton(int id, bool enable) override;
    void EnableAllButtons(bool enable) override;
    bool AddButtonWithRect(int id, const std::u16string& text, bool leftAligned, const QRect* rect) override;
    bool AddButton(int id, const std::u16string& text, bool leftAligned) override;
    bool RemoveButton(int id) override;
    bool SetLogoBitmap(const std::u16string& path) override;
    bool SetLogoText(const std::u16string& text, const QFont& font, const QColor& colour) override;
    void RemoveAllButtons() override;
    bool SetButtonText(int id, const std::u16string& text) override;

    void SetVisible(bool visible) override { visible_ = visible; }
    bool IsVisible() override { return visible_; }

    int GetWindowHeight() const { return windowHeight_; }
    QPushButton* FindButton(int id) const;
    QRect LogoRect() const { return logoRect_; }
    int GetLogoMode() const { return logoMode_; }
    void Layout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Button {
        QPushButton* window;
        int id;
        bool leftAligned;
    };
    void Clicked(int id);
    // Enables or greys one button, keeping the focus rule above.
    void SetButtonEnabled(const Button& button, bool enable);
    bool HoldsFocus(const QWidget* widget) const;
    void FocusChanged(QWidget* old, QWidget* now);

    std::vector<Button> buttons_;
    // The button whose action runs (its click is being handled); 0 for none.
    int acting_ = 0;
    // The button its own action greyed while it held the focus; it is owed the focus.
    QPointer<QPushButton> focusOwed_;
    IUIController* controller_ = nullptr;
    bool visible_ = true;
    int windowHeight_;
    int logoHeightLimit_;
    int logoMode_ = kNoLogo;
    QImage logoBitmap_;
    QColor transparent_ = QColor(255, 255, 255);
    QString logoText_;
    QFont logoFont_;
    QColor textColour_ = QColor(255, 255, 255);
    QRect logoRect_;
};

} // namespace uiframework
