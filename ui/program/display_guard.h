// Start-up without a usable display. Qt ends the program with qFatal (abort, exit 134 and
// a paragraph about reinstalling) when no platform plugin can open a window; while a
// TDisplayGuard is armed, that fatal message becomes one line naming the display tried, and
// the program exits with status 2. It is armed only while Qt opens the display (from
// before the application object is made to the ssDisplayOpened step), so it speaks of
// nothing but displays: a fatal message later in start-up is Qt's own.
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
    ~TDisplayGuard() { End(); }

    // Disarms the guard: Qt's message handler is put back and the messages held meanwhile
    // are passed on. Later calls do nothing.
    void End();

    TDisplayGuard(const TDisplayGuard&) = delete;
    TDisplayGuard& operator=(const TDisplayGuard&) = delete;

private:
    bool ended_ = false;
};

}  // namespace gearspan
