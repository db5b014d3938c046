/*
 * Shows a control's state by turning small state numbers into an icon, a text and a tool tip per
 * pane. The setters choose icon and text numbers, and SetPane resolves them against the shared
 * icons and the text source and writes the labels at once. UpdateUI reads attributes of a status
 * document and goes through the same setters. Nothing is looked up again later, so a pane filled
 * before the icons are loaded or the text provider is set keeps what it showed until its next
 * setter call.
 */
#include "implementation/uiframework/frame/StatusArea.h"

#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/UITexts.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/SharedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <stdexcept>

namespace uiframework {

namespace {

// Fixed pixel widths for the panes before the last one, which stretches instead. If kPaneCount
// grows without a new entry here, the missing widths become 0 and those panes cannot be seen.
constexpr int kPaneWidths[CStatusArea::kPaneCount - 1] = {120, 24, 140, 24, 24, 24, 24, 24};
constexpr int kNone = -1;

// The online-state pane: icon and text by value.
struct OnlineRow {
    int state, icon, text;
};
// State 1 has no row: it and unknown values fall through to the disconnected display in
// SetOnlineState.
constexpr OnlineRow kOnline[] = {{0, 5, texts::Connected}, {2, 4, kNone}, {3, 3, kNone}, {4, 1, kNone}};

} // namespace

// The match is exact and case-sensitive. Other texts, the empty one included, count as
// disconnected (1).
int OnlineStateFromText(const std::u16string& state)
{
    if (state == u"Online")
        return 0;
    if (state == u"GoingOnline")
        return 2;
    if (state == u"GoingOffline")
        return 3;
    if (state == u"Aborted")
        return 4;
    return 1;
}

int DataSetStateFromText(const std::u16string& state)
{
    if (state == u"validModified")
        return 1;
    if (state == u"invalidModified")
        return 2;
    if (state == u"allDataLoaded")
        return 3;
    return 0;
}

CStatusArea::CStatusArea(QWidget* parent) : QStatusBar(parent), communicatingOff_(new QTimer(this))
{
    setSizeGripEnabled(false);
    // Boxes and labels get Qt parents, so the bar deletes them and panes_ only borrows the
    // pointers.
    for (int i = 0; i < kPaneCount; ++i) {
        Pane& pane = panes_[i];
        pane.box = new QWidget(this);
        auto* row = new QHBoxLayout(pane.box);
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(3);
        pane.iconLabel = new QLabel(pane.box);
        pane.iconLabel->setFixedSize(16, 16);
        pane.textLabel = new QLabel(pane.box);
        // Without this QLabel would guess the format and could render a text that looks like
        // markup as rich text.
        pane.textLabel->setTextFormat(Qt::PlainText);
        row->addWidget(pane.iconLabel);
        row->addWidget(pane.textLabel, 1);
        if (i < kPaneCount - 1) {
            pane.box->setFixedWidth(kPaneWidths[i]);
            addWidget(pane.box);
        } else {
            pane.iconLabel->hide();
            addWidget(pane.box, 1);
        }
    }
    communicatingOff_->setSingleShot(true);
    communicatingOff_->setInterval(kCommunicatingOffDelayMs);
    connect(communicatingOff_, &QTimer::timeout, this, [this] { SetPane(1, 0, kNone, kNone); });
}

QString CStatusArea::Text(int number) const
{
    if (number == kNone)
        return {};
    // A provider replaces the default table completely: a number it has no text for is not looked
    // up below.
    if (provider_ != nullptr) {
        const auto text = provider_->GetText(number);
        return ToQString(text);
    }
    for (const auto& row : texts::kDefaultTexts)
        if (row.number == number)
            return ToQString(row.text);
    return {};
}

QString CStatusArea::PaneText(int pane) const { return panes_.at(pane).textLabel->text(); }
QString CStatusArea::PaneToolTip(int pane) const { return panes_.at(pane).box->toolTip(); }

// An invalid pane index throws std::out_of_range before anything changes.
void CStatusArea::SetPane(int pane, int icon, int textNumber, int toolTipNumber)
{
    Pane& p = panes_.at(pane);
    // The requested id is kept even when the lookup finds no icon, so PaneIcon can report 16 while
    // the pane draws nothing.
    p.icon = icon;
    const QIcon shown = icon != 0 ? LookupResourceIcon(icon) : QIcon();
    p.iconLabel->setPixmap(shown.isNull() ? QPixmap() : shown.pixmap(16, 16));
    p.textLabel->setText(Text(textNumber));
    p.box->setToolTip(Text(toolTipNumber));
}

void CStatusArea::SetText(const std::u16string& text)
{
    panes_[8].textLabel->setText(ToQString(text));
}

void CStatusArea::SetOnlineState(int state)
{
    for (const auto& row : kOnline)
        if (row.state == state) {
            SetPane(0, row.icon, row.text, kNone);
            return;
        }
    SetPane(0, 2, texts::Disconnected, kNone);
}

void CStatusArea::SetDataSetState(int state)
{
    switch (state) {
    case 1: SetPane(3, 31, kNone, texts::ValidModified); break;
    case 2: SetPane(3, 30, kNone, texts::InvalidModified); break;
    case 3: SetPane(3, 0, kNone, texts::AllDataLoaded); break;
    default: SetPane(3, 0, kNone, texts::DataSetDefault); break;
    }
}

void CStatusArea::SetDataSource(int source)
{
    // Icons 6 to 9 and four consecutive text numbers follow the source: source 3 gives icon 8 and
    // text SourceDataSet + 2. Renumbering either group breaks this arithmetic.
    if (source >= 1 && source <= 4)
        SetPane(2, 5 + source, texts::SourceDataSet + source - 1, kNone);
    else
        SetPane(2, 0, kNone, kNone);
}

void CStatusArea::SetDeviceStatus(int status)
{
    // The icon ids are not consecutive and need a table, but the texts are: status 4 takes
    // icons[3] = 11 and text StatusFailure + 3.
    constexpr int icons[] = {12, 13, 35, 11, 36};
    if (status >= 1 && status <= 5)
        SetPane(6, icons[status - 1], kNone, texts::StatusFailure + status - 1);
    else
        SetPane(6, 0, kNone, kNone);
}

void CStatusArea::SetCommunicating(bool communicating)
{
    if (communicating) {
        // Cancels a pending switch-off, so communication that resumes within the delay keeps the
        // indicator lit without a gap.
        communicatingOff_->stop();
        SetPane(1, 16, kNone, texts::CommunicationInProgress);
    } else {
        // Starting a running timer restarts it, so the delay counts from the latest call with
        // false.
        communicatingOff_->start();
    }
}

void CStatusArea::SetModifiedInDevice(bool modified)
{
    SetPane(4, modified ? 37 : 0, kNone, modified ? texts::ModifiedInDevice : kNone);
}

void CStatusArea::SetDirectMode(bool direct) { SetPane(5, direct ? 15 : 0, kNone, direct ? texts::DirectMode : kNone); }

void CStatusArea::UpdateUI(int32_t id, const std::u16string& text)
{
    if (id != 1)
        return;
    const auto document = LoadXmlText(text);
    if (!document)
        throw std::runtime_error("status document does not parse");
    const auto root = document->asNode();
    // An empty value leaves the pane alone, so a document need carry only the states it wants to
    // change.
    if (const auto state = ReadXPathValue(root, "//@state", u""); !state.empty())
        SetOnlineState(OnlineStateFromText(state));
    if (const auto dataSet = ReadXPathValue(root, "//@dataSetState", u""); !dataSet.empty())
        SetDataSetState(DataSetStateFromText(dataSet));
    // Only the exact text "1" counts as communicating; "true" would start the switch-off delay.
    if (const auto communicating = ReadXPathValue(root, "//@isCommunicating", u""); !communicating.empty())
        SetCommunicating(communicating == u"1");
    if (const auto modified = ReadXPathValue(root, "//@modifiedInDevice", u""); !modified.empty())
        SetModifiedInDevice(CConversions::to_bool(modified));
}

} // namespace uiframework
