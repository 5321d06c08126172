// The span arithmetic: worked gears, the exact halves, negative lengths and every fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cfloat>
#include <limits>

#include "calc/failures.h"
#include "calc/checked_float.h"
#include "calc/span.h"

namespace gearspan {
namespace {

struct TGearRow {
    TSpanInput input;  // z, m, β, x, α
    int k;
    double lengthK, lengthKMinus1, lengthKPlus1;
};

std::ostream& operator<<(std::ostream& out, const TGearRow& row) {
    const TSpanInput& in = row.input;
    return out << "z=" << in.ToothCount << " m=" << in.Module << " beta=" << in.HelixAngle
               << " x=" << in.ProfileShift << " alpha=" << in.PressureAngle;
}

// Reference lengths to eight decimals (the last digit truncated), from an
// independent high-precision evaluation of the same formulas.
const TGearRow kGears[] = {
    {{30, 1, 0, 0, 20}, 4, 10.75262620, 7.80049477, 13.70475764},
    {{30, 3, 0, 0, 20}, 4, 32.25787862, 23.40148431, 41.11427292},
    {{25, 2, 15, 0.3, 20}, 4, 21.84840066, 15.94413780, 27.75266353},
    {{40, 2.5, 12, -0.2, 20}, 5, 34.36116455, 26.98083597, 41.74149314},
    {{50, 4, 0, 0, 14.5}, 5, 55.82110456, 43.65500250, 67.98720662},
    // Spur gears at α = 20° whose exact A lies on a half: evaluated in this order A
    // comes out just below it, so k = z / 9 and not z / 9 + 1.
    {{9, 1, 0, 0, 20}, 1, 1.60211557, -1.35001586, 4.55424700},
    {{18, 1, 0, 0, 20}, 2, 4.68029686, 1.72816542, 7.63242829},
    {{27, 1, 0, 0, 20}, 3, 7.75847815, 4.80634671, 10.71060958},
    {{36, 2, 0, 0, 20}, 4, 21.67331889, 15.76905601, 27.57758175},
    // A = −2.8333…: below zero the count is truncated toward zero, not rounded.
    {{-30, 1, 0, 0, 20}, -2, -7.80049477, -10.75262620, -4.84836334},
};

class SpanWorkedGear : public testing::TestWithParam<TGearRow> {};

TEST_P(SpanWorkedGear, GivesCountAndThreeLengths) {
    const TGearRow& row = GetParam();
    const TSpanResult span = CalculateSpan(row.input);
    EXPECT_EQ(span.K, row.k);
    EXPECT_NEAR(SpanLength(span, row.k), row.lengthK, 1e-8);
    EXPECT_NEAR(SpanLength(span, row.k - 1), row.lengthKMinus1, 1e-8);
    EXPECT_NEAR(SpanLength(span, row.k + 1), row.lengthKPlus1, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Gears, SpanWorkedGear, testing::ValuesIn(kGears));

TEST(Span, EveryMultipleOfNineStaysBelowTheHalf) {
    for (int z = 9; z <= 900; z += 9) {
        SCOPED_TRACE(z);
        EXPECT_EQ(CalculateSpan({z, 1, 0, 0, 20}).K, z / 9);
    }
}

TEST(Span, ResultCarriesWhatTheLengthsNeed) {
    const TSpanResult span = CalculateSpan({25, 2, 15, 0.3, 20});
    EXPECT_EQ(span.ToothCount, 25);
    EXPECT_EQ(span.Module, 2);
    EXPECT_EQ(span.ProfileShift, 0.3);
    EXPECT_NEAR(span.CosAlpha, std::cos(20 * M_PI / 180), 1e-15);
    EXPECT_NEAR(span.SinAlpha, std::sin(20 * M_PI / 180), 1e-15);
}

struct TFaultRow {
    const char* what;
    TSpanInput input;
    enum { kNone, kInvalid, kZeroDivide, kOverflow } fault;
};

const TFaultRow kFaults[] = {
    {"z = 0, x = 0: cos α_x is 0/0", {0, 1, 0, 0, 20}, TFaultRow::kInvalid},
    {"z = 0, x = 0.5: tan α_x divides by zero", {0, 1, 0, 0.5, 20}, TFaultRow::kZeroDivide},
    {"z + 2x·cos β = 0", {10, 1, 0, -5, 20}, TFaultRow::kZeroDivide},
    {"cos α_x > 1: root of a negative", {10, 1, 0, -0.35, 20}, TFaultRow::kInvalid},
    {"α of 2^63 radians: cos = sin = 0, tan α = 0/0", {30, 1, 0, 0, 6e20}, TFaultRow::kInvalid},
    {"α = 90°: A is far beyond 2^63", {30, 1, 0, 0, 90}, TFaultRow::kInvalid},
    {"β = 89°: A ≈ 2.5·10^9 has no 32-bit count", {50000000, 1, 89, 0, 20}, TFaultRow::kOverflow},
    {"β = 89°: A ≈ 2.1·10^9 still has one", {42000000, 1, 89, 0, 20}, TFaultRow::kNone},
    {"x = 1e308, z = 1: tan α_x beyond the double range", {1, 1, 0, 1e308, 20}, TFaultRow::kOverflow},
    {"x = 1e308, z = 30: A beyond 2^63", {30, 1, 0, 1e308, 20}, TFaultRow::kInvalid},
};

TEST(Span, EachFaultIsItsOwnFailure) {
    for (const TFaultRow& row : kFaults) {
        SCOPED_TRACE(row.what);
        try {
            CalculateSpan(row.input);
            EXPECT_EQ(row.fault, TFaultRow::kNone) << "no failure";
        } catch (const EInvalidOp& e) {
            EXPECT_EQ(row.fault, TFaultRow::kInvalid);
            EXPECT_STREQ(e.what(), "无效的浮点值指针操作");
        } catch (const EZeroDivide& e) {
            EXPECT_EQ(row.fault, TFaultRow::kZeroDivide);
            EXPECT_STREQ(e.what(), "浮点指针被 0 除");
        } catch (const EOverflow& e) {
            EXPECT_EQ(row.fault, TFaultRow::kOverflow);
            EXPECT_STREQ(e.what(), "浮点指针溢出");
        }
    }
}

TEST(Span, FaultsDoNotLeakIntoTheNextCalculation) {
    EXPECT_THROW(CalculateSpan({0, 1, 0, 0, 20}), EInvalidOp);
    EXPECT_EQ(CalculateSpan({30, 1, 0, 0, 20}).K, 4);
    // A fault left pending by other code is not blamed on the calculation.
    volatile double zero = 0;
    volatile double nan = zero / zero;
    (void)nan;
    EXPECT_EQ(CalculateSpan({30, 1, 0, 0, 20}).K, 4);
}

TEST(Span, LengthOverflowFails) {
    TSpanResult span = CalculateSpan({30, 1, 0, 0, 20});
    span.Module = std::numeric_limits<double>::max();
    EXPECT_THROW(SpanLength(span, 4), EOverflow);
}

TEST(Span, UnderflowIsQuiet) {
    // A module this small gives denormal lengths; that is no failure.
    const TSpanResult span = CalculateSpan({30, 1e-310, 0, 0, 20});
    EXPECT_EQ(span.K, 4);
    EXPECT_GT(SpanLength(span, 4), 0.0);
}

TEST(Span, AnyCountHasALength) {
    // Any n is allowed for a length, even at the ends of the 32-bit range.
    const TSpanResult span = CalculateSpan({30, 1, 0, 0, 20});
    EXPECT_TRUE(std::isfinite(SpanLength(span, INT32_MIN)));
    EXPECT_TRUE(std::isfinite(SpanLength(span, INT32_MAX)));
}

}  // namespace
}  // namespace gearspan

namespace gearspan::detail {
namespace {

// Two faults in one calculation: an overflow, then an invalid operation on its infinity.
// The flags alone would say "invalid"; the failure must be the one that came first.
template <class TExt>
void OverflowThenInvalid() {
    const TExt huge = LDBL_MAX;
    const TExt infinite = huge * 2.0L;
    (void)(infinite - infinite).ToDouble();
}

TEST(CheckedArithmetic, FirstFaultingOperationDecides) {
    EXPECT_THROW(RunGuarded([] { OverflowThenInvalid<TExtFast>(); },
                            [] { OverflowThenInvalid<TExtChecked>(); }),
                 EOverflow);
    // Nothing is left pending for the next calculation.
    EXPECT_EQ(PendingFaults(), 0);
}

}  // namespace
}  // namespace gearspan::detail
