#pragma once
// The edit window of the text-based controls: a line edit whose paste (the context menu's and
// PasteMessage) first asks the control.
#include <QLineEdit>

#include <functional>

namespace uiframework {

class CFdtEdit : public QLineEdit {
public:
    explicit CFdtEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    // Answers whether a paste may go in; none lets every paste in.
    void SetPasteFilter(std::function<bool()> filter) { pasteFilter_ = std::move(filter); }
    // A paste request: inserts the clipboard's text when the filter lets it.
    void PasteMessage();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<bool()> pasteFilter_;
};

} // namespace uiframework
