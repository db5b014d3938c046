/*
 * Shows the result of an action in a modal dialog that opens folded, with the message and buttons
 * only. ShowActionResults decides whether there is anything to show and runs the dialog; the
 * constructor gets the message, the rows and whether details are offered from ComposeActionResult.
 * Fold is the one place that switches between the two layouts, and it relies on sizes the
 * constructor must set first. MainForm supplies the owner when the caller names none.
 */
#include "monitor/forms/TFormActionResult.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/forms/ActionResultMessage.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace monitor::forms {

namespace {

// The QPointer turns null when the window is destroyed, so MainForm then returns null and not a
// dangling pointer.
QPointer<QWidget>& MainFormPointer()
{
    static QPointer<QWidget> form;
    return form;
}

constexpr int DesignedWidth = 700;
constexpr int DesignedHeight = 360;

QString DetailsCaption(const char* format)
{
    return QString::fromStdString(FormatText(format, TranslateUiText(Details).c_str()));
}

} // namespace

void SetMainForm(QWidget* form) { MainFormPointer() = form; }
QWidget* MainForm() { return MainFormPointer(); }

TFormActionResult::TFormActionResult(QWidget* owner, const ActionResponseList& list, const QString& title)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormActionResult"));
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setWordWrap(true);
    buttonPanel_ = new QWidget(this);
    ButtonDetails = new QPushButton(QStringLiteral("Details >>"), buttonPanel_);
    ButtonDetails->setObjectName(QStringLiteral("ButtonDetails"));
    ButtonClose = new QPushButton(QStringLiteral("Close"), buttonPanel_);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setDefault(true);
    auto* buttons = new QHBoxLayout(buttonPanel_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(ButtonDetails);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    ListViewResponses = new QTreeWidget(this);
    ListViewResponses->setObjectName(QStringLiteral("ListViewResponses"));
    ListViewResponses->setRootIsDecorated(false);
    ListViewResponses->setHeaderLabels({QStringLiteral("Device name"), QStringLiteral("Serial #"),
                                        QStringLiteral("URL/Port"), QStringLiteral("Result/Reason")});
    ListViewResponses->header()->setStretchLastSection(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(LabelMessage);
    layout->addWidget(buttonPanel_);
    layout->addWidget(ListViewResponses, 1);
    connect(ButtonDetails, &QPushButton::clicked, this, &TFormActionResult::ButtonDetailsClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TFormActionResult::ButtonCloseClick);

    TranslateForm(this);
    // Title, message and rows are set after TranslateForm, which therefore works on the fixed
    // texts alone.
    setWindowTitle(title);
    const ActionResultMessage result = ComposeActionResult(title.toStdString(), list);
    LabelMessage->setText(QString::fromStdString(result.message));
    ButtonDetails->setVisible(result.showDetails);
    for (const ActionResultMessage::Row& row : result.rows) {
        new QTreeWidgetItem(ListViewResponses,
                            {QString::fromStdString(row.deviceName), QString::fromStdString(row.serialNumber),
                             QString::fromStdString(row.url), QString::fromStdString(row.result)});
    }
    // Headings and rows are in the language in use now.
    static constexpr int widths[] = {175, 60, 200, 250};
    // One width per heading. They add up to 685, while the designed 700 less two margins of 16
    // leaves 668, so unfolding may have to widen the window.
    ui::FitColumnsToHeadingsAndCells(*ListViewResponses, *ListViewResponses->header(), widths);
    expandedHeight_ = DesignedHeight;
    resize(DesignedWidth, DesignedHeight);
    Fold(false);
}

void TFormActionResult::Fold(bool expand)
{
    expanded_ = expand;
    ListViewResponses->setVisible(expand);
    ButtonDetails->setText(DetailsCaption(expand ? DetailsExpanded : DetailsFolded));
    if (expand) {
        // expandedHeight_ keeps the constructor's value, so each unfolding returns to that height,
        // whatever height the user dragged the window to before.
        resize(width(), expandedHeight_);
        // The list shows for the first time: the window widens (once) until it shows every column.
        if (!widenedForColumns_) {
            widenedForColumns_ = true;
            // The list spans the window between the margins (the layout places it so on its next pass).
            const QMargins margins = layout()->contentsMargins();
            // The list was hidden until now and may still have an old size, which would mislead
            // the column check that follows.
            ListViewResponses->resize(width() - margins.left() - margins.right(), ListViewResponses->height());
            ui::WidenForColumns(*this, *ListViewResponses, *ListViewResponses->header());
        }
        return;
    }
    // Folded: the message and the buttons with their margins, nothing of the list.
    const QMargins margins = layout()->contentsMargins();
    // The message wraps, so its height depends on the width: a window 700 wide leaves it 668
    // between the margins. The hidden list takes no room, so the spacing counts once.
    const int folded = margins.top() + LabelMessage->heightForWidth(width() - margins.left() - margins.right()) +
                       layout()->spacing() + buttonPanel_->sizeHint().height() + margins.bottom();
    resize(width(), folded);
}

void TFormActionResult::ButtonDetailsClick() { Fold(!expanded_); }

void TFormActionResult::ButtonCloseClick() { accept(); }

// The title is checked first, so a null one gives -1 even when no device failed.
int ShowActionResults(const char* title, const ActionResponseList& list, bool always, QWidget* owner)
{
    if (!title)
        return -1;
    if (!always && !AnyActionFailed(list))
        return 0;
    // The dialog lives on the stack and is destroyed on return, so nothing may keep a pointer to
    // it after Prompt.
    TFormActionResult dialog(owner ? owner : MainForm(), list, QString::fromUtf8(title));
    ui::Prompt(dialog);
    return 1;
}

} // namespace monitor::forms
