#pragma once
// The framework's 37 small icons (ids 1..37), drawn once per process while any control window lives.
#include <QIcon>
#include <QString>

namespace uiframework {

inline constexpr int kSharedIconCount = 37;

void LoadSharedIcons();
void ReleaseSharedIcons();
// A null icon when the id is unknown or the icons are not loaded.
QIcon LookupResourceIcon(int id);
// The Qt resource path of a library's bitmap by its number (":/uiframework/bitmaps/<n>"): a control
// library adds its bitmaps under that prefix.
QString ModuleBitmapPath(int resourceId);
// How many times the icons were drawn in this process (a second window does not draw them again).
int SharedIconLoadCount();

} // namespace uiframework
