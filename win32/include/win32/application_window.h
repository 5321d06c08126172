// The application window: a window of no size, with the application title as its caption
// and MAINICON as its icon, that owns the main window. The task bar shows a button for it,
// so the button carries the title from the file name ("Calc" for CALC.EXE) while the main
// window's title bar says 公法线长度计算; activating the button activates the main window,
// or the error box open over it; minimizing the main window hides it and minimizes this
// one, and restoring this one shows it again.
#pragma once

#include <string>

#include <windows.h>

namespace gearspan::win32 {

HWND CreateApplicationWindow(HINSTANCE instance, const std::wstring& title);

// The main window the application window hands activation to.
void SetMainWindow(HWND application, HWND mainWindow);

}  // namespace gearspan::win32
