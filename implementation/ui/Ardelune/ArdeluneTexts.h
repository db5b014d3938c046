/*
 * Constants shared by the parts of the control: item ids find the widgets, parameter ids address
 * values in the DTM, and text keys look up the captions.
 */
#pragma once
// Names, numbers and texts of the bus-parameter configuration control.
#include <cstdint>

namespace ardelune {

inline constexpr char16_t g_progId[] = u"OsmarelArdelune.UICtrl";
// The layout text below repeats this number in assignedApplicationViewId, so the two have to
// change together.
inline constexpr int g_viewId = 1000;
inline constexpr char16_t g_layoutDescription[] =
    u"<UILayoutDescription>    <NavigationArea hide='1'>        <Entry label='OfflineArdelune' "
    u"assignedApplicationViewId='1000' />    </NavigationArea>    <ApplicationArea/></UILayoutDescription>";
inline constexpr char16_t g_helpTopic[] = u"/DTM_config_busprm.htm";

// Action buttons.
inline constexpr int g_actionOk = 1;
inline constexpr int g_actionCancel = 2;
inline constexpr int g_actionApply = 3;
inline constexpr int g_actionHelp = 4;
inline constexpr int g_actionDefaults = 5;

// Bus-parameter ids.
inline constexpr long g_idBaudrate = 2;
inline constexpr long g_idHighestStationAddress = 3;
// The only id here without a row in the view's parameter table: it is shown as a check box, and
// OnUseStandardClicked sends it as the text "12".
inline constexpr long g_idUseStandard = 12;
inline constexpr long g_idScanRangeBegin = 13;
inline constexpr long g_idScanRangeEnd = 14;

// Items of the page.
inline constexpr int g_itemUseStandard = 237;
inline constexpr int g_itemAutodetectGroup = 238;
inline constexpr int g_itemStart = 239;
inline constexpr int g_itemStop = 240;
inline constexpr int g_itemActivity = 241;
// This and the next id are also the value fields of parameters 13 and 14 in the view's table,
// where they stand as plain numbers.
inline constexpr int g_itemScanBegin = 242;
inline constexpr int g_itemScanEnd = 243;
inline constexpr int g_itemScanGroup = 244;

inline constexpr int g_blinkTimerId = 100;
// The icon changes at each tick, so a full cycle of both pictures takes one second.
inline constexpr int g_blinkMilliseconds = 500;
inline constexpr int g_blinkSharedIcon = 16;

// Text keys.
inline constexpr char16_t g_keyOk[] = u"BUTTON_LABEL_OK";
inline constexpr char16_t g_keyCancel[] = u"BUTTON_LABEL_CANCEL";
inline constexpr char16_t g_keyApply[] = u"BUTTON_LABEL_APPLY";
inline constexpr char16_t g_keyHelp[] = u"BUTTON_LABEL_HELP";
inline constexpr char16_t g_keyDefaults[] = u"BUTTON_LABEL_DEFAULTS";
inline constexpr char16_t g_keyCaption[] = u"BUS_PARAMETER_CAPTION";
inline constexpr char16_t g_keyUseStandard[] = u"USE_STANDARD_BUS_PARAMETERS";
inline constexpr char16_t g_keyAutodetect[] = u"AUTODETECT_BUS_PARAMETERS";
inline constexpr char16_t g_keyStart[] = u"BUTTON_LABEL_START";
inline constexpr char16_t g_keyStop[] = u"BUTTON_LABEL_STOP";
inline constexpr char16_t g_keyScanGroup[] = u"PARAMETER_SCAN_RANGE_GROUP_LABEL";
inline constexpr char16_t g_keyScanRangeRefused[] = u"SCAN_RANGE_BEGIN_HIGHER_THAN_SCAN_RANGE_END";

} // namespace ardelune
