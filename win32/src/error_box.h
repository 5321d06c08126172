// The error box: the stop icon, the application title as caption, the text and one OK
// button, modal over the window it belongs to.
//
// A text that fits the screen goes to the system's own message box (MessageBoxW), which
// speaks the system's language (确定 on Chinese Windows). One that would not fit, a
// megabyte of pasted text quoted in a conversion message say, goes to a box of the same
// make whose text lies in a read-only, scrolling, word-wrapped view sized to the screen
// (text_view.h), so all of it can be read and copied.
#pragma once

#include <string>

#include <windows.h>

namespace gearspan::win32 {

void ShowErrorBox(HWND owner, const std::wstring& title, const std::wstring& text);

// Whether the system's message box would show all of the text on the owner's screen.
bool MessageBoxShowsAll(HWND owner, const std::wstring& text);

}  // namespace gearspan::win32
