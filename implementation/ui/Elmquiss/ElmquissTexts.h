/*
 * Holds the constants the control's parts share: identifiers of view and dialog items, the layout
 * description, and the keys by which the DTM is asked for items.
 */
#pragma once
// Names, numbers and texts of the about control.
namespace elmquiss {

inline constexpr char16_t g_progId[] = u"OsmarelElmquiss.UICtrl";
inline constexpr int g_viewId = 1000;
// The description repeats the value of g_viewId as literal text, so a change of one needs the same
// change here.
inline constexpr char16_t g_layoutDescription[] =
    u"<UILayoutDescription>    <NavigationArea hide='1'>        <Entry label='About' "
    u"assignedApplicationViewId='1000' />    </NavigationArea>    <ApplicationArea/></UILayoutDescription>";

inline constexpr int g_itemBrowser = 201;
inline constexpr int g_itemClose = 203;

// DTM items.
inline constexpr char16_t g_itemAboutUrl[] = u"ABOUT_VIEW_URL";
inline constexpr char16_t g_itemLogo[] = u"CompanyLogoPath";
inline constexpr char16_t g_itemName[] = u"DTMName";
inline constexpr char16_t g_itemVersion[] = u"DTMVersion";
inline constexpr char16_t g_itemCopyright[] = u"ELMQUISS_COPYRIGHT";

inline constexpr char16_t g_keyClose[] = u"BUTTON_LABEL_CLOSE";

} // namespace elmquiss
