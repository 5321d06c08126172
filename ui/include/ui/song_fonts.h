// The window asks for the Song face "宋体" (SimSun, kSongFace of form/window.h), which
// Linux machines do not have.
#pragma once

#include <QStringList>

namespace gearspan {

// Makes "宋体" and "SimSun" resolve to an installed Song/Ming face that covers Simplified
// Chinese: AR PL UMing, then Noto Serif CJK SC, then any face Qt lists for Simplified
// Chinese. Returns the faces chosen, best first (empty when none is installed).
// With none installed the texts would show as empty boxes, so it says so on stderr in one
// line naming the packages that provide a face (kNoChineseFaceWarning).
[[nodiscard]] QStringList InstallSongSubstitutes();

// The line InstallSongSubstitutes writes, without its line break.
inline constexpr const char* kNoChineseFaceWarning =
    "gearspan: no Simplified Chinese font found, the window's texts will show as boxes; "
    "install fonts-arphic-uming or fonts-noto-cjk";

}  // namespace gearspan
