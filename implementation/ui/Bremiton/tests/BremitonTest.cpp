// The edit-station-address control on the offscreen platform against a recording DTM: rows from
// the topology, the free addresses offered, pending choices, Apply, OK, close and notifications.
#include "implementation/dtm/typelib/DeviceNotifications.h"
#include "implementation/ui/Bremiton/BremitonTexts.h"
#include "implementation/ui/Bremiton/EditAddressView.h"
#include "implementation/ui/Bremiton/UICtrl.h"
#include "implementation/ui/common/tests/ControlTest.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

using namespace bremiton;

namespace {

// Master at 1, its second address 2.
constexpr char16_t kTopology[] = u"<Topology>"
                                 u"<Dev a='k1' b='Pump' c='PA pump' d='1.0' e='Acme' f='10'/>"
                                 u"<Dev a='k2' b='Valve' c='Valve' d='2.0' e='Acme' f='3'/>"
                                 u"<Dev a='k3' b='Twin' c='Valve' d='2.0' e='Acme' f='3'/>"
                                 u"<Dev a='k4' b='Odd' c='Odd' d='1' e='Other' f='1'/>"
                                 u"</Topology>";

// Runs the control against a DTM double that records calls. A test changes the double's data
// before Open to shape the start, or afterwards, followed by Notify, to play a change in the DTM.
class BremitonTest : public ui::test::ControlTest<CUICtrl> {
protected:
    BremitonTest()
    {
        dtm->dtmInfo = u"<DTMInfo userLevel='planningEngineer' isPrivateDialogEnabled='1'/>";
        dtm->childList = kTopology;
        dtm->stationAddress = 1;
        dtm->possibleStationAddress = 2;
    }

    void Open()
    {
        ASSERT_EQ(OpenControl(u"invoke-2"), S_OK);
        view = control->GetEditModel().GetView();
        ASSERT_NE(view, nullptr);
        list = view->GetList();
        combo = view->GetAddressBox().GetComboBox();
        // Drops the calls recorded while opening, so a test compares just those it causes.
        dtm->Take();
    }
    // Rows are looked up by key because sorting gives them positions that differ from the order in
    // the XML.
    int RowOf(const std::u16string& key) { return view->FindRowByKey(key); }
    void Select(const std::u16string& key) { list->selectRow(RowOf(key)); }
    QString Cell(const std::u16string& key, int column) { return list->item(RowOf(key), column)->text(); }
    void Choose(const QString& address) { ui::test::Choose(combo, address); }

    CEditAddressView* view = nullptr;
    QTableWidget* list = nullptr;
    QComboBox* combo = nullptr;
};

// The devices arrive at 10, 3, 3 and 1, so the order shown proves the numeric sort; as text, 10
// would come before 3.
TEST_F(BremitonTest, RowsAreSortedByAddressAndCountedFromZero)
{
    Open();
    ASSERT_EQ(list->rowCount(), 4);
    QStringList addresses;
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), QString::number(row));
        addresses << list->item(row, 5)->text();
    }
    EXPECT_EQ(addresses, (QStringList{"1", "3", "3", "10"}));
    EXPECT_EQ(Cell(u"k1", 1), "Pump");
    EXPECT_EQ(Cell(u"k1", 4), "Acme");
    EXPECT_EQ(view->GetSelectedRow(), 0);
}

TEST_F(BremitonTest, EveryColumnHeaderShowsTheDtmsText)
{
    const std::vector<std::u16string> shown{u"No.", u"Tag", u"Name", u"Version", u"Vendor", u"Address", u"Modified"};
    for (size_t column = 0; column < shown.size(); ++column)
        dtm->texts[g_columnKeys[column]] = shown[column];
    Open();
    ASSERT_EQ(list->columnCount(), static_cast<int>(shown.size()));
    for (size_t column = 0; column < shown.size(); ++column)
        EXPECT_EQ(list->horizontalHeaderItem(static_cast<int>(column))->text().toStdU16String(), shown[column]);
}

// k4 sits on the master's address 1, which is offered to no row. k2 and k3 share address 3, and
// their order after sorting is not fixed, so the expected result is worked out from their rows.
TEST_F(BremitonTest, ADeviceOnATakenOrReservedAddressFindsNoEntry)
{
    Open();
    for (const char16_t* key : {u"k4", u"k2", u"k3"}) {
        Select(key);
        const bool valid = view->GetAddressBox().Validate();
        // Of the two devices at 3 only the earlier row is offered its address.
        const bool expected = std::u16string(key) != u"k4" && RowOf(key) == std::min(RowOf(u"k2"), RowOf(u"k3"));
        EXPECT_EQ(valid, expected) << ui::test::Narrow(key);
        EXPECT_EQ(Button(g_actionOk)->isEnabled(), expected);
    }
}

// Follows one address from 10 to 20, back to 10 and to 20 again, then applies it.
TEST_F(BremitonTest, AChoiceIsPendingUntilApplyAndMarkedUntilThen)
{
    Open();
    Select(u"k1");
    dtm->Take();
    Choose("20");
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"SetOfflineStationAddress k1 20"});
    EXPECT_EQ(Cell(u"k1", 5), "20");
    EXPECT_EQ(Cell(u"k1", 6), "*");
    EXPECT_TRUE(Button(g_actionApply)->isEnabled());
    // 10 is still the committed address, so choosing it again makes the device unmodified.
    Choose("10");
    EXPECT_EQ(Cell(u"k1", 6), "");
    EXPECT_FALSE(Button(g_actionApply)->isEnabled());
    Choose("20");
    dtm->Take();
    Button(g_actionApply)->click();
    // The DTM gets a single commit call without an address, since it already holds the pending
    // choice.
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"ApplyAddressSetting"});
    EXPECT_EQ(Cell(u"k1", 6), "");
    // The old-address field follows without a new selection, because OnApplied rewrites it for the
    // current row.
    EXPECT_EQ(qobject_cast<QLineEdit*>(view->GetItem(g_itemOldAddress))->text(), "20");
    EXPECT_FALSE(Button(g_actionApply)->isEnabled());
}

// Closing discards after OK as well as after Cancel; the difference is the ApplyAddressSetting
// call that precedes the close request for OK.
TEST_F(BremitonTest, OkAppliesAndClosesCancelClosesAndClosingDiscards)
{
    Open();
    Select(u"k1");
    dtm->Take();
    Button(g_actionOk)->click();
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"ApplyAddressSetting", "CloseRequest invoke-2"}));
    Close();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"DiscardAddressSetting"});
    Open();
    Button(g_actionCancel)->click();
    Close();
    EXPECT_EQ(dtm->Take(), (std::vector<std::string>{"CloseRequest invoke-2", "DiscardAddressSetting"}));
}

// k5 at 0 sorts before k1 at 10, so k1 moves from row 3 to row 1. Selection and choice can survive
// that only if they are tied to the key.
TEST_F(BremitonTest, ANewTopologyKeepsPendingChoicesAndTheSelection)
{
    Open();
    Select(u"k1");
    Choose("20");
    dtm->childList = u"<Topology><Dev a='k1' b='Pump' f='10'/><Dev a='k5' b='New' f='0'/></Topology>";
    Notify(osmarel::g_notifyTopologyChanged);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(view->GetSelectedRow(), RowOf(u"k1"));
    EXPECT_EQ(Cell(u"k1", 5), "20");
    EXPECT_EQ(Cell(u"k1", 6), "*");
    // The selected device gone: the first row.
    dtm->childList = u"<Topology><Dev a='k5' b='New' f='0'/><Dev a='k6' b='Other' f='5'/></Topology>";
    Notify(osmarel::g_notifyTopologyChanged);
    EXPECT_EQ(view->GetSelectedRow(), 0);
}

// The apostrophe in the key would end a quoted literal if the key were pasted into an XPath
// expression. The DTM also reports a new tag for k2, which must not appear because the
// notification names the other device.
TEST_F(BremitonTest, AChangedChildUpdatesOnlyItsTagWhateverItsKeyHolds)
{
    dtm->childList = u"<Topology><Dev a=\"k'1\" b='Pump' f='10'/><Dev a='k2' b='Valve' f='3'/></Topology>";
    Open();
    dtm->childList = u"<Topology><Dev a=\"k'1\" b='Renamed' f='10'/><Dev a='k2' b='Also' f='3'/></Topology>";
    Notify(osmarel::g_notifyChildChanged, u"k'1");
    EXPECT_EQ(Cell(u"k'1", 1), "Renamed");
    EXPECT_EQ(Cell(u"k2", 1), "Valve");
}

TEST_F(BremitonTest, ANewMasterAddressIsNoLongerOffered)
{
    Open();
    Select(u"k1");
    // Shows that 50 was on offer before, so its absence later is due to the master's move.
    EXPECT_GE(combo->findText("50"), 0);
    dtm->stationAddress = 50;
    Notify(osmarel::g_notifyStationAddressSet);
    EXPECT_EQ(combo->findText("50"), -1);
    // The refill has to bring back the device's own address as the selected entry.
    EXPECT_EQ(combo->currentText(), "10");
}

// ReadTopology returns before it fills the combo when there are no devices, so there is no address
// that could be valid.
TEST_F(BremitonTest, AnEmptyTopologyLeavesNothingToConfirm)
{
    dtm->childList = u"<Topology/>";
    Open();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(Button(g_actionOk)->isEnabled());
    EXPECT_FALSE(Button(g_actionApply)->isEnabled());
}

// The address shown may well be valid; OK and Apply stay disabled because RefreshControls also
// asks whether the address box is enabled.
TEST_F(BremitonTest, AnObserverCanChooseNothing)
{
    dtm->dtmInfo = u"<DTMInfo userLevel='observer'/>";
    Open();
    static_cast<uiframework::IApplicationView*>(view)->RefreshControls();
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(Button(g_actionOk)->isEnabled());
    EXPECT_FALSE(Button(g_actionApply)->isEnabled());
}

// The first size gives the smallest layout as a base for comparison. The list must then grow in
// both directions, as it is tied to all four sides.
TEST_F(BremitonTest, TheListFollowsTheViewsSize)
{
    Open();
    QWidget* window = view->GetWindow();
    window->resize(100, 60);  // below the template: laid out at template size
    view->OnSize();
    const QSize before = list->size();
    window->resize(900, 700);
    view->OnSize();
    EXPECT_GT(list->width(), before.width());
    EXPECT_GT(list->height(), before.height());
}

} // namespace
