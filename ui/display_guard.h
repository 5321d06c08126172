// Start-up without a usable display. Qt ends the program with qFatal (abort, exit 134 and
// a paragraph about reinstalling) when no platform plugin can open a window; while a
// TDisplayGuard lives, that fatal message becomes one line naming the display tried, and
// the program exits with status 2.
#pragma once

#include <string>

namespace gearspan {

class TDisplayGuard {
public:
    // Exit status when no window can be opened.
    static constexpr int kNoDisplayStatus = 2;

    // failureLine is printed on stderr, with a newline, in place of Qt's fatal message.
    // Qt's other messages meanwhile are held back: when start-up fails they would only
    // repeat the failure at length; when it succeeds they are passed on at destruction.
    explicit TDisplayGuard(std::string failureLine);
    ~TDisplayGuard();

    TDisplayGuard(const TDisplayGuard&) = delete;
    TDisplayGuard& operator=(const TDisplayGuard&) = delete;
};

}  // namespace gearspan
