#pragma once
// Text keys shared by the view controls, and how a view finds the text of a key.
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/UITexts.h"
#include "platform/fdt/IDTMBaseServices.h"

#include <string>

namespace ui {

// The DTM's text of the key, or "##" and the key while the view has no text provider.
inline std::u16string TextOfKey(uiframework::ITextResource* texts, const std::u16string& key)
{
    return texts != nullptr ? texts->GetTextOfKey(key) : std::u16string(fdt::kMissingTextMarker) + key;
}

inline constexpr char16_t g_keyInvalidAddress[] = u"INVALID_ADDRESS";
inline constexpr char16_t g_keyOk[] = u"BUTTON_LABEL_OK";
inline constexpr char16_t g_keyCancel[] = u"BUTTON_LABEL_CANCEL";
inline constexpr char16_t g_keyApply[] = u"BUTTON_LABEL_APPLY";
inline constexpr char16_t g_keyHelp[] = u"BUTTON_LABEL_HELP";

} // namespace ui
