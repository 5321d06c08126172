// The program's command line, read before Qt starts: the GNU options --help and --version
// must answer without a display, and Qt's own options (-platform, -display, ...) are left
// for QApplication to take.
#pragma once

#include <string>
#include <string_view>

namespace gearspan {

enum class TCommandAction { caRun, caHelp, caVersion };

// What the command line asks for. "--help" (or "-h") and "--version" anywhere among the
// arguments answer; the value after a Qt option that takes one ("-display --help") is
// skipped, and an argument "--" ends the scan. Any other argument is left for Qt, and what
// Qt does not take is refused later with UnknownArgumentText.
// {"gearspan"} → caRun; {"gearspan", "-platform", "offscreen", "--version"} → caVersion.
TCommandAction ScanCommandLine(int argc, const char* const* argv);

// The text for --help (ends in a newline); program is the name to show in "Usage:".
std::string HelpText(std::string_view program);

// The text for --version (ends in a newline).
std::string VersionText();

// The two lines for an argument nobody took (GNU style, ends in a newline).
std::string UnknownArgumentText(std::string_view program, std::string_view argument);

// The display or displays Qt tries, as the one line a failed start prints, after
// "cannot open a window on ". Mirrors Qt 6's choice of platform: the last -platform
// argument, else QT_QPA_PLATFORM, else Wayland (when WAYLAND_DISPLAY is set or
// XDG_SESSION_TYPE is "wayland") then X11. Reads the environment.
// DISPLAY=":999" → "the X display \":999\" (DISPLAY)".
std::string DescribeDisplays(int argc, const char* const* argv);

}  // namespace gearspan
