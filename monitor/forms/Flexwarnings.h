#pragma once
// Warning lines built at run time inside a container widget: each line is a frame named "Type<n>"
// holding a red "Warning:" label ("Warn<n>") and the red, word-wrapped text ("Value<n>"). Lines stack
// top to bottom; the container grows with them and is hidden while it holds none.
//
// A container whose dynamic property "FillsParent" is true stands for one that fills its parent's
// client area: its growth goes to the first ancestor that does not fill its own parent.
#include <QString>

class QLabel;
class QWidget;

namespace monitor::forms {

inline constexpr const char* FillsParentProperty = "FillsParent";

// -1 without window, -2 without container, -3 when the container already holds a line numbered n;
// else the total height of all lines after ArrangeFlexWarnings. A negative value offset means the
// width of the "Warning:" label plus 16 pixels.
int AddFlexWarning(QWidget* window, QWidget* container, unsigned number, const QString& text, int valueOffset);
// Re-stacks the lines at the container's width; their total height, -1 without container.
int ArrangeFlexWarnings(QWidget* container);
// The height of a word-wrapped label at its width, plus one line of its font.
int WrappedLabelHeight(QLabel* label);

} // namespace monitor::forms
