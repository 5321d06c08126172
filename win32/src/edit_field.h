// The window's edit fields, as the standard single-line edit control with three changes:
//   - all its text is selected when the field takes the focus from the keyboard or the
//     program (Tab, Shift+Tab, SetFocus), not when a click places the caret, and not when
//     the focus comes back with the window (RestoreFocus);
//   - a paste of several lines (Ctrl+V, Shift+Insert, the context menu) inserts the first
//     line only, up to its first line break, as a single-line field should;
//   - no length limit (the control's own is 32,767 characters).
#pragma once

#include <windows.h>

namespace gearspan::win32 {

void MakeField(HWND edit);

// Gives the focus back to a field (or any control) when the window is activated again,
// leaving the field's selection as it was.
void RestoreFocus(HWND control);

}  // namespace gearspan::win32
