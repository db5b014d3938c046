#pragma once
// Translating a window and its parts once, when the window is created.
//
// Qt objects carry the "Tag" of the rules as a dynamic property of that name (ComponentTag,
// SetComponentTag). A window whose tag is not 0 counts as translated. A part whose tag has all the
// bits of translation::kTagKeepTexts set keeps its texts; one whose tag is exactly
// translation::kTagFitWidth gets the width of its translated caption plus a margin.
#include <cstdint>

class QObject;

namespace monitor {

class Translator;

inline constexpr const char* kTagProperty = "Tag";

std::int32_t ComponentTag(const QObject* object);
void SetComponentTag(QObject* object, std::int32_t tag);

// Translates the window's title and tool tip, then every part it holds, depth first in creation order
// (dialogs it holds are windows of their own and translate themselves). Results (TranslatorFormat.h):
// 0 done; -1 no translator; -3 null window; -5 not a window; -2 no language file loaded and -4
// translated before, both leaving everything as it was.
int TranslateForm(Translator* translator, QObject* form);
// With the installed translator (InstallTranslator).
int TranslateForm(QObject* form);

} // namespace monitor
