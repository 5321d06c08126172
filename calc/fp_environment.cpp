#include "calc/fp_environment.h"

#include <cfenv>
#include <limits>

#if !defined(__x86_64__) && !defined(__i386__)
#error "gearspan's calculation needs the x86 x87 floating-point unit (80-bit long double)"
#endif
#include <fenv.h>
#include <fpu_control.h>

static_assert(std::numeric_limits<long double>::digits == 64,
              "gearspan's calculation needs long double to be the x87 80-bit extended format");

namespace gearspan {

void SetFloatingPointEnvironment() {
    // The precision-control field of the x87 control word: extended precision (Linux's
    // default, set explicitly because a library loaded earlier may have changed it).
    constexpr fpu_control_t kPrecisionField = 0x300;
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    control = (control & ~kPrecisionField) | _FPU_EXTENDED;
    _FPU_SETCW(control);
    // No trap for any exception, on the x87 and SSE units alike.
    fedisableexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace gearspan
