/*
 * Constants shared by the live-list view, its edit model and the tests. The numbers tie code in
 * different places together: an action id is given to a button in CEditModel::Setup and comes back
 * in OnActionEvent, and an item id names one widget in the view's item table and in its layout.
 * The key strings are looked up in the text provider at run time.
 */
#pragma once
// Names, numbers and texts of the live-list control.
#include <cstdint>

namespace corvisel {

inline constexpr char16_t g_progId[] = u"OsmarelCorvisel.UICtrl";
inline constexpr int g_viewId = 1000;
// The assignedApplicationViewId must stay equal to g_viewId, the number under which Setup shows
// the view.
inline constexpr char16_t g_layoutDescription[] =
    u"<UILayoutDescription>    <NavigationArea hide='1'>        <Entry label='Corvisel' "
    u"assignedApplicationViewId='1000' />    </NavigationArea>    <ApplicationArea/></UILayoutDescription>";
inline constexpr char16_t g_helpTopic[] = u"/DTM_show_livelist.htm";

inline constexpr int g_actionAdvanced = 1;
inline constexpr int g_actionStartScan = 2;
inline constexpr int g_actionStopScan = 3;
inline constexpr int g_actionClose = 4;
inline constexpr int g_actionHelp = 5;

// The view's constructor loops from g_itemStartLabel to g_itemProgress, so 202 to 209 must stay
// without gaps.
inline constexpr int g_itemList = 201;
inline constexpr int g_itemStartLabel = 202;
inline constexpr int g_itemEndLabel = 203;
inline constexpr int g_itemStartIcon = 204;
inline constexpr int g_itemEndIcon = 205;
inline constexpr int g_itemStart = 206;
inline constexpr int g_itemEnd = 207;
inline constexpr int g_itemFound = 208;
inline constexpr int g_itemProgress = 209;

inline constexpr int g_startBoxId = 1;
inline constexpr int g_endBoxId = 2;

inline constexpr char16_t g_keyAdvanced[] = u"BUTTON_LABEL_ADVANCED";
inline constexpr char16_t g_keyStartScan[] = u"BUTTON_LABEL_STARTSCAN";
inline constexpr char16_t g_keyStopScan[] = u"BUTTON_LABEL_STOPSCAN";
inline constexpr char16_t g_keyClose[] = u"BUTTON_LABEL_CLOSE";
inline constexpr char16_t g_keyStartAddress[] = u"START_ADDRESS_LABEL";
inline constexpr char16_t g_keyEndAddress[] = u"END_ADDRESS_LABEL";
inline constexpr char16_t g_keyNoScan[] = u"NO_LIVE_LIST_SCAN_EXECUTED";
inline constexpr char16_t g_keyFound[] = u"FOUND_SLAVES_IN_SCAN";
inline constexpr char16_t g_keyRangeError[] = u"SCAN_RANGE_ERROR";
// Shown in the status area when the DTM did not start a scan.
inline constexpr char16_t g_keyScanNotStarted[] = u"LIVE_LIST_SCAN_NOT_STARTED";
// Parallel to g_columnWidths: the view reads both arrays with one index from 0 to 3.
inline constexpr const char16_t* g_columnKeys[] = {u"SLAVE_LIST_ADDRESS_LABEL", u"SLAVE_LIST_IDENT_NUMBER_LABEL",
                                                   u"SLAVE_LIST_DEVICE_NAME_LABEL", u"SLAVE_LIST_MANUFACTURER_LABEL"};
inline constexpr int g_columnWidths[] = {70, 100, 200, 200};

} // namespace corvisel
