// The worked examples of calc/src/extended_trig.h, bit for bit, and the special arguments:
// signed zeros, subnormals, the 2^63 limit, infinities and NaNs with their flags. The
// expected significands come from mpmath at 800 bits, rounded to nearest (64 bits).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "extended_trig.h"

namespace {

using gearspan::detail::AtanExtended;
using gearspan::detail::CosExtended;
using gearspan::detail::CosSinExtended;
using gearspan::detail::SinExtended;

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The 80 bits of a value (sign, exponent, significand), so −0 and +0 differ.
std::string Bits(long double value) {
    unsigned char bytes[10];
    std::memcpy(bytes, &value, sizeof bytes);
    char text[32];
    std::snprintf(text, sizeof text, "%02x%02x:%02x%02x%02x%02x%02x%02x%02x%02x", bytes[9], bytes[8],
                  bytes[7], bytes[6], bytes[5], bytes[4], bytes[3], bytes[2], bytes[1], bytes[0]);
    return text;
}

enum class TFunction { Cos, Sin, Atan };

long double Apply(TFunction function, long double x) {
    switch (function) {
    case TFunction::Cos:
        return CosExtended(x);
    case TFunction::Sin:
        return SinExtended(x);
    case TFunction::Atan:
        return AtanExtended(x);
    }
    return 0;
}

struct TExample {
    const char* name;
    TFunction function;
    long double argument;
    long double expected;
};

constexpr long double kTwoTo63 = 0x8000000000000000P+0L;
constexpr long double kHalfPi = 0xC90FDAA22168C235P-63L;  // π/2 rounded
constexpr long double kDenormMin = std::numeric_limits<long double>::denorm_min();

const TExample kExamples[] = {
    // (π × 20) / 180 as the calculation forms it for α = 20°
    {"cos of 20 degrees", TFunction::Cos, 0xB2B8C2573A243ADAP-65L, 0xF08FB2129168DCD7P-64L},
    {"sin of 20 degrees", TFunction::Sin, 0xB2B8C2573A243ADAP-65L, 0xAF1D43A4505FAAE7P-65L},
    // π rounded to 64 bits lies 5.0e-20 above π
    {"sin of pi", TFunction::Sin, 0xC90FDAA22168C235P-62L, -0xECE675D1FC8F8CBBP-128L},
    {"cos of pi/2", TFunction::Cos, 0xC90FDAA22168C235P-63L, -0xECE675D1FC8F8CBBP-129L},
    {"cos of the largest value below 2^63", TFunction::Cos, 0xFFFFFFFFFFFFFFFFP-1L, 0xFAC035EC484929C2P-65L},
    {"sin of the largest value below 2^63", TFunction::Sin, 0xFFFFFFFFFFFFFFFFP-1L, 0xDF327E112ABEEF8FP-64L},
    // the argument below 2^63 that lies nearest to a multiple of π/2 (2^-68.9 of π/2 from
    // 351706309551275·π/2): its cosine needs the 192-bit level
    {"cos nearest a multiple of pi/2", TFunction::Cos, 0xFB3AB09A4BA1D149P-15L, -0xDDE293C6704A0EC2P-132L},
    {"sin nearest a multiple of pi/2", TFunction::Sin, 0xFB3AB09A4BA1D149P-15L, -1.0L},
    // 1e15 degrees in radians
    {"cos of 1e15 degrees", TFunction::Cos, 0xFDFA94D02074BB79P-20L, 0xB1D0F1FAFDD8B547P-66L},
    {"sin of 1e15 degrees", TFunction::Sin, 0xFDFA94D02074BB79P-20L, -0xFC1C5B110486272DP-64L},
    {"sin is odd", TFunction::Sin, -0xFDFA94D02074BB79P-20L, 0xFC1C5B110486272DP-64L},
    {"cos is even", TFunction::Cos, -0xFDFA94D02074BB79P-20L, 0xB1D0F1FAFDD8B547P-66L},
    {"atan of 1", TFunction::Atan, 1.0L, 0xC90FDAA22168C235P-64L},
    {"atan of -1", TFunction::Atan, -1.0L, -0xC90FDAA22168C235P-64L},
    {"atan of 0.3", TFunction::Atan, 0x999999999999999AP-65L, 0x9539D330F5782F19P-65L},
    // tan α_t of a spur gear at 20°: its arc tangent is the angle again
    {"atan of tan 20 degrees", TFunction::Atan, 0xBA5A4E79C816A2DBP-65L, 0xB2B8C2573A243ADAP-65L},
    {"atan of 1e30", TFunction::Atan, 1e30L, kHalfPi},
    {"atan of the largest value", TFunction::Atan, std::numeric_limits<long double>::max(), kHalfPi},
    // just above the 2^-32 shortcut: the first term of the series shows
    {"atan of -2^-31", TFunction::Atan, -0x1P-31L, -0xFFFFFFFFFFFFFFFFP-95L},
    {"sin of 2^-31", TFunction::Sin, 0x1P-31L, 0xFFFFFFFFFFFFFFFFP-95L},
    {"cos of 2^-31", TFunction::Cos, 0x1P-31L, 0xFFFFFFFFFFFFFFFEP-64L},  // 1 − 2^-63 + 2^-124/24
    // below it the value itself (or 1)
    {"sin of 1e-10", TFunction::Sin, 1e-10L, 1e-10L},
    {"cos of 1e-10", TFunction::Cos, 1e-10L, 1.0L},
    {"sin of -0", TFunction::Sin, -0.0L, -0.0L},
    {"atan of -0", TFunction::Atan, -0.0L, -0.0L},
    {"cos of -0", TFunction::Cos, -0.0L, 1.0L},
    {"sin of a subnormal", TFunction::Sin, -3 * kDenormMin, -3 * kDenormMin},
    {"atan of a subnormal", TFunction::Atan, kDenormMin, kDenormMin},
    // at 2^63 and beyond cos and sin are +0
    {"cos of 2^63", TFunction::Cos, kTwoTo63, 0.0L},
    {"sin of -2^63", TFunction::Sin, -kTwoTo63, 0.0L},
    {"cos of the largest value", TFunction::Cos, std::numeric_limits<long double>::max(), 0.0L},
    // atan(±∞) is ±π/2 rounded, without a fault
    {"atan of infinity", TFunction::Atan, std::numeric_limits<long double>::infinity(), kHalfPi},
    {"atan of -infinity", TFunction::Atan, -std::numeric_limits<long double>::infinity(), -kHalfPi},
};

TEST(ExtendedTrig, WorkedExamplesBitForBitWithoutFaults) {
    for (const TExample& example : kExamples) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double result = Apply(example.function, example.argument);
        EXPECT_EQ(std::fetestexcept(kFaults), 0) << example.name;
        EXPECT_EQ(Bits(result), Bits(example.expected)) << example.name;
    }
}

TEST(ExtendedTrig, CosSinGivesWhatCosAndSinGive) {
    for (const TExample& example : kExamples) {
        if (example.function == TFunction::Atan)
            continue;
        long double cosine = 0, sine = 0;
        CosSinExtended(example.argument, cosine, sine);
        EXPECT_EQ(Bits(cosine), Bits(CosExtended(example.argument))) << example.name;
        EXPECT_EQ(Bits(sine), Bits(SinExtended(example.argument))) << example.name;
    }
}

TEST(ExtendedTrig, InfinityAndNanAreInvalid) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct TCase {
        const char* name;
        TFunction function;
        long double argument;
    } const cases[] = {{"cos inf", TFunction::Cos, inf},   {"cos -inf", TFunction::Cos, -inf},
                       {"sin inf", TFunction::Sin, inf},   {"sin -inf", TFunction::Sin, -inf},
                       {"cos nan", TFunction::Cos, nan},   {"sin nan", TFunction::Sin, -nan},
                       {"atan nan", TFunction::Atan, nan}};
    for (const TCase& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double result = Apply(c.function, c.argument);
        EXPECT_TRUE(std::isnan(result)) << c.name;
        EXPECT_EQ(std::fetestexcept(kFaults), FE_INVALID) << c.name;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    long double cosine = 0, sine = 0;
    CosSinExtended(inf, cosine, sine);
    EXPECT_TRUE(std::isnan(cosine) && std::isnan(sine));
    EXPECT_EQ(std::fetestexcept(kFaults), FE_INVALID);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
