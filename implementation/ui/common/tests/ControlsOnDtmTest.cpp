// The view controls on the offscreen platform against the real DTM library Osmarel, created by its
// ProgID in the frame stand-in, with the scripted driver on the real pipe: what the user's choices
// and buttons do on the bus and in the data set, and what the DTM's notifications do to the views.
#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/Ardelune/ArdeluneTexts.h"
#include "implementation/ui/Ardelune/ConfigView.h"
#include "implementation/ui/Ardelune/TabPage.h"
#include "implementation/ui/Ardelune/UICtrl.h"
#include "implementation/ui/Bremiton/BremitonTexts.h"
#include "implementation/ui/Bremiton/EditAddressView.h"
#include "implementation/ui/Bremiton/UICtrl.h"
#include "implementation/ui/Corvisel/CorviselTexts.h"
#include "implementation/ui/Corvisel/LiveListView.h"
#include "implementation/ui/Corvisel/UICtrl.h"
#include "implementation/ui/Dantrevo/DantrevoTexts.h"
#include "implementation/ui/Dantrevo/SetAddressView.h"
#include "implementation/ui/Dantrevo/UICtrl.h"
#include "implementation/ui/Elmquiss/AboutView.h"
#include "implementation/ui/Elmquiss/UICtrl.h"
#include "implementation/ui/common/tests/RealDtm.h"
#include "implementation/uiframework/controls/ChoiceControls.h"
#include "implementation/uiframework/frame/ActionArea.h"
#include "implementation/uiframework/frame/IQtControlWindow.h"
#include "implementation/uiframework/frame/StatusArea.h"
#include "tools/fdtframe/FakeChildDtm.h"
#include "tools/testsupport/ColumnCheck.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextBrowser>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

using ui::test::Choose;
using ui::test::Hosted;
using ui::test::ServeUntil;

std::string Description(IBusParameterAdministration& administration, LONG id)
{
    BSTR text = nullptr;
    EXPECT_EQ(administration.GetBusParameterDescription(id, &text), S_OK);
    // The false makes the wrapper take over the BSTR instead of copying it, so it is freed here
    // after the conversion.
    return _bstr_t(text, false).toUtf8();
}

// What holds the window's focus, for a failure's message: a button's text or the widget's class.
std::string FocusName(QWidget* window)
{
    // This asks for the focus within the window, which is set even when the window is not the
    // active one, as can happen on the offscreen platform.
    const QWidget* focus = window->focusWidget();
    if (focus == nullptr)
        return "no widget";
    if (const auto* button = qobject_cast<const QAbstractButton*>(focus))
        return "button " + button->text().toStdString();
    return focus->metaObject()->className();
}

// Holds the DTM in the base fixture, so it is built before the controls that derived fixtures add
// and destroyed after them. A test has to call Start before it opens a control.
class ControlsOnDtmTest : public ::testing::Test {
protected:
    ui::test::RealDtm dtm;
};

// ---- What every control shows: texts, not their language keys

// Every text of the control's window a user can come to see: labels, buttons, group titles, tabs,
// column headers, combo-box entries, line-edit values and tool tips.
QStringList ShownTexts(QWidget* window)
{
    QStringList texts;
    // findChildren goes through all levels but leaves out the window itself, which is therefore
    // put in front.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        texts << widget->toolTip() << widget->windowTitle();
        // The type tests are separate and not alternatives, so a widget adds whatever it has.
        // Empty texts get into the list too; they match neither form of a key.
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            texts << edit->text() << edit->placeholderText();
        if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* table = qobject_cast<QTableWidget*>(widget))
            for (int column = 0; column < table->columnCount(); ++column)
                if (const QTableWidgetItem* header = table->horizontalHeaderItem(column))
                    texts << header->text();
    }
    return texts;
}

// The texts that show a language key: one missing in the language ("##KEY"), or a key shown as it is.
QStringList KeysShown(const QStringList& texts)
{
    // Needs at least one underscore between runs of capitals and digits: BUTTON_LABEL_OK counts as
    // a key, while OK or DTM, which are real texts, do not.
    static const QRegularExpression key(QStringLiteral("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$"));
    QStringList keys;
    for (const QString& text : texts)
        if (text.contains(QStringLiteral("##")) || key.match(text.trimmed()).hasMatch())
            keys << text;
    return keys;
}

// The labels and check boxes whose text is wider than the room they are given.
QStringList CutTexts(QWidget* window)
{
    // Controls that would stay hidden when the window is shown, such as those on another tab, are
    // left out. Labels that wrap are skipped because their text may be wider than one line. A
    // check box is measured by its size hint, which also covers the box itself.
    QStringList cut;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window) && !label->wordWrap() && !label->text().isEmpty() &&
            label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            cut << label->text();
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->isVisibleTo(window) && box->sizeHint().width() > box->width())
            cut << box->text();
    return cut;
}

// Opens one control on the running DTM and looks at its texts once it has been laid out and shown.
// The name goes into the messages because one test calls this for several control types.
template <class Ctrl>
void ExpectNoKeyShown(ui::test::RealDtm& dtm, const char* name)
{
    Hosted<Ctrl> control;
    ASSERT_EQ(control.Open(dtm.get(), u"invoke-texts"), S_OK) << name;
    QWidget* window = nullptr;
    ASSERT_EQ(control->GetControlWindow(&window), S_OK) << name;
    ASSERT_NE(window, nullptr) << name;
    // Shown at the size of the frame program's tab.
    window->resize(996, 620);
    window->show();
    // The condition is not met at any time, so this serves events for the whole 100 milliseconds
    // and lets the layout and pending notifications settle.
    ServeUntil([] { return false; }, std::chrono::milliseconds(100));
    const QStringList texts = ShownTexts(window);
    // Guards the two checks below: a window without any text would pass them.
    EXPECT_GT(texts.join(QString()).size(), 0) << name;
    EXPECT_TRUE(KeysShown(texts).isEmpty())
        << name << " shows keys: " << KeysShown(texts).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(CutTexts(window).isEmpty())
        << name << ", texts wider than their room: " << CutTexts(window).join(QStringLiteral(" | ")).toStdString();
    window->hide();
}

TEST_F(ControlsOnDtmTest, EveryControlShowsTheShippedTextsNotTheirKeys)
{
    // A fatal failure in a helper ends that helper alone. The macro carries it on and stops the
    // test before it uses a DTM that did not start.
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ExpectNoKeyShown<ardelune::CUICtrl>(dtm, "Ardelune");
    ExpectNoKeyShown<bremiton::CUICtrl>(dtm, "Bremiton");
    ExpectNoKeyShown<elmquiss::CUICtrl>(dtm, "Elmquiss");
    // Communication is set up for the last two controls, the ones that work on the bus; the first
    // three are looked at offline.
    ASSERT_TRUE(dtm.SetCommunication());
    ExpectNoKeyShown<corvisel::CUICtrl>(dtm, "Corvisel");
    ExpectNoKeyShown<dantrevo::CUICtrl>(dtm, "Dantrevo");
}

// ---- Every control: read-only edit fields look read-only

// The background colour an edit field is drawn on, and the one of the dialog around it.
QColor FieldColour(const QWidget* edit) { return edit->palette().color(QPalette::Active, QPalette::Base); }
QColor DialogColour(const QWidget* edit)
{
    // Both colours come from the Active group, so the comparison does not depend on whether the
    // test window happens to be active.
    return edit->parentWidget()->palette().color(QPalette::Active, QPalette::Window);
}

// Each edit field of the control's window: a read-only one on the dialog's background, a writable
// one on its own (white) field colour. Counts the read-only fields seen.
template <class Ctrl>
void ExpectReadOnlyLook(ui::test::RealDtm& dtm, const char* name, int& readOnlyFields)
{
    // The counter is passed by reference and adds up over the controls, so the caller can tell
    // whether any read-only field was met at all.
    Hosted<Ctrl> control;
    ASSERT_EQ(control.Open(dtm.get(), u"invoke-look"), S_OK) << name;
    QWidget* window = nullptr;
    ASSERT_EQ(control->GetControlWindow(&window), S_OK) << name;
    window->resize(996, 620);
    window->show();
    ServeUntil([] { return false; }, std::chrono::milliseconds(100));
    // The two edit classes share no base that knows isReadOnly, so they are collected as plain
    // widgets and cast back below.
    QList<QWidget*> edits;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        edits << edit;
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
        edits << edit;
    for (QWidget* edit : edits) {
        const auto* line = qobject_cast<QLineEdit*>(edit);
        // The list holds nothing but these two classes, so a widget that is not a line edit is a
        // plain text edit and the second cast succeeds.
        const bool readOnly = line != nullptr ? line->isReadOnly() : qobject_cast<QPlainTextEdit*>(edit)->isReadOnly();
        const std::string what = std::string(name) + " " + edit->metaObject()->className() + " " +
                                 edit->objectName().toStdString() + (readOnly ? " read-only" : " writable");
        if (readOnly) {
            ++readOnlyFields;
            EXPECT_EQ(FieldColour(edit), DialogColour(edit)) << what;
        } else {
            EXPECT_NE(FieldColour(edit), DialogColour(edit)) << what;
        }
    }
    window->hide();
}

TEST_F(ControlsOnDtmTest, EveryControlShowsItsReadOnlyFieldsOnTheDialogsBackground)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    int readOnlyFields = 0;
    ExpectReadOnlyLook<ardelune::CUICtrl>(dtm, "Ardelune", readOnlyFields);
    ExpectReadOnlyLook<bremiton::CUICtrl>(dtm, "Bremiton", readOnlyFields);
    ExpectReadOnlyLook<elmquiss::CUICtrl>(dtm, "Elmquiss", readOnlyFields);
    ASSERT_TRUE(dtm.SetCommunication());
    ExpectReadOnlyLook<corvisel::CUICtrl>(dtm, "Corvisel", readOnlyFields);
    ExpectReadOnlyLook<dantrevo::CUICtrl>(dtm, "Dantrevo", readOnlyFields);
    // Without this lower limit the test would also pass if no control had a read-only field any
    // more.
    EXPECT_GE(readOnlyFields, 2) << "at least the set-address state and the child's old address";
}

// ---- Elmquiss: the about page

TEST_F(ControlsOnDtmTest, TheAboutControlShowsTheBuildsVersionAndTheProductPage)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    Hosted<elmquiss::CUICtrl> about;
    ASSERT_EQ(about.Open(dtm.get(), u"invoke-about"), S_OK);
    QWidget* window = nullptr;
    ASSERT_EQ(about->GetControlWindow(&window), S_OK);
    const QString version = QString::fromUtf8(ZX_PROJECT_VERSION);
    const QStringList texts = ShownTexts(window);
    // The version is compared as the beginning of a text, so the header may carry more after it.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.startsWith(version); }))
        << "the header shows the library's version: " << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Copyright \u00a9 2026 VELDQUARN")))
        << texts.join(QStringLiteral(" | ")).toStdString();
    auto* page = window->findChild<QTextBrowser*>();
    ASSERT_NE(page, nullptr);
    // The page is waited for because its content may arrive after the control has opened.
    EXPECT_TRUE(ServeUntil([&] { return page->toPlainText().contains(QStringLiteral("Version ") + version); }))
        << page->toPlainText().toStdString();
}

// ---- Ardelune: the bus parameters

class ArdeluneOnDtmTest : public ControlsOnDtmTest {
protected:
    // Returns nothing so that the ASSERT macros can be used in it; tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE. `page` is valid once this has succeeded.
    void Open(HRESULT expected = S_OK)
    {
        ASSERT_EQ(ardelune.Open(dtm.get()), expected);
        page = ardelune->GetEditModel().GetTabPage()->GetPage();
        ASSERT_NE(page, nullptr);
    }
    // Gives null when the item is not a combo box. The tests use the result directly, so the
    // number has to be that of a combo box on the page.
    QComboBox* Combo(int item) { return qobject_cast<QComboBox*>(page->GetItem(item)); }
    QPushButton* Button(int id) { return ardelune.Button(id); }
    QPushButton* PageButton(int item) { return qobject_cast<QPushButton*>(page->GetItem(item)); }
    // The timing fields are locked by being read-only and not by being disabled, so isEnabled
    // would not tell the difference.
    bool NumericWritable(int item) { return !qobject_cast<QLineEdit*>(page->GetItem(item))->isReadOnly(); }
    // Standard parameters leave nothing to detect.
    void LeaveStandardParameters()
    {
        // A click toggles the box, so it is clicked just when it is checked. The enabled Start
        // button afterwards confirms that the DTM took the change.
        auto* standard = qobject_cast<QCheckBox*>(page->GetItem(ardelune::g_itemUseStandard));
        if (standard->isChecked())
            standard->click();
        ASSERT_TRUE(PageButton(ardelune::g_itemStart)->isEnabled());
    }

    Hosted<ardelune::CUICtrl> ardelune;
    ardelune::CConfigView* page = nullptr;
};

TEST_F(ArdeluneOnDtmTest, ABaudRateChosenAndAppliedReachesTheDriver)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ASSERT_NO_FATAL_FAILURE(Open());
    Choose(Combo(206), "9.6 kbps");
    ASSERT_TRUE(Button(ardelune::g_actionApply)->isEnabled()) << "the DTM marks the value modified";
    // Empties the record of commands, so that the SetPrm found below can't come from starting the
    // DTM or opening the control.
    dtm.driver.clear();
    Button(ardelune::g_actionApply)->click();
    // The shown text and the value on the pipe differ: "9.6 kbps" is sent as 9600.
    EXPECT_TRUE(dtm.Sent("SetPrm BusPrm.Baudrate.Val,9600")) << ::testing::PrintToString(dtm.driver.commands());
    EXPECT_FALSE(Button(ardelune::g_actionApply)->isEnabled()) << "committed";
    EXPECT_EQ(Combo(206)->currentText(), "9.6 kbps");
}

TEST_F(ArdeluneOnDtmTest, AScanRangeEndingBelowItsBeginIsRefusedBeforeTheDtmTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ASSERT_NO_FATAL_FAILURE(Open());
    auto administration = dtm.As<IBusParameterAdministration>();
    // Begin 20 is within the rules and reaches the DTM, whose description of parameter 13 then
    // shows it. This is the value the end is measured against.
    Choose(Combo(ardelune::g_itemScanBegin), "20");
    EXPECT_NE(Description(*administration, 13).find("value=\"20\""), std::string::npos)
        << Description(*administration, 13);
    // 10 lies below the begin of 20. The combo box has to carry the error itself, and parameter 14
    // of the DTM must not have received the 10.
    Choose(Combo(ardelune::g_itemScanEnd), "10");
    auto* end = dynamic_cast<uiframework::CFdtComboBoxControl*>(page->FindControl(ardelune::g_itemScanEnd));
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->GetSemanticError().empty());
    EXPECT_EQ(Description(*administration, 14).find("value=\"10\""), std::string::npos)
        << Description(*administration, 14);
}

TEST_F(ArdeluneOnDtmTest, CommunicationDisablesTheValuesAndItsReleaseEnablesThem)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ASSERT_NO_FATAL_FAILURE(Open());
    // What the user may edit offline, as the DTM's values decide (standard parameters lock the timing).
    auto editable = [&] {
        return std::vector<bool>{Combo(206)->isEnabled(), NumericWritable(215), PageButton(ardelune::g_itemStart)->isEnabled(),
                                 Button(ardelune::g_actionOk)->isEnabled()};
    };
    // Taken as a snapshot because some of the four may be locked offline already, as the timing is
    // under standard parameters. The release has to bring back this state and not simply enable
    // everything.
    const std::vector<bool> offline = editable();
    ASSERT_TRUE(offline[0]);
    ASSERT_TRUE(dtm.SetCommunication());
    // The DTM's notification reaches the page through the event loop. One wait for the first
    // control is enough, after which the others are checked directly.
    EXPECT_TRUE(ServeUntil([&] { return !Combo(206)->isEnabled(); }));
    EXPECT_FALSE(NumericWritable(215));
    EXPECT_FALSE(page->GetItem(ardelune::g_itemAutodetectGroup)->isEnabled());
    EXPECT_FALSE(Button(ardelune::g_actionOk)->isEnabled());

    ASSERT_NO_FATAL_FAILURE(dtm.ReleaseCommunication());
    EXPECT_TRUE(ServeUntil([&] { return Combo(206)->isEnabled(); }));
    EXPECT_EQ(editable(), offline);
}

TEST_F(ArdeluneOnDtmTest, StandardParametersKeepTheTimingValuesReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* standard = qobject_cast<QCheckBox*>(page->GetItem(ardelune::g_itemUseStandard));
    // The reverse of LeaveStandardParameters: the box is clicked when it is not checked yet, so
    // the test starts from standard parameters whatever the data set holds.
    if (!standard->isChecked())
        standard->click();
    ASSERT_TRUE(standard->isChecked());
    // The eight timing fields have to be locked together, and combo box 212 with them. The second
    // click has to free them all again.
    for (int item : {215, 218, 221, 224, 227, 230, 233, 236})
        EXPECT_FALSE(NumericWritable(item)) << item;
    EXPECT_FALSE(Combo(212)->isEnabled());
    standard->click();
    for (int item : {215, 218, 221, 224, 227, 230, 233, 236})
        EXPECT_TRUE(NumericWritable(item)) << item;
    EXPECT_TRUE(Combo(212)->isEnabled());
}

// Under "use standard" the eight timing fields take no typing, and they show it: they stand on the
// dialog's background, not on the white of a field that takes typing.
TEST_F(ArdeluneOnDtmTest, TheTimingFieldsLookReadOnlyUnderStandardParameters)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ASSERT_NO_FATAL_FAILURE(Open());
    // Starts from writable fields so that their normal colours can be noted as the reference for
    // the two later steps.
    auto* standard = qobject_cast<QCheckBox*>(page->GetItem(ardelune::g_itemUseStandard));
    if (standard->isChecked())
        standard->click();
    std::map<int, QColor> writable;
    for (int item : {215, 218, 221, 224, 227, 230, 233, 236}) {
        ASSERT_TRUE(NumericWritable(item)) << item;
        writable[item] = FieldColour(page->GetItem(item));
    }
    standard->click();
    for (int item : {215, 218, 221, 224, 227, 230, 233, 236}) {
        ASSERT_FALSE(NumericWritable(item)) << item;
        // Two conditions on purpose: the colour has to differ from the writable one and also be
        // that of the surrounding dialog.
        EXPECT_NE(FieldColour(page->GetItem(item)), writable[item]) << item;
        EXPECT_EQ(FieldColour(page->GetItem(item)), DialogColour(page->GetItem(item))) << item;
    }
    // Leaving standard parameters has to restore the exact colours noted at the start, not just
    // some writable look.
    standard->click();
    for (int item : {215, 218, 221, 224, 227, 230, 233, 236})
        EXPECT_EQ(FieldColour(page->GetItem(item)), writable[item]) << item;
}

TEST_F(ArdeluneOnDtmTest, AnObserverSeesTheValuesButCanEditNothing)
{
    // The null stands for no stored data set; the second argument starts the DTM with the observer
    // role.
    ASSERT_NO_FATAL_FAILURE(dtm.Start(nullptr, ui::test::kObserver));
    ASSERT_NO_FATAL_FAILURE(Open());
    // The value has to be there although it can't be changed, so an empty page would not pass as a
    // locked one.
    EXPECT_FALSE(Combo(206)->currentText().isEmpty());
    EXPECT_FALSE(Combo(206)->isEnabled());
    EXPECT_FALSE(NumericWritable(215));
    EXPECT_FALSE(page->GetItem(ardelune::g_itemUseStandard)->isEnabled());
    EXPECT_FALSE(PageButton(ardelune::g_itemStart)->isEnabled());
    EXPECT_FALSE(Button(ardelune::g_actionOk)->isEnabled());
    EXPECT_FALSE(Button(ardelune::g_actionDefaults)->isEnabled());
}

TEST_F(ArdeluneOnDtmTest, AutodetectionBlinksUntilStopped)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(LeaveStandardParameters());
    // The driver holds a detection until it is asked to end it.
    dtm.driver.Script("AutoDetectBusPrms", {});
    // Ending the detection gives two answers: one for the abort itself and an error for the
    // detection that was still waiting.
    dtm.driver.Script("AbortAutoDetectBusPrms", {"#AbortAutoDetectBusPrms ok", "#AutoDetectBusPrms error"});
    PageButton(ardelune::g_itemStart)->click();
    ASSERT_TRUE(dtm.ServeUntilSent("AutoDetectBusPrms"));
    // While the detection runs, Start and Stop swap: the first is greyed and the second is usable.
    // After the stop the blinking has ended and Start is back.
    EXPECT_TRUE(page->IsBlinking());
    EXPECT_FALSE(PageButton(ardelune::g_itemStart)->isEnabled());
    EXPECT_TRUE(PageButton(ardelune::g_itemStop)->isEnabled());
    PageButton(ardelune::g_itemStop)->click();
    EXPECT_TRUE(dtm.ServeUntilSent("AbortAutoDetectBusPrms"));
    EXPECT_FALSE(page->IsBlinking());
    EXPECT_TRUE(PageButton(ardelune::g_itemStart)->isEnabled());
}

TEST_F(ArdeluneOnDtmTest, ADetectionTheDriverCompletesEndsTheBlinkingAndShowsItsValues)
{
    ASSERT_NO_FATAL_FAILURE(dtm.Start());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(LeaveStandardParameters());
    dtm.driver.Script("AutoDetectBusPrms", {"#AutoDetectBusPrms ok"});
    // Set before the click, so the rate is there when the DTM reads the parameters after the
    // detection. It comes to the page as "9.6 kbps".
    dtm.driver.SetValue("Baudrate.Val", "9600");
    PageButton(ardelune::g_itemStart)->click();
    // The end of the detection and the new values are waited for separately, because the values
    // may reach the page after the running state has ended.
    EXPECT_TRUE(ServeUntil([&] { return !page->IsAutodetectRunning(); }));
    EXPECT_FALSE(page->IsBlinking());
    EXPECT_TRUE(ServeUntil([&] { return Combo(206)->currentText() == "9.6 kbps"; }))
        << Combo(206)->currentText().toStdString();
}

// ---- Bremiton: the children's addresses in the data set

class BremitonOnDtmTest : public ArdeluneOnDtmTest {
protected:
    // A DTM whose stored topology holds two children below its channel, at 5 and 3.
    void StartWithChildren()
    {
        // The children are put into the frame before the DTM starts. Their keys and addresses
        // match those in the stored topology below, child-1 at 5 and child-2 at 3.
        for (const auto& [key, tag, address] : {std::tuple{u"child-1", "Slave 5", "5"}, {u"child-2", "Slave 3", "3"}}) {
            const std::string document = devicetest::ChildDocument(tag, "Remote IO", address);
            children.push_back(fdtframe::FakeChildDtm::create({.parameters = _bstr_t(document.c_str()).str()}));
            dtm.frame->addChild(u"Osmarel/1/", key, children.back().dtm.get());
        }
        // This first run serves to produce a data set with the two children in it. The DTM is then
        // released and started again from that data set, as a frame does with a saved project.
        ASSERT_NO_FATAL_FAILURE(dtm.Start());
        com::ComPtr<IStream> stored = dtm.DataSetWithTopology(
            u"<Topology><Dev a=\"child-1\" b=\"Slave 5\" c=\"Remote IO\" d=\"1.0\" e=\"Vendor\" f=\"5\"/>"
            u"<Dev a=\"child-2\" b=\"Slave 3\" c=\"Remote IO\" d=\"1.0\" e=\"Vendor\" f=\"3\"/></Topology>");
        dtm.Release();
        ASSERT_NO_FATAL_FAILURE(dtm.Start(stored.get()));
    }
    void OpenBremiton()
    {
        // May be called again after a close. The view, list and combo pointers are then fetched
        // anew, since the old ones belonged to the closed control.
        ASSERT_EQ(bremiton.Open(dtm.get(), u"invoke-2"), S_OK);
        view = bremiton->GetEditModel().GetView();
        ASSERT_NE(view, nullptr);
        list = view->GetList();
        combo = view->GetAddressBox().GetComboBox();
    }
    // Rows are looked up by key because the list is sorted: child-1 was added first but stands in
    // the second row.
    void Select(const std::u16string& key) { list->selectRow(view->FindRowByKey(key)); }
    QString Cell(const std::u16string& key, int column) { return list->item(view->FindRowByKey(key), column)->text(); }
    // Reads the document from the child itself, so a test sees what was really written and not
    // what the list shows.
    std::string ChildDocument(int index) { return _bstr_t(children[index].child->parameters()).toUtf8(); }

    std::vector<fdtframe::FakeChildDtm::Made> children;
    Hosted<bremiton::CUICtrl> bremiton;
    bremiton::CEditAddressView* view = nullptr;
    QTableWidget* list = nullptr;
    QComboBox* combo = nullptr;
};

TEST_F(BremitonOnDtmTest, RowsAreSortedAndOnlyFreeAddressesAreOffered)
{
    ASSERT_NO_FATAL_FAILURE(StartWithChildren());
    ASSERT_NO_FATAL_FAILURE(OpenBremiton());
    ASSERT_EQ(list->rowCount(), 2);
    // Sorted by address, 3 comes before 5, the reverse of the order in which the children were
    // added.
    EXPECT_EQ(list->item(0, 5)->text(), "3");
    EXPECT_EQ(list->item(1, 5)->text(), "5");
    EXPECT_EQ(Cell(u"child-1", 1), "Slave 5");

    auto offline = dtm.As<IOfflineAddressSetting>();
    LONG master = -1;
    LONG second = -1;
    ASSERT_EQ(offline->GetStationAddress(&master), S_OK);
    ASSERT_EQ(offline->GetPossibleStationAddress(&second), S_OK);
    Select(u"child-1");
    EXPECT_EQ(combo->currentText(), "5");
    // The other child's 3 and the DTM's own two addresses are taken. A set is used so that equal
    // addresses count once.
    const std::set<LONG> taken{3, master, second};
    for (LONG address : taken)
        EXPECT_EQ(combo->findText(QString::number(address)), -1) << address;
    // The child's own address stays on offer, or its present value could not be shown in the box.
    EXPECT_GE(combo->findText("5"), 0);
    // The bus has the addresses 0 to 126, which makes 127. With three different ones taken, 124
    // are left.
    EXPECT_EQ(combo->count(), 127 - static_cast<int>(taken.size()));
}

TEST_F(BremitonOnDtmTest, AChoiceIsMarkedUntilApplyWritesItIntoTheChildsDocument)
{
    ASSERT_NO_FATAL_FAILURE(StartWithChildren());
    ASSERT_NO_FATAL_FAILURE(OpenBremiton());
    Select(u"child-1");
    // The choice marks the row in column 6 but leaves the child's document alone, which still
    // holds 5.
    Choose(combo, "20");
    EXPECT_EQ(Cell(u"child-1", 6), "*");
    EXPECT_NE(ChildDocument(0).find("busAddress=\"5\""), std::string::npos) << "pending until applied";
    // Apply has three effects: the document gets 20, the mark goes and the address column shows
    // 20.
    bremiton.Button(bremiton::g_actionApply)->click();
    EXPECT_NE(ChildDocument(0).find("busAddress=\"20\""), std::string::npos) << ChildDocument(0);
    EXPECT_EQ(Cell(u"child-1", 6), "");
    EXPECT_EQ(Cell(u"child-1", 5), "20");
}

TEST_F(BremitonOnDtmTest, ClosingDiscardsWhatWasNotApplied)
{
    ASSERT_NO_FATAL_FAILURE(StartWithChildren());
    ASSERT_NO_FATAL_FAILURE(OpenBremiton());
    Select(u"child-1");
    Choose(combo, "20");
    // The control is closed with 20 still pending. A new one is opened on the same DTM to see
    // whether the choice was kept anywhere.
    bremiton.Close();
    // Nothing pending is left for a later apply.
    ASSERT_NO_FATAL_FAILURE(OpenBremiton());
    // OK applies whatever is pending. The document still holds 5 afterwards, so the closed control
    // left nothing behind.
    bremiton.Button(bremiton::g_actionOk)->click();
    EXPECT_NE(ChildDocument(0).find("busAddress=\"5\""), std::string::npos) << ChildDocument(0);
    EXPECT_EQ(Cell(u"child-1", 5), "5");
}

// Two controls are open on one DTM here. A change of the master address in the configuration has
// to change the free addresses in the address list, although neither control knows the other.
TEST_F(BremitonOnDtmTest, TheMasterAddressOfTheConfigurationFollowsItsApplyAndDiscard)
{
    ASSERT_NO_FATAL_FAILURE(StartWithChildren());
    ASSERT_NO_FATAL_FAILURE(OpenBremiton());
    ASSERT_NO_FATAL_FAILURE(Open());
    Select(u"child-1");
    // Makes sure that 40 is free to begin with, so that its disappearance below can be put down to
    // the master address.
    ASSERT_GE(combo->findText("40"), 0);
    Choose(Combo(209), "40");
    Button(ardelune::g_actionApply)->click();
    // The list hears of the change by a notification, so it is waited for. The selected child's
    // own address has to survive the refill.
    EXPECT_TRUE(ServeUntil([&] { return combo->findText("40") == -1; }));
    EXPECT_EQ(combo->currentText(), "5");

    // A master address discarded in the configuration is free again.
    Choose(Combo(209), "41");
    // No Apply was pressed: a master address that is merely chosen is already kept from the
    // children.
    EXPECT_TRUE(ServeUntil([&] { return combo->findText("41") == -1; }));
    // Discarding frees 41 again, while 40 was applied before and stays taken.
    Button(ardelune::g_actionCancel)->click();
    EXPECT_TRUE(ServeUntil([&] { return combo->findText("41") >= 0; }));
    EXPECT_EQ(combo->findText("40"), -1);
}

// ---- Dantrevo: a slave's address on the bus

class DantrevoOnDtmTest : public ControlsOnDtmTest {
protected:
    // The DTM started and the control open on it; its view comes back in `view`.
    void Open(dantrevo::CSetAddressView*& view)
    {
        // The view is handed back through the parameter because a function using ASSERT macros has
        // to return void.
        ASSERT_NO_FATAL_FAILURE(dtm.Start());
        ASSERT_EQ(dantrevo.Open(dtm.get(), u"invoke-3"), S_OK);
        view = dantrevo->GetEditModel().GetView();
        ASSERT_NE(view, nullptr);
    }

    // Online, with the pair 5 -> 7 chosen in the view; Set, enabled by it, comes back in `set`.
    void GoOnlineAndChooseFiveToSeven(dantrevo::CSetAddressView& view, QPushButton*& set)
    {
        ASSERT_TRUE(dtm.SetCommunication());
        // The address boxes are enabled by the DTM's notification and not by the call itself, so
        // choosing has to wait for it.
        ASSERT_TRUE(ServeUntil([&] { return view.GetOldBox().IsEnabled(); }));
        set = dantrevo.Button(dantrevo::g_actionSet);
        Choose(view.GetOldBox().GetComboBox(), "5");
        Choose(view.GetNewBox().GetComboBox(), "7");
        ASSERT_TRUE(set->isEnabled());
    }

    Hosted<dantrevo::CUICtrl> dantrevo;
};

TEST_F(DantrevoOnDtmTest, SetSendsTheChosenPairToTheDriverAndShowsItsAnswer)
{
    dantrevo::CSetAddressView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(view));
    QPushButton* set = nullptr;
    ASSERT_NO_FATAL_FAILURE(GoOnlineAndChooseFiveToSeven(*view, set));
    // The script is tied to the exact command text. Another pair or other options would not get
    // this answer.
    dtm.driver.Script("SetSlaveAddress 5,7,0", {"#SetSlaveAddress ok,5,7"});
    set->click();
    EXPECT_TRUE(dtm.Sent("SetSlaveAddress 5,7,0")) << ::testing::PrintToString(dtm.driver.commands());
    // Set is greyed while the DTM works, so the job is over when the state shows "ok" and the
    // button can be used again. Checking one of them alone might be too early.
    EXPECT_TRUE(ServeUntil([&] { return view->GetStateText() == u"ok" && set->isEnabled(); }))
        << _bstr_t(view->GetStateText()).toUtf8();
    ASSERT_NO_FATAL_FAILURE(dtm.ReleaseCommunication());
    // Losing the communication has to lock the view again, since an address can be set just while
    // online.
    EXPECT_TRUE(ServeUntil([&] { return !view->GetOldBox().IsEnabled(); }));
}

// Set greys itself while the DTM sets the address; a user working from the keyboard finds the focus
// on Set again afterwards, not on Close (where Enter would close the control).
TEST_F(DantrevoOnDtmTest, AfterSetTheFocusIsOnSetAgain)
{
    dantrevo::CSetAddressView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(view));
    QWidget* window = nullptr;
    ASSERT_EQ(dantrevo->GetControlWindow(&window), S_OK);
    window->show();
    QPushButton* set = nullptr;
    ASSERT_NO_FATAL_FAILURE(GoOnlineAndChooseFiveToSeven(*view, set));
    // The focus is given explicitly because click() called from code does not move it as a mouse
    // click could.
    set->setFocus();
    ASSERT_EQ(window->focusWidget(), set);
    dtm.driver.Script("SetSlaveAddress 5,7,0", {"#SetSlaveAddress ok,5,7"});
    set->click();
    // Greying the focused button makes Qt pass the focus on, so the check has to wait until Set is
    // enabled again and the focus could be put back.
    ASSERT_TRUE(ServeUntil([&] { return view->GetStateText() == u"ok" && set->isEnabled(); }));
    EXPECT_EQ(window->focusWidget(), set) << FocusName(window);
    ASSERT_NO_FATAL_FAILURE(dtm.ReleaseCommunication());
    window->hide();
}

// ---- Corvisel: the live list

class CorviselOnDtmTest : public ControlsOnDtmTest {
protected:
    void OpenOnline()
    {
        ASSERT_NO_FATAL_FAILURE(dtm.Start());
        // Opened while still offline, so that the switch to online reaches a view that is already
        // there. Start scan becoming usable shows that it has arrived.
        ASSERT_EQ(corvisel.Open(dtm.get(), u"invoke-4"), S_OK);
        view = corvisel->GetEditModel().GetView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(dtm.SetCommunication());
        ASSERT_TRUE(ServeUntil([&] { return Button(corvisel::g_actionStartScan)->isEnabled(); }));
    }
    QPushButton* Button(int id) { return corvisel.Button(id); }

    Hosted<corvisel::CUICtrl> corvisel;
    corvisel::CLiveListView* view = nullptr;
};

TEST_F(CorviselOnDtmTest, AScanFillsRowsAndColumnsFromTheDtmsGrid)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    // Of the range 4 to 6 just station 5 answers, so the scan has to go on past an absent station
    // both before and after a present one.
    for (const char* absent : {"4", "6"})
        dtm.driver.Script(std::string("ScanSlave ") + absent + ",\"Advanced\"",
                          {std::string("#ScanSlave Slave not present,") + absent});
    dtm.driver.Script("ScanSlave 5,\"Advanced\"", {"#ScanSlave ok,5"});
    // The results of station 5 are read by index. Two are scripted and the third index is unknown
    // to the driver, so the station has two values. The tag is padded with blanks, as a driver may
    // send it.
    dtm.driver.Script("GetPrm ScanResults.5.[0]", {"#GetPrm ok,ScanResults.5.Manufacturer,\"Veldquarn\""});
    dtm.driver.Script("GetPrm ScanResults.5.[1]", {"#GetPrm ok,ScanResults.5.Tag,\"PT-101      \""});
    dtm.driver.Script("GetPrm ScanResults.5.[2]", {"#GetPrm unknownprm,ScanResults.5.[2]"});
    Choose(view->GetStartBox().GetComboBox(), "4");
    Choose(view->GetEndBox().GetComboBox(), "6");
    Button(corvisel::g_actionStartScan)->click();
    // The click returns while the scan is still running; the rows are complete once the view has
    // left the scanning state.
    EXPECT_TRUE(view->IsScanning());
    ASSERT_TRUE(ServeUntil([&] { return !view->IsScanning(); }));
    // The command for 6 shows that the scan reached the end of the range and did not stop at the
    // absent 4 or after the found 5.
    EXPECT_TRUE(dtm.Sent("ScanSlave 6,\"Advanced\""));
    QTableWidget* list = view->GetList();
    QStringList headers;
    for (int column = 0; column < list->columnCount(); ++column)
        headers << list->horizontalHeaderItem(column)->text();
    QStringList cells;
    // A cell without an item counts as empty text. The rows are flattened into one list because
    // the test looks for the values and not for their places.
    for (int row = 0; row < list->rowCount(); ++row)
        for (int column = 0; column < list->columnCount(); ++column)
            cells << (list->item(row, column) != nullptr ? list->item(row, column)->text() : QString());
    EXPECT_TRUE(headers.contains("Manufacturer")) << headers.join("|").toStdString();
    EXPECT_TRUE(cells.contains("5")) << cells.join("|").toStdString();
    EXPECT_TRUE(cells.contains("Veldquarn")) << "the driver's text without its quotes: " << cells.join("|").toStdString();
    // Every heading and cell shows whole, however few pixels a character the DTM counted.
    QStringList clipped = testsupport::ClippedColumnTexts(*list, *list->horizontalHeader());
    clipped.removeIf([](const QString& line) { return line.startsWith(QLatin1String("column ")); });
    EXPECT_EQ(clipped.join('\n').toStdString(), "") << cells.join("|").toStdString();
    EXPECT_TRUE(Button(corvisel::g_actionStartScan)->isEnabled());
}

// The DTM refuses a scan while another runs (and a range outside the bus): it answers "not started",
// and the view does not wait for an end that never comes.
TEST_F(CorviselOnDtmTest, AScanTheDtmRefusesLeavesTheScanningStateWithTheReasonInTheStatusText)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    auto liveList = dtm.As<ILiveList>();
    // Preset to the opposite of what is expected, so the check fails if the call leaves the
    // variable untouched. The refusal is no error: the call still returns S_OK and the answer is
    // in `started`.
    VARIANT_BOOL started = VARIANT_TRUE;
    ASSERT_EQ(liveList->StartScan(130, 140, &started), S_OK);
    EXPECT_EQ(started, VARIANT_FALSE) << "a range outside the bus";

    dtm.driver.Script("ScanSlave 0,\"Advanced\"", {});  // the driver keeps this scan waiting
    ASSERT_EQ(liveList->StartScan(0, 10, &started), S_OK);
    ASSERT_EQ(started, VARIANT_TRUE);
    // The second scan is tried once the driver has the first command, so that a scan is certainly
    // running by then.
    ASSERT_TRUE(dtm.ServeUntilSent("ScanSlave 0,\"Advanced\""));
    ASSERT_EQ(liveList->StartScan(0, 10, &started), S_OK);
    EXPECT_EQ(started, VARIANT_FALSE) << "a second scan";

    // Now the view asks for a scan and is refused like the direct call. It has to be out of the
    // scanning state as soon as the click returns, with no further wait.
    Button(corvisel::g_actionStartScan)->click();
    EXPECT_FALSE(view->IsScanning());
    EXPECT_TRUE(Button(corvisel::g_actionStartScan)->isEnabled());
    EXPECT_TRUE(Button(corvisel::g_actionClose)->isEnabled());
    EXPECT_EQ(corvisel->GetStatusAreaWindow()->PaneText(8),
              "The DTM did not start the scan: a scan is already running, or the range lies outside the bus.");

    // Ends the scan that the driver still holds, so nothing is running when the test is over. The
    // TRUE also confirms that it was the first scan that ran all along.
    VARIANT_BOOL stopped = VARIANT_FALSE;
    EXPECT_EQ(liveList->StopScan(&stopped), S_OK);
    EXPECT_EQ(stopped, VARIANT_TRUE);
}

// Start scan greys itself for the scan; at its end the focus is on Start scan again.
TEST_F(CorviselOnDtmTest, AfterAScanTheFocusIsOnStartScanAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    QWidget* window = nullptr;
    ASSERT_EQ(corvisel->GetControlWindow(&window), S_OK);
    window->show();
    // Both stations are absent, so the scan ends without results to read; the test is about the
    // focus and needs none.
    for (const char* absent : {"4", "5"})
        dtm.driver.Script(std::string("ScanSlave ") + absent + ",\"Advanced\"",
                          {std::string("#ScanSlave Slave not present,") + absent});
    Choose(view->GetStartBox().GetComboBox(), "4");
    Choose(view->GetEndBox().GetComboBox(), "5");
    QPushButton* start = Button(corvisel::g_actionStartScan);
    start->setFocus();
    ASSERT_EQ(window->focusWidget(), start);
    start->click();
    EXPECT_TRUE(view->IsScanning());
    // Shows that the focus really left the button during the scan. Otherwise the check at the end
    // would prove nothing about its return.
    EXPECT_NE(window->focusWidget(), start) << "greyed for the scan";
    ASSERT_TRUE(ServeUntil([&] { return !view->IsScanning(); }));
    EXPECT_EQ(window->focusWidget(), start) << FocusName(window);
    window->hide();
}

TEST_F(CorviselOnDtmTest, ReleasingTheControlDuringAScanStopsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    dtm.driver.Script("ScanSlave 0,\"Advanced\"", {});  // the driver keeps the scan waiting
    Button(corvisel::g_actionStartScan)->click();
    ASSERT_TRUE(dtm.ServeUntilSent("ScanSlave 0,\"Advanced\""));
    // Closing without a stop before it: the control has to end its own scan, because the DTM lives
    // on after it.
    corvisel.Close();
    // Preset to TRUE so that the FALSE must come from the call. StopScan answers FALSE when there
    // is nothing left to stop, which shows that the closing did it.
    VARIANT_BOOL stopped = VARIANT_TRUE;
    EXPECT_EQ(dtm.As<ILiveList>()->StopScan(&stopped), S_OK);
    EXPECT_EQ(stopped, VARIANT_FALSE) << "no scan runs any more";
}

} // namespace
