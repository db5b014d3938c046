#pragma once
// Text keys shared by the view controls.
namespace ui {

inline constexpr char16_t g_keyInvalidAddress[] = u"INVALID_ADDRESS";
inline constexpr char16_t g_keyOk[] = u"BUTTON_LABEL_OK";
inline constexpr char16_t g_keyCancel[] = u"BUTTON_LABEL_CANCEL";
inline constexpr char16_t g_keyApply[] = u"BUTTON_LABEL_APPLY";
inline constexpr char16_t g_keyHelp[] = u"BUTTON_LABEL_HELP";

} // namespace ui
