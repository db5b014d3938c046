/*
 * Edits several entries at once, one TFormSelectMoreSubform per row in a scroll area. Rows holds
 * them in screen order; the buttons and the discovery both add through AddRow, which enforces the
 * free slot limit and refuses duplicates. The rows are not in a layout: ArrangeRows stacks them by
 * hand and then moves the headings over the fields of the first row, so it has to run after a
 * change of the order, number or width of the rows. The menu copies one field from the selected
 * row to the others, and Ok accepts only when each row validates.
 */
#include "monitor/forms/TFormSelectMore.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DiscoveryClass.h"
#include "monitor/forms/EntryForms.h"
#include "monitor/forms/EntryTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TFormSelectMoreSubform.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/NamedWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace monitor::forms {

TFormSelectMore::TFormSelectMore(QWidget* owner, ZDHandler& handler) : QDialog(owner), Handler(handler)
{
    setObjectName(QStringLiteral("FormSelectMore"));
    setWindowTitle(QString::fromUtf8(SelectCaption));
    setMinimumSize(SelectMoreMinimumWidth, SelectMoreMinimumHeight);
    setMaximumHeight(SelectMoreMaximumHeight);

    auto* top = new QHBoxLayout;
    ButtonDiscover = ui::NewButton(this, "ButtonDiscover", DiscoverDevices);
    ButtonAddManually = ui::NewButton(this, "ButtonAddManually", AddManually);
    top->addWidget(ButtonDiscover);
    top->addWidget(ButtonAddManually);
    top->addStretch();

    PanelHeader = new QFrame(this);
    PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
    ButtonActions = ui::NewButton(PanelHeader, "ButtonActions", "Easy selection...");
    auto* header = new QGridLayout(PanelHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(ButtonActions, 0, 0, Qt::AlignLeft);
    auto* ignore = new QLabel(QString::fromUtf8(IgnoreWarningsLabel) + QStringLiteral(" \u2193"), PanelHeader);
    ignore->setObjectName(QStringLiteral("LabelIgnore"));
    header->addWidget(ignore, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    // The headings are placed over the rows' fields (PlaceHeadings).
    headingStrip_ = new QWidget(PanelHeader);
    headingStrip_->setObjectName(QStringLiteral("PanelHeadings"));
    // The order here must match the field arrays in FitFieldsToHeadings and PlaceHeadings, as the
    // column index alone ties a heading to its field.
    const char* const headingNames[] = {"LabelRemoteAddress", "LabelTcpPort", "LabelLoginUser", "LabelLoginPassword"};
    const char* const headingTexts[] = {RemoteAddressLabel, TcpPortLabel, LoginUserLabel, LoginPasswordLabel};
    for (std::size_t column = 0; column < headings_.size(); ++column) {
        headings_[column] = new QLabel(QString::fromUtf8(headingTexts[column]), headingStrip_);
        headings_[column]->setObjectName(QString::fromUtf8(headingNames[column]));
    }
    // The headings are in no layout, so the strip would get no height from them; it takes that of
    // the first heading.
    headingStrip_->setFixedHeight(headings_[0]->sizeHint().height());
    header->addWidget(headingStrip_, 1, 0, 1, 2);

    ScrollBoxDevices = new QScrollArea(this);
    ScrollBoxDevices->setObjectName(QStringLiteral("ScrollBoxDevices"));
    // ArrangeRows sets the size of rowsArea_ itself. With a resizable widget the scroll area would
    // override it.
    ScrollBoxDevices->setWidgetResizable(false);
    ScrollBoxDevices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsArea_ = new QWidget;
    rowsArea_->setObjectName(QStringLiteral("ScrollBoxRows"));
    ScrollBoxDevices->setWidget(rowsArea_);
    // The viewport is watched rather than the form because its width also changes when the
    // vertical scroll bar appears or goes.
    ScrollBoxDevices->viewport()->installEventFilter(this);

    ButtonOk = ui::NewButton(this, "ButtonOk", OkCaption);
    ButtonOk->setDefault(true);
    ButtonCancel = ui::NewButton(this, "ButtonCancel", "Cancel");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PanelHeader);
    layout->addWidget(ScrollBoxDevices, 1);
    layout->addLayout(bottom);

    PopupMenuCommonActions = new QMenu(this);
    PopupMenuCommonActions->setObjectName(QStringLiteral("PopupMenuCommonActions"));
    Showpasswords1 = PopupMenuCommonActions->addAction(QString::fromUtf8(ShowPasswords));
    Showpasswords1->setObjectName(QStringLiteral("Showpasswords1"));
    Showpasswords1->setCheckable(true);
    connect(Showpasswords1, &QAction::triggered, this, &TFormSelectMore::Showpasswords1Click);
    struct Item {
        const char* name;
        const char* caption;
        void (TFormSelectMore::*slot)();
    };
    // These four share one signature and can be connected in a loop. The password item stands
    // apart because it is checkable.
    for (const Item& item :
         {Item{"Copyselectedporttoothers1", CopyPort, &TFormSelectMore::Copyselectedporttoothers1Click},
          Item{"Copyselectedusernametoothers1", CopyUserName, &TFormSelectMore::Copyselectedusernametoothers1Click},
          Item{"Copyselectedpasswordtoothers1", CopyPassword, &TFormSelectMore::Copyselectedpasswordtoothers1Click},
          Item{"Copyselectedignorecheckboxtoothers1", CopyIgnore,
               &TFormSelectMore::Copyselectedignorecheckboxtoothers1Click}}) {
        QAction* action = PopupMenuCommonActions->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromUtf8(item.name));
        connect(action, &QAction::triggered, this, item.slot);
    }

    connect(ButtonDiscover, &QPushButton::clicked, this, &TFormSelectMore::ButtonDiscoverClick);
    connect(ButtonAddManually, &QPushButton::clicked, this, &TFormSelectMore::ButtonAddManuallyClick);
    connect(ButtonActions, &QPushButton::clicked, this, &TFormSelectMore::ButtonActionsClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormSelectMore::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(SelectMoreMinimumWidth + 200, SelectMoreMinimumHeight);
    TranslateForm(this);
    // The first, empty row comes last because AddRow needs the headings with their final text, the
    // rows area and the password action.
    AddRow(std::string(), DefaultHttpPort, false);
}

// Bad indexes give null: with three rows 0 to 2 are valid, while -1 and 3 are not. The range is
// tested before the cast, which would turn -1 into a huge number.
TFormSelectMoreSubform* TFormSelectMore::Row(int index) const
{
    return index >= 0 && index < RowCount() ? Rows[static_cast<std::size_t>(index)] : nullptr;
}

// Returns 0 for a new row at the end, 1 when a discovered device went into an empty row, 2 for an
// address and port already listed and 3 when the limit is reached. Results 2 and 3 have already
// shown their message and leave the rows as they were.
int TFormSelectMore::AddRow(const std::string& address, std::uint16_t port, bool fromDiscovery)
{
    // Each row counts against the free slots, even an empty one: with five free slots the sixth
    // row is refused. The max keeps a negative limit from showing up as a huge unsigned number.
    const int limit = Handler.CountFreeSlots();
    if (RowCount() >= limit) {
        ShowError(this, TranslatedFormat(MaximumToAdd, static_cast<unsigned>(std::max(limit, 0))));
        return 3;
    }
    // Empty addresses are not compared, so several blank rows can stand side by side.
    if (!address.empty())
        for (TFormSelectMoreSubform* row : Rows)
            if (row->Matches(address, port)) {
                ShowError(this, TranslatedFormat(AlreadyInList, address.c_str()));
                return 2;
            }
    // Rows A, blank, B, blank become A, B, blank, blank, and the device goes into the third. Rows
    // then differs from the screen order until ArrangeRows runs.
    if (fromDiscovery) {
        // Rows without an address go to the end, in their order; the first of them takes the device.
        const auto firstEmpty = std::stable_partition(Rows.begin(), Rows.end(),
                                                      [](TFormSelectMoreSubform* row) { return row->HasAddress(); });
        if (firstEmpty != Rows.end()) {
            (*firstEmpty)->FillRow(address, port);
            ArrangeRows();
            return 1;
        }
    }
    auto* row = new TFormSelectMoreSubform(rowsArea_, port, address, Handler, this);
    FitFieldsToHeadings(row);
    row->ShowPassword(Showpasswords1->isChecked());
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    row->show();
    Rows.push_back(row);
    // The height is fitted first because growing the form can change the viewport, whose width
    // ArrangeRows reads.
    FitHeight();
    ArrangeRows();
    return 0;
}

// Takes the row out of Rows but neither deletes the widget nor closes the gap; on true that is
// left to the caller, through ArrangeRows. The last row is refused, so removing cannot empty the
// list.
bool TFormSelectMore::RemoveRow(TFormSelectMoreSubform* row)
{
    if (RowCount() <= 1)
        return false;
    const auto found = std::find(Rows.begin(), Rows.end(), row);
    if (found == Rows.end())
        return false;
    Rows.erase(found);
    return true;
}

// Setting the state on every row keeps at most one selected. A lone row is not marked, and null
// clears the selection.
void TFormSelectMore::SelectRow(TFormSelectMoreSubform* row)
{
    for (TFormSelectMoreSubform* each : Rows)
        each->SetSelected(RowCount() > 1 && each == row);
}

TFormSelectMoreSubform* TFormSelectMore::SelectedRow()
{
    for (TFormSelectMoreSubform* row : Rows)
        if (row->Selected())
            return row;
    return nullptr;
}

// False for a bad index, in which case the entry is not touched, or when the row itself cannot
// deliver its entry.
bool TFormSelectMore::GetRow(int index, ZanDrolixConfigStruct& entry)
{
    TFormSelectMoreSubform* row = Row(index);
    return row && row->GetEntry(entry);
}

// Three rows of 30 pixels land at 0, 30 and 60 and the area becomes 90 high. If that brings up the
// scroll bar, the viewport narrows and its resize event leads back here with the new width. A
// single row loses its remove button and its selection, in line with RemoveRow and SelectRow.
void TFormSelectMore::ArrangeRows()
{
    const int width = ScrollBoxDevices->viewport()->width();
    int top = 0;
    for (TFormSelectMoreSubform* row : Rows) {
        row->ButtonRemoveMe->setEnabled(RowCount() > 1);
        row->setGeometry(0, top, width, row->height());
        top += row->height();
    }
    rowsArea_->resize(width, top);
    if (RowCount() <= 1)
        for (TFormSelectMoreSubform* row : Rows)
            row->SetSelected(false);
    PlaceHeadings();
}

// A field gets the larger of its own minimum and its heading's width, so a heading of 85 pixels
// over a field that needs 60 makes it 85. Otherwise the heading would be cut off, as PlaceHeadings
// gives it the field's width.
void TFormSelectMore::FitFieldsToHeadings(TFormSelectMoreSubform* row) const
{
    QWidget* const fields[] = {row->EditAddress, row->EditPort, row->EditUserName, row->EditPassword};
    for (std::size_t column = 0; column < headings_.size(); ++column)
        fields[column]->setMinimumWidth(
            std::max(fields[column]->minimumSizeHint().width(), headings_[column]->sizeHint().width()));
}

// Measuring the first row is enough, since ArrangeRows gives all rows the same left edge and
// width.
void TFormSelectMore::PlaceHeadings()
{
    const TFormSelectMoreSubform* first = Row(0);
    if (first == nullptr)
        return;
    const QWidget* const fields[] = {first->EditAddress, first->EditPort, first->EditUserName, first->EditPassword};
    for (std::size_t column = 0; column < headings_.size(); ++column) {
        // Field and strip lie in different branches of the form, and mapTo and mapFrom work only
        // with an ancestor, so the position goes through the form. A field at 120 and a strip at
        // 10 put the heading at 110.
        const QPoint at = headingStrip_->mapFrom(this, fields[column]->mapTo(this, QPoint(0, 0)));
        headings_[column]->setGeometry(at.x(), 0, fields[column]->width(), headingStrip_->height());
    }
}

void TFormSelectMore::FitHeight()
{
    int rows = 0;
    for (TFormSelectMoreSubform* row : Rows)
        rows += row->height();
    // The form's height less that of the scroll box is what surrounds the list. With 400 and 250
    // that is 150, so rows of 300 ask for 450. Beyond the maximum height the list scrolls.
    const int wanted = rows + height() - ScrollBoxDevices->height();
    resize(width(), std::clamp(wanted, minimumHeight(), maximumHeight()));
}

void TFormSelectMore::ScrollBoxDevicesResize()
{
    ArrangeRows();
}

// The viewport already has its new size when the event arrives. The event is passed on, not
// consumed, so that the scroll area still handles it.
bool TFormSelectMore::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBoxDevices->viewport() && event->type() == QEvent::Resize)
        ScrollBoxDevicesResize();
    return QDialog::eventFilter(watched, event);
}

void TFormSelectMore::showEvent(QShowEvent* event)
{
    // Passwords are hidden whenever the form opens.
    Showpasswords1->setChecked(false);
    // setChecked does not emit triggered, so the slot has to be called by hand to reach the rows.
    Showpasswords1Click();
    QDialog::showEvent(event);
    // Arranged again because the call from the constructor came before the form was shown at its
    // final size.
    ArrangeRows();
}

void TFormSelectMore::ButtonAddManuallyClick() { AddRow(std::string(), DefaultHttpPort, false); }

void TFormSelectMore::ButtonDiscoverClick()
{
    const std::unique_ptr<DiscoveryClass> discovery = OpenDiscovery(this);
    if (!discovery)
        return;
    std::vector<discovery::ZanDrolixAddressInfo> records;
    if (discovery->PickMore(discovery::kPortKindHttp, records) <= 0)
        return;
    // A duplicate only skips its record, but a full list ends the loop, so that message appears
    // once. With one blank row, three free slots and five new devices, the first fills the blank
    // row, two are appended, the fourth is refused and the fifth is not tried.
    for (const discovery::ZanDrolixAddressInfo& record : records)
        if (AddRow(record.Address, record.Port, true) == 3)
            break;
}

void TFormSelectMore::ButtonActionsClick()
{
    // popup takes screen coordinates, hence the mapping of the button's lower left corner.
    PopupMenuCommonActions->popup(ButtonActions->mapToGlobal(QPoint(0, ButtonActions->height())));
}

void TFormSelectMore::Showpasswords1Click()
{
    for (TFormSelectMoreSubform* row : Rows)
        row->ShowPassword(Showpasswords1->isChecked());
}

// Runs the change once for each row except the selected one. Without a selection, which includes a
// form with a single row, it shows a message and changes nothing.
template <typename Copy>
void TFormSelectMore::CopyToOthers(Copy copy)
{
    TFormSelectMoreSubform* source = SelectedRow();
    if (!source) {
        ShowError(this, TranslateUiText(SelectConfiguration));
        return;
    }
    for (TFormSelectMoreSubform* row : Rows)
        if (row != source)
            copy(*source, *row);
}

void TFormSelectMore::Copyselectedporttoothers1Click()
{
    TFormSelectMoreSubform* source = SelectedRow();
    // An invalid port is stopped before it spreads. With no selection this test is skipped and
    // CopyToOthers gives the message, so only one appears.
    if (source && !source->PortIsValid()) {
        ShowError(this, TranslateUiText(InvalidPortNumber));
        return;
    }
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.EditPort->setText(from.EditPort->text());
    });
}

void TFormSelectMore::Copyselectedusernametoothers1Click()
{
    // Copies the text as typed, so a name that is not in the list carries over too.
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.EditUserName->setEditText(from.EditUserName->currentText());
    });
}

void TFormSelectMore::Copyselectedpasswordtoothers1Click()
{
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.EditPassword->setText(from.EditPassword->text());
    });
}

void TFormSelectMore::Copyselectedignorecheckboxtoothers1Click()
{
    CopyToOthers([](TFormSelectMoreSubform& from, TFormSelectMoreSubform& to) {
        to.CheckBoxIgnore->setChecked(from.CheckBoxIgnore->isChecked());
    });
}

// Stops at the first row that fails, with one message and the form still open; the rows after it
// are not validated in that pass.
void TFormSelectMore::ButtonOkClick()
{
    for (TFormSelectMoreSubform* row : Rows)
        if (!row->Validate()) {
            ShowError(this, TranslateUiText(InvalidFields));
            return;
        }
    accept();
}

} // namespace monitor::forms
