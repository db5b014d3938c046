/*
 * Shows and edits the bus parameters of a DTM on one page. A table of rows drives the creation of
 * the widgets, the controls bound to them and the rules for enabling them. Values come in as XML
 * descriptions from the administration interface and are loaded into the controls; edits go back
 * through SetParameter, and notifications from the DTM trigger new reads. What the user may change
 * depends on three shared flags, useStandard_, editable_ and autodetectRunning_, so code that
 * changes one has to call RefreshControls afterwards. OnInitDialog has to build the items before
 * the other methods can use them.
 */
#include "implementation/ui/Ardelune/ConfigView.h"

#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/common/ViewTexts.h"
#include "implementation/uiframework/controls/ChoiceControls.h"
#include "implementation/uiframework/controls/NumericControls.h"
#include "implementation/uiframework/core/Conversions.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "implementation/uiframework/frame/QtText.h"
#include "implementation/uiframework/frame/SharedIcons.h"
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <array>

using namespace uiframework;

namespace ardelune {
namespace {

// One parameter on the page. BuildItems, OnInitDialog and ApplyEnableRules all walk this table, so
// a new parameter needs a row here and an entry in kRefreshAllOrder.
struct Row {
    // Number of the parameter in the DTM. It is also the key in controls_ and, written as decimal
    // text, the tag of the control.
    long id;
    int label;  // item ids of label, icon and value
    int icon;
    int value;
    // Chooses the widget and its control together: a QComboBox with CFdtComboBoxControl, or a
    // QLineEdit with CFdtNumericControl. The casts in OnInitDialog and ApplyEnableRules rely on
    // that pairing.
    bool combo;
    int labelX, y, iconX, valueX;
};

// The width of a parameter's label: room for the longest English label with its unit.
constexpr int kLabelWidth = 115;

// The parameters in the order the page creates their controls.
constexpr std::array<Row, 14> kRows{{
    {0, 201, 202, 203, true, 9, 5, 128, 153},
    {1, 207, 208, 209, true, 9, 59, 128, 153},
    {2, 204, 205, 206, true, 9, 32, 128, 153},
    {3, 210, 211, 212, true, 9, 86, 128, 153},
    {4, 213, 214, 215, false, 9, 112, 128, 153},
    {5, 216, 217, 218, false, 238, 139, 357, 382},
    {6, 219, 220, 221, false, 238, 4, 357, 382},
    {7, 222, 223, 224, false, 238, 112, 357, 382},
    {8, 225, 226, 227, false, 9, 139, 128, 153},
    {9, 228, 229, 230, false, 238, 85, 357, 382},
    {10, 231, 232, 233, false, 238, 31, 357, 382},
    {11, 234, 235, 236, false, 238, 58, 357, 382},
    {13, 245, 246, 242, true, 15, 181, 128, 154},
    {14, 247, 248, 243, true, 243, 181, 357, 382},
}};

// The ids of kRows. Number 12, the use-standard flag, is left out because it has no row;
// OnInitDialog reads it by itself.
constexpr std::array<long, 14> kRefreshAllOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14};

} // namespace

// The timer is only prepared here; OnStart sets it running.
CConfigView::CConfigView(IBusParameterAdministration* administration, QWidget* parent)
    : CApplicationViewBase(201, parent), blinkTimer_(std::make_unique<QTimer>())
{
    administration_ = administration;
    blinkTimer_->setInterval(g_blinkMilliseconds);
    // The handler captures this. That holds because the view owns the timer, and destroying the
    // timer ends the connection.
    QObject::connect(blinkTimer_.get(), &QTimer::timeout,
                     [this] { RunGuarded(GetController(), "blink timer", [this] { OnTimer(); }); });
}

CConfigView::~CConfigView() = default;

QWidget* CConfigView::GetItem(int item) const { return items_.Get(item); }

bool CConfigView::IsBlinking() const { return blinkTimer_->isActive(); }

// Gives null for an id without a control, such as 12 or a row whose control was not accepted by
// AddControl. Callers have to check.
IFdtControl* CConfigView::ControlOf(long id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void CConfigView::BuildItems()
{
    QWidget* page = GetWindowHandle();
    auto* group238 = new QGroupBox(page);
    items_.Place(g_itemAutodetectGroup, group238, 470, 61, 121, 70);
    auto* group244 = new QGroupBox(page);
    items_.Place(g_itemScanGroup, group244, 10, 164, 457, 40);
    // The group boxes are siblings of the widgets they frame, not their parents. Lowering them
    // keeps them behind those widgets, and it also means that the buttons are enabled one by one
    // in RefreshControls.
    group238->lower();
    group244->lower();
    items_.Place(g_itemUseStandard, new QCheckBox(page), 470, 33, 119, 10);
    items_.Place(g_itemStart, new QPushButton(page), 485, 78, 56, 19);
    // Start and Stop are opposites: Stop is available only while a detection runs, and the
    // activity icon below is visible only then.
    items_.Place(g_itemStop, new QPushButton(page), 485, 103, 56, 19)->setEnabled(false);
    items_.Place(g_itemActivity, new QLabel(page), 556, 92, 14, 13)->hide();
    for (const Row& row : kRows) {
        auto* label = new QLabel(page);
        // The two scan-range labels start further right and are cut by 10 to stay clear of their
        // icons. For parameter 13, 15 + 105 = 120 ends before the icon at 128, while the full
        // width would reach 130.
        items_.Place(row.label, label, row.labelX, row.y + 2, row.id >= 13 ? kLabelWidth - 10 : kLabelWidth, 9);
        items_.Place(row.icon, new QLabel(page), row.iconX, row.y, 14, 13);
        if (row.combo)
            items_.Place(row.value, new QComboBox(page), row.valueX, row.y, row.id >= 13 ? 69 : 75, 14);
        else
            items_.Place(row.value, new QLineEdit(page), row.valueX, row.y, 75, 14);
    }
    // Uses clicked, which Qt does not emit for setChecked. Showing the stored state in
    // OnInitDialog therefore does not write it back to the DTM.
    QObject::connect(qobject_cast<QCheckBox*>(GetItem(g_itemUseStandard)), &QCheckBox::clicked,
                     [this] { RunGuarded(GetController(), "use standard", [this] { OnUseStandardClicked(); }); });
    QObject::connect(qobject_cast<QPushButton*>(GetItem(g_itemStart)), &QPushButton::clicked,
                     [this] { RunGuarded(GetController(), "start detection", [this] { OnStart(); }); });
    QObject::connect(qobject_cast<QPushButton*>(GetItem(g_itemStop)), &QPushButton::clicked,
                     [this] { RunGuarded(GetController(), "stop detection", [this] { OnStop(); }); });
    SetContentSize({ui::DialogX(599), ui::DialogY(208)});
}

// The order matters: widgets first, then the controls attached to them, then the use-standard
// flag, and last the values, because each refresh applies enabling rules that read that flag.
void CConfigView::OnInitDialog()
{
    BuildItems();
    // The view also works without a controller; the text provider is null then.
    ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
    SetTextProvider(texts);
    qobject_cast<QCheckBox*>(GetItem(g_itemUseStandard))->setText(ToQString(ui::TextOfKey(texts, g_keyUseStandard)));
    qobject_cast<QGroupBox*>(GetItem(g_itemAutodetectGroup))
        ->setTitle(ToQString(ui::TextOfKey(texts, g_keyAutodetect)));
    qobject_cast<QPushButton*>(GetItem(g_itemStart))->setText(ToQString(ui::TextOfKey(texts, g_keyStart)));
    qobject_cast<QPushButton*>(GetItem(g_itemStop))->setText(ToQString(ui::TextOfKey(texts, g_keyStop)));
    qobject_cast<QGroupBox*>(GetItem(g_itemScanGroup))->setTitle(ToQString(ui::TextOfKey(texts, g_keyScanGroup)));

    for (const Row& row : kRows) {
        IFdtControl* filed = nullptr;
        if (row.combo) {
            auto* combo = new CFdtComboBoxControl(row.value, this, GetController(), true);
            combo->Attach(GetItem(row.label), GetItem(row.icon), qobject_cast<QComboBox*>(GetItem(row.value)),
                          nullptr);
            // The tag holds the parameter id as decimal text, for example "13", the same form that
            // SetParameter converts back to a number.
            combo->SetTag(QString::number(row.id).toStdU16String());
            filed = combo;
        } else {
            auto* numeric = new CFdtNumericControl(row.value, this, GetController(), true);
            numeric->Attach(GetItem(row.label), GetItem(row.icon), qobject_cast<QLineEdit*>(GetItem(row.value)),
                            nullptr);
            numeric->SetTag(QString::number(row.id).toStdU16String());
            // Numeric fields start read-only; ApplyEnableRules opens them when the flags allow it.
            numeric->SetReadOnly(true);
            filed = numeric;
        }
        // A refused control still belongs to this method and is deleted. Its id stays out of
        // controls_, so refreshes and enabling rules pass over the row.
        if (!AddControl(filed)) {
            delete filed;
            continue;
        }
        controls_[row.id] = filed;
    }
    for (auto& [id, control] : controls_)
        control->SetViewId(static_cast<int32_t>(GetViewId()));

    // The use-standard state as the DTM holds it.
    try {
        // If the description cannot be read or parsed, useStandard_ keeps its earlier value. Only
        // the exact text "1" counts as set.
        _bstr_t description;
        if (administration_ && SUCCEEDED(administration_->GetBusParameterDescription(g_idUseStandard,
                                                                                     description.GetAddress()))) {
            if (auto document = LoadXmlText(description.str()))
                useStandard_ = ReadXPathValue(document->asNode(), "//@value", u"") == u"1";
        }
    } catch (...) {
    }
    qobject_cast<QCheckBox*>(GetItem(g_itemUseStandard))->setChecked(useStandard_);
    RefreshAll();
    RefreshControls();
}

// Fetches the XML description of one parameter and hands its ControlData element to the control. A
// missing control, a failed call or an unusable text leaves the display as it was.
void CConfigView::RefreshParameter(long id)
{
    IFdtControl* control = ControlOf(id);
    if (control == nullptr || !administration_)
        return;
    try {
        _bstr_t description;
        if (FAILED(administration_->GetBusParameterDescription(id, description.GetAddress())))
            return;
        const auto document = LoadXmlText(description.str());
        if (!document)
            return;
        const msxml::XmlNode element = document->asNode().selectSingleNode("/ControlData");
        if (!element)
            return;
        control->LoadControlData(element);
    } catch (...) {
        // The control keeps what it showed.
    }
    // The rules consult the control's own enabled state, so they have to run after the description
    // has been loaded.
    ApplyEnableRules();
}

void CConfigView::RefreshAll()
{
    for (long id : kRefreshAllOrder)
        RefreshParameter(id);
}

// Writes one value to the DTM and returns the DTM's answer. An empty result has several causes: no
// administration, an id that is not a number, a failed call, or simply an empty answer.
std::u16string CConfigView::SetParameter(const std::u16string& idText, const std::u16string& value)
{
    if (!administration_)
        return {};
    try {
        const long id = CConversions::to_long(idText, 10);
        _bstr_t answer;
        _bstr_t text(value);
        if (FAILED(administration_->SetBusParameterEngineeringValue(id, text.GetBSTR(), answer.GetAddress())))
            return {};
        // Under standard parameters a new baud rate brings its own set of the others.
        if (useStandard_ && id == g_idBaudrate)
            administration_->RefreshBusParameter();
        // The answer stems from the set call above; refreshing the other parameters does not
        // change it.
        return answer.str();
    } catch (...) {
        return {};
    }
}

// A combo box gives the text of its current choice; other items give their window text.
std::u16string CConfigView::GetItemText(int item) const
{
    if (auto* combo = qobject_cast<QComboBox*>(GetItem(item)))
        return combo->currentText().toStdU16String();
    return CFdtControlBase::GetWindowTextOf(GetItem(item));
}

// Returns the given refusal text if the range is reversed, otherwise an empty string. Begin 5 with
// end 3 is refused, while begin 5 with end 5 passes as a range of one address.
std::u16string CConfigView::CheckScanRange(const std::u16string& refusal) const
{
    try {
        const long begin = CConversions::to_long(GetItemText(g_itemScanBegin), 10);
        const long end = CConversions::to_long(GetItemText(g_itemScanEnd), 10);
        return end < begin ? refusal : std::u16string();
    } catch (...) {
        // A range that is not (yet) two numbers is left to the DTM to judge.
        return {};
    }
}

// The action and status areas are reached through the controller and are not part of this page, so
// their state is set again on activation.
void CConfigView::Activate()
{
    CApplicationViewBase::Activate();
    RefreshControls();
    UpdateModifiedPane();
}

// Translates DTM events into the smallest refresh that covers them. The text matters only for
// detected parameters: empty means all of them, a number means that single one, and anything else
// is ignored.
void CConfigView::OnNotify(int32_t id, const std::u16string& text)
{
    switch (id) {
    case osmarel::g_notifyBusParametersDetected:
        if (text.empty()) {
            RefreshAll();
        } else {
            try {
                RefreshParameter(CConversions::to_long(text, 10));
            } catch (...) {
            }
        }
        break;
    case osmarel::g_notifyTimingChanged:
        // Together with the call after the loop this covers parameters 3 to 11.
        for (long p = 3; p <= 10; ++p)
            RefreshParameter(p);
        RefreshParameter(11);
        break;
    case osmarel::g_notifyHighestAddressChanged:
        RefreshParameter(g_idHighestStationAddress);
        break;
    case osmarel::g_notifyStationAddressChanged:
        RefreshParameter(1);
        break;
    case osmarel::g_notifyCommunicationEstablished:
        // While communication is established the page is locked. The flag has to change before
        // RefreshControls, which reads it.
        editable_ = false;
        RefreshControls();
        break;
    case osmarel::g_notifyCommunicationReleased:
        editable_ = true;
        RefreshControls();
        // After the release all values are read again, in addition to unlocking the page.
        RefreshAll();
        break;
    // The DTM has ended the detection by itself, so this cleans up like OnStop but sends no stop
    // request.
    case osmarel::g_notifyAutoDetectionEnded:
        blinkTimer_->stop();
        GetItem(g_itemActivity)->hide();
        // Cleared before RefreshControls so that Start and the check box can become available
        // again.
        autodetectRunning_ = false;
        RefreshControls();
        break;
    default:
        break;
    }
}

// Derives the state of the buttons, the check box and the fields from the flags. During a
// detection on an editable page, Stop is enabled while Start, the check box and the defaults
// button are not.
void CConfigView::RefreshControls()
{
    CApplicationViewBase::RefreshControls();
    // The base class part runs in any case, but before BuildItems there are no widgets to look up.
    if (items_.IsEmpty())
        return;
    // Without a controller nobody forbids editing, so it counts as allowed.
    const bool allowed = GetController() == nullptr || GetController()->IsEditAllowed();
    const bool e = allowed && editable_;
    GetItem(g_itemAutodetectGroup)->setEnabled(e);
    GetItem(g_itemStart)->setEnabled(e && !autodetectRunning_ && !useStandard_);
    GetItem(g_itemUseStandard)->setEnabled(e && !autodetectRunning_);
    GetItem(g_itemStop)->setEnabled(e && autodetectRunning_);
    if (GetController() != nullptr && GetController()->GetActionArea() != nullptr)
        GetController()->GetActionArea()->EnableButton(g_actionDefaults, e && !autodetectRunning_ && !useStandard_);
    UpdateActionButtons();
    ApplyEnableRules();
}

// Combines each control's own enabled state with the flags of the page. It only narrows: a control
// that is disabled itself is never opened here.
void CConfigView::ApplyEnableRules()
{
    for (const Row& row : kRows) {
        // The cast gives null both for a row without a control and for a control of another kind,
        // so one check covers both.
        auto* base = dynamic_cast<CFdtControlBase*>(ControlOf(row.id));
        if (base == nullptr)
            continue;
        if (row.combo) {
            // Under standard parameters the combo boxes stay usable, except the highest station
            // address.
            bool enabled = base->IsEnabled() && editable_;
            if (row.id == g_idHighestStationAddress)
                enabled = enabled && !useStandard_;
            GetItem(row.value)->setEnabled(enabled);
        } else {
            // Numeric fields are set read-only instead of disabled, and standard parameters lock
            // all of them.
            const bool writable = base->IsEnabled() && !useStandard_ && editable_;
            qobject_cast<QLineEdit*>(GetItem(row.value))->setReadOnly(!writable);
        }
    }
}

void CConfigView::UpdateActionButtons()
{
    IUIController* controller = GetController();
    if (controller == nullptr || controller->GetActionArea() == nullptr)
        return;
    IActionArea* actions = controller->GetActionArea();
    const int state = GetViewState();
    // View states 4 and 5 block OK, and Apply additionally needs state 3. With editing allowed and
    // no detection running, state 3 enables both, whereas state 0 enables only OK.
    const bool ok = controller->IsEditAllowed() && editable_ && !autodetectRunning_ && state != 4 && state != 5;
    actions->EnableButton(g_actionOk, ok);
    actions->EnableButton(g_actionApply, ok && state == 3);
    // Cancel does not depend on edit rights; only a running detection blocks it.
    actions->EnableButton(g_actionCancel, !autodetectRunning_);
}

void CConfigView::UpdateModifiedPane()
{
    IUIController* controller = GetController();
    if (controller == nullptr || controller->GetStatusArea() == nullptr)
        return;
    const int state = GetViewState();
    // View state 3 is reported as data set state 1, state 4 as 2 and any other as 0.
    controller->GetStatusArea()->SetDataSetState(state == 3 ? 1 : state == 4 ? 2 : 0);
}

void CConfigView::OnUseStandardClicked()
{
    // The member is updated first because RefreshControls and SetParameter both read it.
    useStandard_ = qobject_cast<QCheckBox*>(GetItem(g_itemUseStandard))->isChecked();
    RefreshControls();
    if (useStandard_ && administration_)
        administration_->RefreshBusParameter();
    // Sends the new state in both directions, on and off. The text "12" is g_idUseStandard in the
    // form SetParameter expects, and the answer is not used.
    SetParameter(u"12", useStandard_ ? u"1" : u"0");
}

// The running state lasts until OnStop or until the DTM reports the end through OnNotify.
void CConfigView::OnStart()
{
    autodetectRunning_ = true;
    RefreshControls();
    blinkTimer_->start();
    GetItem(g_itemActivity)->show();
    if (administration_)
        administration_->StartAutoDetectBusParameter();
}

void CConfigView::OnStop()
{
    // Without a running detection there is nothing to stop, and only the enabled states are
    // refreshed.
    if (autodetectRunning_) {
        if (administration_)
            administration_->StopAutoDetectBusParameter();
        blinkTimer_->stop();
        GetItem(g_itemActivity)->hide();
    }
    autodetectRunning_ = false;
    RefreshControls();
}

// Draws one of two pictures and flips the phase for the next tick. The phase is not reset between
// detections, so a new run continues with the picture that was due next.
void CConfigView::OnTimer()
{
    auto* activity = qobject_cast<QLabel*>(GetItem(g_itemActivity));
    if (activity == nullptr)
        return;
    const QIcon icon = blinkPhase_ ? activity->style()->standardIcon(QStyle::SP_ComputerIcon)
                                   : LookupResourceIcon(g_blinkSharedIcon);
    activity->setPixmap(icon.pixmap(16, 16));
    blinkPhase_ = !blinkPhase_;
}

} // namespace ardelune
