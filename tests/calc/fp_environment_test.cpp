// The floating-point environment the calculation needs, set from a hostile one. The x87
// control word and MXCSR are set and read directly, so the test is the same on glibc and
// on MinGW-w64 (Windows, where a new thread's x87 starts at 53-bit precision).
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <thread>

#include "calc/failures.h"
#include "calc/fp_environment.h"
#include "calc/span.h"

namespace gearspan {
namespace {

// x87 control word: exception masks in bits 0–5 (set = trap disabled), precision in 8–9
// (0 = 24-bit, 2 = 53-bit, 3 = 64-bit significand), rounding in 10–11 (0 = to nearest).
constexpr std::uint16_t kX87Masks = 0x003F;
constexpr std::uint16_t kX87ZeroDivideMask = 0x0004;
constexpr std::uint16_t kX87PrecisionField = 0x0300;
constexpr std::uint16_t kX87DoublePrecision = 0x0200;
constexpr std::uint16_t kX87ExtendedPrecision = 0x0300;
constexpr std::uint16_t kX87RoundingField = 0x0C00;
constexpr std::uint16_t kX87RoundUpward = 0x0800;
// MXCSR: masks in bits 7–12, rounding in 13–14, flush-to-zero bit 15, denormals-are-zero
// bit 6.
constexpr std::uint32_t kSseMasks = 0x1F80;
constexpr std::uint32_t kSseZeroDivideMask = 0x0200;
constexpr std::uint32_t kSseRoundingField = 0x6000;
constexpr std::uint32_t kSseRoundUpward = 0x4000;
constexpr std::uint32_t kSseFlushToZero = 0x8000;
constexpr std::uint32_t kSseDenormalsAreZero = 0x0040;

std::uint16_t X87ControlWord() {
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

void SetX87ControlWord(std::uint16_t control) { asm volatile("fldcw %0" : : "m"(control)); }

std::uint32_t Mxcsr() {
    std::uint32_t mxcsr = 0;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return mxcsr;
}

void SetMxcsr(std::uint32_t mxcsr) { asm volatile("ldmxcsr %0" : : "m"(mxcsr)); }

// Everything wrong at once: a division-by-zero trap enabled on both units, rounding upward,
// the x87 at double precision, SSE flushing denormals, a flag left raised.
void MakeHostile() {
    std::feraiseexcept(FE_OVERFLOW);  // raised before any trap is enabled
    SetX87ControlWord(static_cast<std::uint16_t>(
        (X87ControlWord() & ~(kX87ZeroDivideMask | kX87PrecisionField | kX87RoundingField)) |
        kX87DoublePrecision | kX87RoundUpward));
    SetMxcsr((Mxcsr() & ~(kSseZeroDivideMask | kSseRoundingField)) | kSseRoundUpward |
             kSseFlushToZero | kSseDenormalsAreZero);
}

// What the calculation needs: the environment as the header states it, and the results.
void ExpectCalculationEnvironment() {
    const std::uint16_t control = X87ControlWord();
    EXPECT_EQ(control & kX87Masks, kX87Masks);  // no x87 trap of any kind
    EXPECT_EQ(control & kX87PrecisionField, kX87ExtendedPrecision);  // the 64-bit significand
    EXPECT_EQ(control & kX87RoundingField, 0);
    const std::uint32_t mxcsr = Mxcsr();
    EXPECT_EQ(mxcsr & kSseMasks, kSseMasks);  // no SSE trap
    EXPECT_EQ(mxcsr & kSseRoundingField, 0u);
    EXPECT_EQ(mxcsr & (kSseFlushToZero | kSseDenormalsAreZero), 0u);  // denormals stay IEEE
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);

    // A division by zero is now the calculation's failure, not a signal.
    EXPECT_THROW(CalculateSpan({.ToothCount = 0, .Module = 1, .HelixAngle = 0,
                                .ProfileShift = 0.5, .PressureAngle = 20}),
                 EZeroDivide);
    // The digits are the extended ones: at 53 bits the sum below is 1 exactly.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;
    EXPECT_NE(one + tiny, one);
    // z 30, m 1, β 0, x 0, α 20.
    const TSpanResult span = CalculateSpan({.ToothCount = 30, .Module = 1, .HelixAngle = 0,
                                            .ProfileShift = 0, .PressureAngle = 20});
    EXPECT_EQ(span.K, 4);
    EXPECT_NEAR(SpanLength(span, 4), 10.75262620, 1e-8);
    // A denormal double is not flushed: 2^-1074 / 2^-1 … kept as IEEE says.
    volatile double smallest = 0x1p-1074;
    EXPECT_EQ(smallest * 2.0, 0x1p-1073);
}

TEST(FloatingPointEnvironment, ReplacesWhateverWasSetBefore) {
    MakeHostile();
    SetFloatingPointEnvironment();
    ExpectCalculationEnvironment();
}

// Every thread has an environment of its own, and a new thread does not inherit the
// calculating thread's (on Windows it starts at 53-bit precision): a thread that
// calculates sets it first. Here the new thread is made hostile too, then set.
TEST(FloatingPointEnvironment, EachCalculatingThreadSetsItsOwn) {
    SetFloatingPointEnvironment();
    std::uint16_t startingControl = 0;
    bool passed = false;
    std::thread worker([&] {
        startingControl = X87ControlWord();
        MakeHostile();
        SetFloatingPointEnvironment();
        ExpectCalculationEnvironment();
        passed = !::testing::Test::HasFailure();
    });
    worker.join();
    EXPECT_TRUE(passed);
    // The main thread's environment is untouched by the worker's.
    EXPECT_EQ(X87ControlWord() & kX87PrecisionField, kX87ExtendedPrecision);
    ::testing::Test::RecordProperty("thread_starting_x87_control_word", startingControl);
}

}  // namespace
}  // namespace gearspan
