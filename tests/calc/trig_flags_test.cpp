// The library's extended cosine, sine and arc tangent at the edges: the fault flags the
// calculation's failure rules rest on, the limit 2^63, signed zeros and denormals, and the
// same limit seen through CalculateSpan. The digits of the results are checked bit for bit
// against an arbitrary-precision model by tests/oracle/trig_check.py.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>

#include "extended_trig.h"
#include "calc/failures.h"
#include "calc/fp_environment.h"
#include "calc/span.h"

namespace gearspan {
namespace {

using TFunction = long double (*)(long double);

struct TNamedFunction {
    const char* name;
    TFunction function;
};

// The cosine and the sine that CosSinExtended forms together.
long double CosOfPair(long double x) {
    long double cosine = 0;
    long double sine = 0;
    detail::CosSinExtended(x, cosine, sine);
    return cosine;
}

long double SinOfPair(long double x) {
    long double cosine = 0;
    long double sine = 0;
    detail::CosSinExtended(x, cosine, sine);
    return sine;
}

const TNamedFunction kFunctions[] = {{"cos", detail::CosExtended},
                                     {"sin", detail::SinExtended},
                                     {"atan", detail::AtanExtended},
                                     {"cos", CosOfPair},
                                     {"sin", SinOfPair}};

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr long double kTwoTo63 = 0x1p63L;
constexpr long double kInf = std::numeric_limits<long double>::infinity();
// π/2 rounded to 64 bits, what fpatan gives for an infinite argument.
constexpr long double kHalfPi = 0x1.921fb54442d1846ap+0L;

// An extended value from its sign-and-exponent half and its significand.
long double FromBits(std::uint16_t signExponent, std::uint64_t significand) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &signExponent, 2);
    long double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

struct TCall {
    long double result;
    int faults;
};

// The function called between a clear and a read of the flags; the argument goes through
// a volatile so that nothing is folded at compile time.
TCall Call(TFunction function, long double argument) {
    volatile long double in = argument;
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double result = function(in);
    volatile long double out = result;
    const int faults = std::fetestexcept(kFaults);
    return {out, faults};
}

class TrigFlags : public ::testing::Test {
protected:
    void SetUp() override { SetFloatingPointEnvironment(); }
    void TearDown() override { std::feclearexcept(FE_ALL_EXCEPT); }
};

struct TNonFiniteCase {
    const char* function;
    long double argument;
    bool nan;             // a NaN result, else exactly `value`
    long double value;
    int faults;
};

std::ostream& operator<<(std::ostream& out, const TNonFiniteCase& c) {
    return out << c.function << "(" << c.argument << ")";
}

TEST_F(TrigFlags, InfiniteAndNanArguments) {
    const long double quietNan = std::numeric_limits<long double>::quiet_NaN();
    const long double signalingNan = FromBits(0x7FFF, 0xA000000000000000u);
    const long double negativeNan = FromBits(0xFFFF, 0xC000000000000001u);
    const TNonFiniteCase cases[] = {
        {"cos", kInf, true, 0, FE_INVALID},
        {"cos", -kInf, true, 0, FE_INVALID},
        {"sin", kInf, true, 0, FE_INVALID},
        {"sin", -kInf, true, 0, FE_INVALID},
        {"cos", quietNan, true, 0, FE_INVALID},
        {"sin", quietNan, true, 0, FE_INVALID},
        {"atan", quietNan, true, 0, FE_INVALID},
        {"cos", negativeNan, true, 0, FE_INVALID},
        {"sin", negativeNan, true, 0, FE_INVALID},
        {"atan", negativeNan, true, 0, FE_INVALID},
        {"cos", signalingNan, true, 0, FE_INVALID},
        {"sin", signalingNan, true, 0, FE_INVALID},
        {"atan", signalingNan, true, 0, FE_INVALID},
        // As the x87 fpatan gives it: π/2 rounded, no fault.
        {"atan", kInf, false, kHalfPi, 0},
        {"atan", -kInf, false, -kHalfPi, 0},
    };
    for (const TNonFiniteCase& c : cases) {
        for (const TNamedFunction& f : kFunctions) {
            if (std::strcmp(f.name, c.function) != 0)
                continue;
            SCOPED_TRACE(::testing::Message() << c << (f.function == CosOfPair || f.function == SinOfPair
                                                           ? " from CosSinExtended" : ""));
            const TCall call = Call(f.function, c.argument);
            EXPECT_EQ(call.faults, c.faults);
            if (c.nan)
                EXPECT_TRUE(std::isnan(call.result)) << call.result;
            else
                EXPECT_EQ(call.result, c.value);
        }
    }
}

// Finite arguments over the whole range: none raises a fault, every result is finite and
// in its range.
const long double kFiniteArguments[] = {
    0.0L, -0.0L,
    std::numeric_limits<long double>::denorm_min(), -std::numeric_limits<long double>::denorm_min(),
    LDBL_MIN / 1024, LDBL_MIN, FromBits(0x0000, 0x7FFFFFFFFFFFFFFFu) /* the largest denormal */,
    0x1p-16000L, 1e-4000L, 0x1p-33L, 0x1.fffffffffffffffep-33L, 0x1p-32L, 1e-10L, 0.5L, 1.0L,
    kHalfPi, -kHalfPi, 2 * kHalfPi, 3 * kHalfPi, kPi * 1000000,
    // Extended values closest to a multiple of π/2 (found from the continued fraction of
    // π): the closest in 2^62 ≤ x < 2^63 (2^-60.6 away), the closest of all below 2^63
    // (2^-67.2 away, at 2^60) and one below 2^30 (2^-66.3 away).
    0xe2595cecc17871d1p-1L, 0x92ebc57f85963e64p-3L, -0x9a09018f04f2c2d4p-34L,
    1e18L, -1e18L,
    0x1.fffffffffffffffep62L, -0x1.fffffffffffffffep62L,  // the last value below 2^63
    kTwoTo63, -kTwoTo63, 0x1.0000000000000002p63L, 0x1p64L, 1e30L, 1e300L, 1e4000L,
    LDBL_MAX, -LDBL_MAX,
};

TEST_F(TrigFlags, FiniteArgumentsRaiseNoFault) {
    for (const long double x : kFiniteArguments) {
        for (const TNamedFunction& f : kFunctions) {
            SCOPED_TRACE(::testing::Message() << f.name << "(" << x << ")");
            const TCall call = Call(f.function, x);
            EXPECT_EQ(call.faults, 0);
            EXPECT_TRUE(std::isfinite(call.result)) << call.result;
            const long double bound = f.function == detail::AtanExtended ? kHalfPi : 1.0L;
            EXPECT_LE(std::fabs(call.result), bound);
        }
    }
}

TEST_F(TrigFlags, FromTwoTo63OnCosineAndSineArePositiveZero) {
    const long double beyond[] = {kTwoTo63, -kTwoTo63, 0x1.0000000000000002p63L, 0x1p64L,
                                  -0x1p64L, 1e30L, -1e4000L, LDBL_MAX, -LDBL_MAX};
    for (const long double x : beyond) {
        SCOPED_TRACE(::testing::Message() << x);
        for (const TFunction function : {detail::CosExtended, detail::SinExtended, CosOfPair, SinOfPair}) {
            const TCall call = Call(function, x);
            EXPECT_EQ(call.result, 0.0L);
            EXPECT_FALSE(std::signbit(call.result));
            EXPECT_EQ(call.faults, 0);
        }
    }
    // Just below the limit the angle is reduced as any other: cos and sin are not 0, and
    // their squares add up to 1 (to the rounding).
    for (const long double x : {0x1.fffffffffffffffep62L, -0x1.fffffffffffffffep62L}) {
        SCOPED_TRACE(::testing::Message() << x);
        const long double c = detail::CosExtended(x);
        const long double s = detail::SinExtended(x);
        EXPECT_NE(c, 0.0L);
        EXPECT_NE(s, 0.0L);
        EXPECT_NEAR(static_cast<double>(c * c + s * s), 1.0, 1e-18);
    }
    // The arc tangent has no such limit.
    // π/2 lies 0.23 ulp below kHalfPi; atan 2^66 lies 2^-66 (0.125 ulp) lower still.
    EXPECT_EQ(detail::AtanExtended(0x1p66L), kHalfPi);
    EXPECT_EQ(detail::AtanExtended(-LDBL_MAX), -kHalfPi);
}

TEST_F(TrigFlags, SignedZerosAndDenormals) {
    const long double denormMin = std::numeric_limits<long double>::denorm_min();
    const long double small[] = {0.0L, -0.0L, denormMin, -denormMin, LDBL_MIN / 3, -LDBL_MIN / 3,
                                 LDBL_MIN, -LDBL_MIN, 0x1p-40L, -0x1p-40L};
    for (const long double x : small) {
        SCOPED_TRACE(::testing::Message() << x);
        // Below 2^-32 the exact sin x and atan x lie within a quarter ulp of x, cos x of 1.
        const long double s = detail::SinExtended(x);
        const long double a = detail::AtanExtended(x);
        EXPECT_EQ(s, x);
        EXPECT_EQ(std::signbit(s), std::signbit(x));
        EXPECT_EQ(a, x);
        EXPECT_EQ(std::signbit(a), std::signbit(x));
        EXPECT_EQ(detail::CosExtended(x), 1.0L);
    }
}

// Correct rounding is symmetric: cos is even, sin and atan are odd, bit for bit.
TEST_F(TrigFlags, Symmetry) {
    const long double arguments[] = {0x1p-20L, 0.1L, 0.75L, 1.0L, kHalfPi, 3.0L, 7.0L / 16,
                                     19.0L / 16, 1e5L, 0xe2595cecc17871d1p-1L, 1e300L};
    for (const long double x : arguments) {
        SCOPED_TRACE(::testing::Message() << x);
        EXPECT_EQ(detail::CosExtended(-x), detail::CosExtended(x));
        EXPECT_EQ(detail::SinExtended(-x), -detail::SinExtended(x));
        EXPECT_EQ(detail::AtanExtended(-x), -detail::AtanExtended(x));
    }
}

// The limit seen through the calculation: the angle in degrees becomes (π × angle) / 180 in
// extended precision. 0x1.ca5dc1a63c1f8p+68 is the smallest double whose angle reaches
// 2^63; the double before it is still reduced. The counts below it come from the same
// arbitrary-precision model as the oracle table.
struct TLimitCase {
    double helixAngle;
    double pressureAngle;
    enum { kCount, kInvalidOp, kZeroDivide } outcome;
    int k;
};

std::ostream& operator<<(std::ostream& out, const TLimitCase& c) {
    return out << "beta=" << c.helixAngle << " alpha=" << c.pressureAngle;
}

TEST(TrigThroughTheCalculation, TheLimitOfTwoTo63) {
    SetFloatingPointEnvironment();
    constexpr double kLast = 0x1.ca5dc1a63c1f7p+68;   // (π × angle) / 180 just below 2^63
    constexpr double kFirst = 0x1.ca5dc1a63c1f8p+68;  // at or beyond 2^63
    const TLimitCase cases[] = {
        {0, kLast, TLimitCase::kCount, 12},
        // cos α = sin α = 0: tan α is 0/0.
        {0, kFirst, TLimitCase::kInvalidOp, 0},
        {0, 1e21, TLimitCase::kInvalidOp, 0},
        {0, -1e300, TLimitCase::kInvalidOp, 0},
        {kLast, 20, TLimitCase::kCount, 32},
        // cos β = 0: tan α_t is tan α / 0.
        {kFirst, 20, TLimitCase::kZeroDivide, 0},
        {-1e300, 20, TLimitCase::kZeroDivide, 0},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c);
        const TSpanInput input{.ToothCount = 30, .Module = 1, .HelixAngle = c.helixAngle,
                               .ProfileShift = 0, .PressureAngle = c.pressureAngle};
        switch (c.outcome) {
            case TLimitCase::kCount:
                EXPECT_EQ(CalculateSpan(input).K, c.k);
                break;
            case TLimitCase::kInvalidOp:
                EXPECT_THROW(CalculateSpan(input), EInvalidOp);
                break;
            case TLimitCase::kZeroDivide:
                EXPECT_THROW(CalculateSpan(input), EZeroDivide);
                break;
        }
    }
}

}  // namespace
}  // namespace gearspan
