// gearspan: the span measurement (base tangent length) calculator's window.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "calc/fp_environment.h"
#include "ui/application.h"
#include "ui/form1.h"

int main(int argc, char** argv)
{
    gearspan::SetFloatingPointEnvironment();

    // Qt aborts with a long message when it cannot reach a display; say it in one line.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool wantsDisplay = !platform || std::string_view(platform).starts_with("xcb");
    if (wantsDisplay && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "gearspan: no display found (DISPLAY is not set); to run without a "
                     "screen, use: xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "gearspan");
        return 2;
    }

    gearspan::TApplication application(argc, argv);
    gearspan::TForm1 form1(application);
    form1.show();
    return application.exec();
}
