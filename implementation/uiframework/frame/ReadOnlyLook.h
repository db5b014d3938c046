#pragma once
// The look of a read-only edit field in every control window: the dialog's background instead of the
// white of a field that takes typing, as the platform's dialogs draw a read-only edit. One rule for
// the whole framework: it follows every line edit and multi-line edit inside a control window, however
// a control or a view makes it read-only, for as long as any control window lives.
#include <QObject>

class QWidget;

namespace uiframework {

class CReadOnlyLook : public QObject {
public:
    static CReadOnlyLook& Instance();
    // Counted: the rule is active from the first Install until the matching last Uninstall.
    void Install();
    void Uninstall();
    // Marks a control window; only edit fields inside a marked window follow the rule.
    static void MarkControlWindow(QWidget* window);
    // Gives the edit field (a QLineEdit, QPlainTextEdit or QTextEdit; a page browser is left alone)
    // the look of its read-only state when it lies inside a control window.
    static void Apply(QWidget* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CReadOnlyLook() = default;
    int uses_ = 0;
};

} // namespace uiframework
