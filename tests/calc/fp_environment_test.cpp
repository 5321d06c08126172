// The floating-point environment the calculation needs, set from a hostile one.
#include <gtest/gtest.h>

#include <cfenv>
#include <fenv.h>
#include <fpu_control.h>

#include "calc/failures.h"
#include "calc/fp_environment.h"
#include "calc/span.h"

namespace gearspan {
namespace {

constexpr fpu_control_t kPrecisionField = 0x300;

TEST(FloatingPointEnvironment, ReplacesWhateverWasSetBefore) {
    // Start from everything wrong: a division-by-zero trap enabled, rounding upward,
    // the x87 at double precision, a flag left raised.
    feenableexcept(FE_DIVBYZERO);
    std::fesetround(FE_UPWARD);
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    control = (control & ~kPrecisionField) | _FPU_DOUBLE;
    _FPU_SETCW(control);
    std::feraiseexcept(FE_OVERFLOW);

    SetFloatingPointEnvironment();

    EXPECT_EQ(fegetexcept(), 0);  // no trap of any kind
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    _FPU_GETCW(control);
    EXPECT_EQ(control & kPrecisionField, _FPU_EXTENDED);  // the 64-bit significand
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    // A division by zero is now the calculation's failure, not a signal.
    EXPECT_THROW(CalculateSpan({.ToothCount = 0, .Module = 1, .HelixAngle = 0,
                                .ProfileShift = 0.5, .PressureAngle = 20}),
                 EZeroDivide);
    // And the digits are the extended ones: z 30, m 1, β 0, x 0, α 20.
    const TSpanResult span = CalculateSpan({.ToothCount = 30, .Module = 1, .HelixAngle = 0,
                                            .ProfileShift = 0, .PressureAngle = 20});
    EXPECT_EQ(span.K, 4);
    EXPECT_NEAR(SpanLength(span, 4), 10.75262620, 1e-8);
}

}  // namespace
}  // namespace gearspan
