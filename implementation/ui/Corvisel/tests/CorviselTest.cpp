// The live-list control on the offscreen platform against a recording DTM: the scan range, a
// scan with its progress, count and grid documents, stop and release during a scan.
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/ui/Corvisel/CorviselTexts.h"
#include "implementation/ui/Corvisel/LiveListView.h"
#include "implementation/ui/Corvisel/UICtrl.h"
#include "implementation/ui/common/tests/ControlTest.h"
#include "implementation/uiframework/frame/StatusArea.h"
#include "tools/testsupport/ColumnCheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>

using namespace corvisel;

namespace {

// Covers three cases at once: a width of -1 in the second column, two full rows, and a last row
// with one cell for three columns.
constexpr char16_t kGrid[] =
    u"<Grid><Columns><Column index='0' label='Address' width='70'/><Column index='1' label='Ident' width='-1'/>"
    u"<Column index='2' label='Name' width='120'/></Columns>"
    u"<GridData><ControlData value='3'/><ControlData value='0x0815'/><ControlData value='Pump'/></GridData>"
    u"<GridData><ControlData value='7'/><ControlData value='0x0816'/><ControlData value='Valve'/></GridData>"
    u"<GridData><ControlData value='9'/></GridData></Grid>";

// Each test drives the real control through its buttons and through notifications, and compares
// the calls the recording DTM took down. The view pointer is valid only after Open and must be
// fetched again for each new opening.
class CorviselTest : public ui::test::ControlTest<CUICtrl> {
protected:
    CorviselTest()
    {
        // Private dialogs are allowed here because the Advanced button stays disabled without
        // them.
        dtm->dtmInfo = u"<DTMInfo userLevel='maintenance' isPrivateDialogEnabled='1'/>";
        dtm->texts[std::u16string(g_keyFound)] = u"{0} device(s) found";
        dtm->texts[std::u16string(g_keyRangeError)] = u"Start above end";
    }
    void Open()
    {
        ASSERT_EQ(OpenControl(u"invoke-4"), S_OK);
        view = control->GetEditModel().GetView();
        ASSERT_NE(view, nullptr);
        // Discards what was recorded while opening, so that a later Take holds only the calls the
        // test itself caused.
        dtm->Take();
    }
    void Choose(ui::CCustomComboBoxControl& box, const QString& address)
    {
        ui::test::Choose(box.GetComboBox(), address);
    }

    CLiveListView* view = nullptr;
};

// Also covers the limits of the check: 20 to 10 is refused, 10 to 10 is accepted and sent to the
// DTM as it stands.
TEST_F(CorviselTest, TheWholeRangeIsPreselectedAndAStartAboveTheEndIsRefused)
{
    Open();
    EXPECT_EQ(view->GetStartAddress(), 0);
    // The highest listed address, so the unchanged range is 0 to 126.
    EXPECT_EQ(view->GetEndAddress(), 126);
    EXPECT_TRUE(view->GetStartBox().Validate());
    EXPECT_TRUE(view->GetEndBox().Validate());
    EXPECT_TRUE(Button(g_actionStartScan)->isEnabled());
    EXPECT_FALSE(Button(g_actionStopScan)->isEnabled());
    // The end goes first: 0 to 10 is still valid, and only the start of 20 turns the range around.
    Choose(view->GetEndBox(), "10");
    Choose(view->GetStartBox(), "20");
    EXPECT_FALSE(Button(g_actionStartScan)->isEnabled());
    // The message set by ValidateValue reaches the user as the tooltip of the box's icon.
    EXPECT_EQ(view->GetStartBox().GetIconWindow()->toolTip(), "Start above end");
    Choose(view->GetStartBox(), "10");  // a range of one address
    EXPECT_TRUE(Button(g_actionStartScan)->isEnabled());
    Button(g_actionStartScan)->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"StartScan 10 10"});
}

// Follows one scan in the order the DTM reports it: progress, count, interim table, end. The view
// must stay in the scan state until the last of these.
TEST_F(CorviselTest, AScanShowsProgressCountAndTheGridAndEndsWithTheFinalGrid)
{
    Open();
    Button(g_actionStartScan)->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"StartScan 0 126"});
    EXPECT_TRUE(view->IsScanning());
    EXPECT_FALSE(view->GetProgress()->isHidden());
    // Close is among them: the control is not to be closed by its button while a scan runs.
    for (int id : {g_actionStartScan, g_actionClose, g_actionAdvanced})
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    EXPECT_TRUE(Button(g_actionStopScan)->isEnabled());
    EXPECT_FALSE(view->GetStartBox().IsEnabled());

    Notify(osmarel::g_notifyScanProgress, u"40");
    EXPECT_EQ(view->GetProgress()->value(), 40);
    Notify(osmarel::g_notifyStationsFound, u"2");
    EXPECT_EQ(qobject_cast<QLabel*>(view->GetItem(g_itemFound))->text(), "2 device(s) found");
    Notify(osmarel::g_notifyScanGrid, kGrid);
    QTableWidget* list = view->GetList();
    ASSERT_EQ(list->columnCount(), 3);
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Ident");
    // The document's 70 is a least width, and neither the heading nor the cells need more.
    EXPECT_EQ(list->columnWidth(0), 70);
    EXPECT_EQ(list->item(1, 2)->text(), "Valve");
    EXPECT_EQ(list->item(2, 0)->text(), "9");
    // Rows arrive unselected; the user selects one row at a time.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    list->selectRow(0);
    list->selectRow(2);
    // Selecting row 2 drops row 0, because the list allows a single selection.
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(list->item(2, 0)->isSelected());
    EXPECT_TRUE(view->IsScanning());

    // The final table has one column where the interim one had three, which shows that the list is
    // rebuilt and not merged. Its single row has no cells.
    Notify(osmarel::g_notifyScanEnded, u"<Grid><Column index='0' label='Address' width='70'/><GridData/></Grid>");
    EXPECT_FALSE(view->IsScanning());
    EXPECT_TRUE(view->GetProgress()->isHidden());
    EXPECT_EQ(list->columnCount(), 1);
    ASSERT_EQ(list->rowCount(), 1);
    // No ControlData replaced the placeholder text of the first column.
    EXPECT_EQ(list->item(0, 0)->text(), "item 0");
    EXPECT_TRUE(Button(g_actionStartScan)->isEnabled());
    EXPECT_TRUE(Button(g_actionClose)->isEnabled());
}

// With the German texts, at the size of the frame program's tab: the count label shows each of its
// texts whole, and the list its initial headings.
TEST_F(CorviselTest, TheGermanTextsShowWhole)
{
    // Only the texts this test measures; each key is the one the view looks up, and the "{0}" must
    // stay in the count text for the number to appear.
    const std::pair<const char16_t*, const char16_t*> german[] = {
        {g_keyNoScan, u"Noch keine Lebendliste ermittelt."}, {g_keyFound, u"Gefundene Stationen: {0}"},
        {g_columnKeys[0], u"Adresse"}, {g_columnKeys[1], u"Identnummer"}, {g_columnKeys[2], u"Gerät"},
        {g_columnKeys[3], u"Hersteller"}};
    for (const auto& [key, text] : german)
        dtm->texts[key] = text;
    Open();
    QWidget* window = nullptr;
    ASSERT_EQ(control->GetControlWindow(&window), S_OK);
    window->resize(996, 620);
    window->show();
    // Lets the resize and show events run, so the layout has been applied before widths are
    // measured.
    QApplication::processEvents();
    auto* found = qobject_cast<QLabel*>(view->GetItem(g_itemFound));
    // Returns the label's text when it is wider than its contents and an empty string when it
    // fits, so a failed check prints the text that was cut.
    const auto cutFound = [&] {
        return found->fontMetrics().horizontalAdvance(found->text()) > found->contentsRect().width()
                   ? found->text().toStdString() : std::string();
    };
    EXPECT_EQ(cutFound(), "");
    // 127 is the largest count, for addresses 0 to 126, and so the longest count text the label is
    // fitted to.
    Notify(osmarel::g_notifyStationsFound, u"127");
    EXPECT_EQ(cutFound(), "");
    QTableWidget* list = view->GetList();
    EXPECT_EQ(testsupport::ClippedColumnTexts(*list, *list->horizontalHeader()).join('\n').toStdString(), "");
    window->hide();
}

// A count is checked before the label changes, so a bad one keeps the old text. A table is cleared
// before it is read, so a bad one leaves no rows.
TEST_F(CorviselTest, BadNotificationsLeaveWhatIsShownAndAreReported)
{
    Open();
    Notify(osmarel::g_notifyScanGrid, kGrid);
    const std::u16string before = u"0 device(s) found";
    Notify(osmarel::g_notifyStationsFound, u"0");
    // A negative number, a word and no text at all: none converts to an unsigned number.
    for (const char16_t* bad : {u"-1", u"x", u""})
        EXPECT_EQ(UpdateUI(osmarel::g_notifyStationsFound, bad), E_FAIL);
    EXPECT_EQ(qobject_cast<QLabel*>(view->GetItem(g_itemFound))->text().toStdU16String(), before);
    // A column whose position is far outside is placed at the end; one without a width is refused.
    Notify(osmarel::g_notifyScanGrid, u"<Grid><Column index='99999' label='A' width='10'/><Column index='-5' label='B' "
                             u"width='10'/></Grid>");
    // A was placed first, at 0 in the empty list; -5 is then raised to 0 and puts B in front of
    // it.
    ASSERT_EQ(view->GetList()->columnCount(), 2);
    EXPECT_EQ(view->GetList()->horizontalHeaderItem(0)->text(), "B");
    EXPECT_EQ(UpdateUI(osmarel::g_notifyScanGrid, u"<Grid><Column index='0' label='A'/><GridData/></Grid>"), E_FAIL);
    // The missing width fails the read in the column loop, before the row count is set.
    EXPECT_EQ(view->GetList()->rowCount(), 0);
}

// Every way a scan fails ends in the idle state with Close enabled and the reason in the status
// bar: a start the DTM refuses, a DTM without the live list, a final table that does not read.
TEST_F(CorviselTest, AFailedScanEndsTheScanStateAndShowsTheReason)
{
    auto statusText = [this] { return control->GetStatusAreaWindow()->PaneText(8); };
    // Shared by all the failures below. Start must be enabled as well, so that the user can try
    // again.
    auto expectIdle = [this] {
        EXPECT_FALSE(view->IsScanning());
        EXPECT_TRUE(Button(g_actionClose)->isEnabled());
        EXPECT_TRUE(Button(g_actionStartScan)->isEnabled());
        EXPECT_TRUE(view->GetProgress()->isHidden());
    };
    Open();
    // The call itself fails, so StartScanning leaves the scan state and throws; the DTM has still
    // recorded the attempt.
    dtm->scanResult = E_ACCESSDENIED;
    Button(g_actionStartScan)->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"StartScan 0 126"});
    expectIdle();
    EXPECT_FALSE(statusText().isEmpty());

    dtm->scanResult = S_OK;
    // Here the call succeeds but reports that no scan was started, which takes the view's other
    // way back to idle.
    dtm->scanStarted = VARIANT_FALSE;  // refused: no end of scan will come
    Button(g_actionStartScan)->click();
    expectIdle();

    dtm->scanStarted = VARIANT_TRUE;
    Button(g_actionStartScan)->click();
    ASSERT_TRUE(view->IsScanning());
    // Emptied so that the text checked below can only come from the failed final table.
    control->GetStatusAreaWindow()->SetText(u"");
    // The index "x" does not convert, so the read throws after the scan has already ended in the
    // DTM.
    EXPECT_EQ(UpdateUI(osmarel::g_notifyScanEnded, u"<Grid><Column index='x' label='A' width='1'/></Grid>"), E_FAIL);
    expectIdle();
    EXPECT_FALSE(statusText().isEmpty());
    Close();

    // A DTM without the live list: Start scan reports the failure and the view stays idle.
    com::ComPtr<IDTMBaseServices> bare = com::makeObject<uiframework::test::FakeDtm>();
    static_cast<uiframework::test::FakeDtm*>(bare.get())->dtmInfo =
        u"<DTMInfo userLevel='maintenance' isPrivateDialogEnabled='1'/>";
    // With no live list the view raises E_POINTER before it enters the scan state, so there is
    // nothing to undo.
    ASSERT_EQ(control.Open(bare.get(), u"invoke-4"), S_OK);
    view = control->GetEditModel().GetView();
    ASSERT_NE(view, nullptr);
    Button(g_actionStartScan)->click();
    expectIdle();
    EXPECT_FALSE(statusText().isEmpty());
}

// The DTM here records StopScan but sends no end of scan, which keeps the view in the scan state
// after the Stop button.
TEST_F(CorviselTest, StopAndReleaseDuringAScanStopItInTheDtm)
{
    Open();
    Button(g_actionStartScan)->click();
    Button(g_actionStopScan)->click();
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"StartScan 0 126", "StopScan"}));
    EXPECT_TRUE(view->GetProgress()->isHidden());
    EXPECT_TRUE(view->IsScanning());  // until the DTM reports the end
    Close();
    // A second StopScan, sent by PrepareToRelease because the end was never reported.
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"StopScan"});
    // Without a running scan the release stops nothing.
    Open();
    Close();
    EXPECT_TRUE(dtm->Take().empty());
}

// Communication and the edit right are tested one after the other, since losing either disables
// the boxes, Start scan and Advanced.
TEST_F(CorviselTest, CommunicationAndTheUserLevelDecideWhatIsEnabled)
{
    Open();
    Notify(osmarel::g_notifyCommunicationReleased);
    for (int id : {g_actionStartScan, g_actionStopScan, g_actionAdvanced})
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    EXPECT_FALSE(view->GetEndBox().IsEnabled());
    // Restores the buttons without a new opening: the range was still valid, and RefreshControls
    // checks it again.
    Notify(osmarel::g_notifyCommunicationEstablished);
    EXPECT_TRUE(Button(g_actionStartScan)->isEnabled());
    EXPECT_TRUE(Button(g_actionAdvanced)->isEnabled());
    Button(g_actionAdvanced)->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"OpenAdvancedLiveListInfo"});
    Close();
    // Read when the control opens, so the level is changed between Close and Open.
    dtm->dtmInfo = u"<DTMInfo userLevel='observer' isPrivateDialogEnabled='1'/>";
    Open();
    static_cast<uiframework::IApplicationView*>(view)->RefreshControls();
    EXPECT_FALSE(view->GetStartBox().IsEnabled());
    EXPECT_FALSE(Button(g_actionStartScan)->isEnabled());
    EXPECT_FALSE(Button(g_actionAdvanced)->isEnabled());
}

} // namespace
