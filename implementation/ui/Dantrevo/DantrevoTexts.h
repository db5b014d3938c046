/*
 * Gives the edit model, the view and the tests one shared set of ids and text keys, so a button,
 * dialog item or address box is addressed by the same number wherever it is used.
 */
#pragma once
// Names, numbers and texts of the set-station-address control.
#include <cstdint>

namespace dantrevo {

inline constexpr char16_t g_progId[] = u"OsmarelDantrevo.UICtrl";
// Must match assignedApplicationViewId in the layout below, 1000 in both: the edit model shows the
// view and finds it again under this number.
inline constexpr int g_viewId = 1000;
inline constexpr char16_t g_layoutDescription[] =
    u"<UILayoutDescription>    <NavigationArea hide='1'>        <Entry label='SetStationAddressUI' "
    u"assignedApplicationViewId='1000' />    </NavigationArea>    <ApplicationArea/></UILayoutDescription>";
inline constexpr char16_t g_helpTopic[] = u"/DTM_set_station_address.htm";

inline constexpr int g_actionSet = 1;
inline constexpr int g_actionClose = 2;
inline constexpr int g_actionHelp = 3;

inline constexpr int g_itemState = 202;
inline constexpr int g_itemOldLabel = 203;
inline constexpr int g_itemNewLabel = 204;
inline constexpr int g_itemOldAddress = 205;
inline constexpr int g_itemNewAddress = 206;
inline constexpr int g_itemNewIcon = 207;
inline constexpr int g_itemStateLabel = 208;
inline constexpr int g_itemOldIcon = 210;

// Handed to the two combo boxes at construction; CSetAddressView::OnValueAccepted tells by them
// which stored address to update.
inline constexpr int g_oldBoxId = 1;
inline constexpr int g_newBoxId = 2;

// Reserved for a set-address result like 0xFF0000B2; the DTM sends none.
inline constexpr int32_t g_notifySetAddressResultReserved = static_cast<int32_t>(0xFF0000B3);

inline constexpr char16_t g_keySet[] = u"BUTTON_LABEL_SET";
inline constexpr char16_t g_keyClose[] = u"BUTTON_LABEL_CLOSE";
inline constexpr char16_t g_keyOldAddress[] = u"OLD_ADDRESS_LABEL";
inline constexpr char16_t g_keyNewAddress[] = u"NEW_ADDRESS_LABEL";
inline constexpr char16_t g_keyState[] = u"STATE_LABEL";

} // namespace dantrevo
