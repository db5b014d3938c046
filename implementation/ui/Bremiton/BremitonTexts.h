/*
 * Constants that the edit model, the view and the tests share, from the layout XML and action ids
 * to item ids and text keys. The action ids link the buttons the model adds to the events it
 * handles and to the buttons the view enables, and the item ids tie placement, layout and later
 * lookups together.
 */
#pragma once
// Names, numbers and texts of the edit-station-address control.
namespace bremiton {

inline constexpr char16_t g_progId[] = u"OsmarelBremiton.UICtrl";
// Repeated as text in assignedApplicationViewId of g_layoutDescription, so the two have to change
// together.
inline constexpr int g_viewId = 1000;
inline constexpr char16_t g_layoutDescription[] =
    u"<UILayoutDescription>    <NavigationArea hide='1'>        <Entry label='EditStationAddressUI' "
    u"assignedApplicationViewId='1000' />    </NavigationArea>    <ApplicationArea/></UILayoutDescription>";
inline constexpr char16_t g_helpTopic[] = u"/DTM_edit_station_address.htm";

inline constexpr int g_actionOk = 1;
inline constexpr int g_actionCancel = 2;
inline constexpr int g_actionApply = 3;
inline constexpr int g_actionHelp = 4;

// Items of the view.
inline constexpr int g_itemList = 202;
inline constexpr int g_itemOldLabel = 203;
inline constexpr int g_itemNewLabel = 204;
inline constexpr int g_itemOldAddress = 205;
inline constexpr int g_itemNewAddress = 206;
inline constexpr int g_itemIcon = 207;

inline constexpr int g_addressBoxId = 1;
inline constexpr char16_t g_modifiedMark[] = u"*";

inline constexpr char16_t g_keyOldAddress[] = u"OLD_ADDRESS_LABEL";
inline constexpr char16_t g_keyNewAddress[] = u"NEW_ADDRESS_LABEL";
// The index is the table column and runs parallel to g_columnWidths. The view addresses tag,
// address and mark by literal columns 1, 5 and 6.
inline constexpr const char16_t* g_columnKeys[] = {
    u"TOPOLOGY_PARAMETER_NR_LABEL",      u"TOPOLOGY_PARAMETER_DEVICE_TAG_LABEL", u"TOPOLOGY_PARAMETER_NAME_LABEL",
    u"TOPOLOGY_PARAMETER_VERSION_LABEL", u"TOPOLOGY_PARAMETER_VENDOR_LABEL",     u"TOPOLOGY_PARAMETER_ADDRESS_LABEL",
    u"PARAMETER_STATE_LABEL"};
inline constexpr int g_columnWidths[] = {30, 90, 180, 60, 80, 60, 60};

} // namespace bremiton
