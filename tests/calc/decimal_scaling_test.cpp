// The exact decimal scaling: hard roundings, the ends of the extended range, the
// denormals, and agreement with the FPU wherever the power of ten is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "decimal_scaling.h"

namespace gearspan::detail {
namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// The 10 bytes that hold an extended value (the rest is padding): a zero's sign counts.
::testing::AssertionResult SameBits(long double got, long double expected) {
    if (std::memcmp(&got, &expected, 10) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << got << " instead of " << expected;
}

struct TScalingRow {
    long double digits;
    long long exponent;
    long double product;  // digits × 10^exponent, rounded once (computed with exact rationals)
};

// Products that lie within 2^-65 or less of a step of the midpoint between two extended
// values (found with continued fractions of 5^e / 2^j), so that a rounding that keeps
// anything short of the exact remainder goes the wrong way; denormal ones among them.
TEST(ScaleByPowerOfTenExactly, RoundsNearMidpointsCorrectly) {
    const TScalingRow rows[] = {
        {0xB410AB64735A469DP0L, 41, 0xCEB461A5CEB157BEP136L},  // above the midpoint by 2^-68 of a step
        {0x860226786BF5C509P0L, 44, 0x963A86496B5F39B5P146L},  // above the midpoint by 2^-68 of a step
        {0x7C6AA3082051FB2FP0L, 43, 0xDF29472FDFC52A5EP142L},  // below the midpoint by 2^-68 of a step
        {0xF8D5461040A3F65EP0L, 43, 0xDF29472FDFC52A5EP143L},  // below the midpoint by 2^-68 of a step
        {0x9C44ED4F7638D305P0L, 32, 0xC09DE12B2B8B4620P106L},  // above the midpoint by 2^-67 of a step
        {0x7D03F10C5E93DC04P0L, 33, 0xC09DE12B2B8B4620P109L},  // above the midpoint by 2^-67 of a step
        {0xFA07E218BD27B808P0L, 33, 0xC09DE12B2B8B4620P110L},  // above the midpoint by 2^-67 of a step
        {0x9758F07614256010P0L, -51, 0xE280CFAD818FFC45P-170L},  // below the midpoint by 2^-69 of a step
        {0x4BAC783B0A12B008P0L, -51, 0xE280CFAD818FFC45P-171L},  // below the midpoint by 2^-69 of a step
        {0x25D63C1D85095804P0L, -51, 0xE280CFAD818FFC45P-172L},  // below the midpoint by 2^-69 of a step
        {0xEA02F4C451A2ACEDP0L, -46, 0x8598D3721E50923CP-152L},  // above the midpoint by 2^-68 of a step
        {0x804EB3858930EE2AP0L, -300, 0xABDA67657C962847P-997L},  // above the midpoint by 2^-67 of a step
        {0x402759C2C4987715P0L, -300, 0xABDA67657C962847P-998L},  // above the midpoint by 2^-67 of a step
        {0xC307AE36226E0D34P0L, -57, 0x99072428EBE2516AP-189L},  // below the midpoint by 2^-67 of a step
        {0x6183D71B1137069AP0L, -57, 0x99072428EBE2516AP-190L},  // below the midpoint by 2^-67 of a step
        {0x9C63CD4E7FAA5608P0L, -4950, 0xD683CA1794E79CEDP-16444L},  // below the midpoint by 2^-65 of a step
        {0x4E31E6A73FD52B04P0L, -4950, 0xD683CA1794E79CEDP-16445L},  // below the midpoint by 2^-65 of a step
        {0x8DB03FCEB71B11BBP0L, -4950, 0xC25972BFF6637240P-16444L},  // above the midpoint by 2^-65 of a step
        {0x5A10472291AA0A05P0L, -4955, 0xA1EC3900A066P-16445L},  // above the midpoint by 2^-68 of a step
        {0xDF80173493512ABP0L, -4960, 0x1075707DP-16445L},  // below the midpoint by 2^-67 of a step
        {0xFCEFC04E46601E15P0L, -4970, 0x1P-16445L},  // above the midpoint by 2^-66 of a step
        {0xFCEFC04E46601E14P0L, -4970, 0x0P-16445L},  // below the midpoint by 2^-66 of a step
    };
    for (const TScalingRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << row.digits << " e" << row.exponent);
        EXPECT_TRUE(SameBits(ScaleByPowerOfTenExactly(row.digits, row.exponent), row.product));
    }
}

// The ends: gradual underflow to the denormals and to 0, the largest extended value and
// infinity beyond it, the largest digits, exponents far beyond either end.
TEST(ScaleByPowerOfTenExactly, EndsOfTheExtendedRange) {
    const TScalingRow rows[] = {
        {0xFCEFC04E46601E14P0L, -4970, 0x0P-16445L},  // half the smallest denormal, from below
        {0xFCEFC04E46601E15P0L, -4970, 0x1P-16445L},  // half the smallest denormal, from above
        {0x4BE1867DE1E9A29FP0L, -4969, 0x1P-16445L},  // 1.5 smallest denormals, from below
        {0x4BE1867DE1E9A2A0P0L, -4969, 0x2P-16445L},  // 1.5 smallest denormals, from above
        {0x2EA896FED76BAF42P0L, -4950, 0x7FFFFFFFFFFFFFFFP-16445L},  // the largest denormal
        {0x2EA896FED76BAF43P0L, -4950, 0x8000000000000002P-16445L},  // past the smallest normal
        {0xA51BC0EA649EF9D2P0L, 4913, 0xFFFFFFFFFFFFFFFFP16320L},  // just below LDBL_MAX + ½ ulp
        {0xA51BC0EA649EF9D3P0L, 4913, kInfinity},                  // just above it
        {0xFFFFFFFFFFFFFFFFP16320L, -1, 0xCCCCCCCCCCCCCCCCP16317L},  // LDBL_MAX itself
        {0xFFFFFFFFFFFFFFFFP16320L, -28, 0xFD87B5F28300CA0DP16227L},
        {0xFFFFFFFFFFFFFFFFP16320L, -4932, 0x98491F23CA4D5FC0P-63L},
        {0xFFFFFFFFFFFFFFFFP16320L, 1, kInfinity},
        {0xFFFFFFFFFFFFFFFFP16320L, -9884, 0x0P-16445L},
        {3, 27, 0x9B18AB5DF7180B6CP28L},  // 3 · 5^27 has 65 bits and ends in 1: a tie, to even
        {1, -28, 0xFD87B5F28300CA0EP-157L},
        {1, 4932, 0xD72CB2A95C7EF6CDP16320L},
        {1, 4933, kInfinity},
        {1, -4951, 0x0P-16445L},
        {7, -9885, 0x0P-16445L},
        {7, 1000000, kInfinity},
        {7, -1000000, 0x0P-16445L},
    };
    for (const TScalingRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << row.digits << " e" << row.exponent);
        EXPECT_TRUE(SameBits(ScaleByPowerOfTenExactly(row.digits, row.exponent), row.product));
    }
}

TEST(ScaleByPowerOfTenExactly, ZeroAndExponentZeroAreUnchanged) {
    EXPECT_TRUE(SameBits(ScaleByPowerOfTenExactly(0.0L, 300), 0.0L));
    EXPECT_TRUE(SameBits(ScaleByPowerOfTenExactly(-0.0L, -300), -0.0L));
    EXPECT_TRUE(SameBits(ScaleByPowerOfTenExactly(12345.0L, 0), 12345.0L));
    EXPECT_TRUE(SameBits(ScaleByPowerOfTenExactly(-3.0L, 27), -(3.0L * 1e27L)));
}

// Up to 10^27 the power of ten is exact, so the FPU's one multiplication or division is
// the correctly rounded product: the integer scaling must give the same bits, ties
// included (digits with few bits times 5^e land on exact midpoints often).
TEST(ScaleByPowerOfTenExactly, AgreesWithTheFpuWherePowersAreExact) {
    long double power = 1.0L;
    long double powers[28];
    for (int e = 0; e <= 27; ++e, power *= 10.0L)
        powers[e] = power;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int e = 1; e <= 27; ++e) {
        for (int i = 0; i < 2000; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            // Short odd digits make ties; full ones and huge ones the ordinary cases.
            std::uint64_t bits = state >> (i % 3 == 0 ? 64 - 1 - i % 12 : i % 3 == 1 ? 0 : 8);
            if (bits == 0)
                bits = 1;
            long double digits = static_cast<long double>(bits);
            if (i % 7 == 0)
                digits *= 0x1p4000L;
            SCOPED_TRACE(::testing::Message() << std::hexfloat << digits << " e±" << e);
            ASSERT_TRUE(SameBits(ScaleByPowerOfTenExactly(digits, e), digits * powers[e]));
            ASSERT_TRUE(SameBits(ScaleByPowerOfTenExactly(digits, -e), digits / powers[e]));
        }
    }
}

}  // namespace
}  // namespace gearspan::detail
