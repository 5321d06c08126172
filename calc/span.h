// Span measurement (base tangent length) of an involute cylindrical gear, spur or
// helical, with or without profile shift.
//
//   k    = z/π · (tan α_x / cos² β_b − 2·x·tan α / z − inv α_t) + 0.5, rounded
//   W(n) = m·cos α·(π·(n − 0.5) + z·inv α_t) + 2·x·m·sin α
//
// Every named quantity is formed in x87 extended precision (64-bit significand, round to
// nearest, ties to even) and rounded to double when it is formed; the next quantity starts
// from that double. For the length the named quantities are P = m·cos α, Q = z·inv α_t,
// R = n − 0.5 (exact) and S = R·π, each a double, and W = P·(Q + S) + 2·m·x·sin α,
// formed in extended precision and rounded once at the end. The order of evaluation is fixed because it decides k whenever the
// exact value of A lies on a half: for a spur gear without profile shift at α = 20° the
// exact A is z/9 + 0.5, and evaluated this way it comes out just below the half, so z = 9
// gives k = 1 and z = 18 gives k = 2.
//
// Worked examples (z, m, α, β, x → k; W(k), W(k − 1), W(k + 1)):
//   30, 1,   20,   0,  0    → 4; 10.75262620…, 7.80049477…, 13.70475764…
//   25, 2,   20,  15,  0.3  → 4; 21.84840066…, 15.94413780…, 27.75266353…
//   40, 2.5, 20,  12, −0.2  → 5; 34.36116455…, 26.98083597…, 41.74149314…
//   50, 4,   14.5, 0,  0    → 5; 55.82110456…, 43.65500250…, 67.98720662…
//   9,  1,   20,   0,  0    → 1; W(0) = −1.35001586… (negative, and not a failure)
//
// Failures: the three floating-point conditions fail at the operation that causes them
// (hardware traps stay off; the exception flags are tested after every operation):
//   EInvalidOp  — 0/0, √ of a negative, |A| ≥ 2^63 (z = 0 with x = 0; z = 10, α = 20,
//                 β = 0, x = −0.35)
//   EZeroDivide — a non-zero value divided by zero (z = 0 with x = 0.5; z + 2·x·cos β = 0)
//   EOverflow   — a result beyond the double range, 2^31 ≤ |A| < 2^63, or k ± 1 outside
//                 the 32-bit range
// Underflow and inexact results are quiet. Both functions are pure.
#pragma once

#include <cstdint>

namespace gearspan {

// The five gear parameters, in the order the request reads them.
struct TSpanInput {
    std::int32_t ToothCount = 0;  // z
    double Module = 0;            // m, the normal module; W comes out in its unit
    double HelixAngle = 0;        // β in degrees; 0 for a spur gear
    double ProfileShift = 0;      // x, the normal profile shift coefficient
    double PressureAngle = 0;     // α, the normal pressure angle in degrees
};

// The recommended count k and everything SpanLength needs to form W(n) for any n.
struct TSpanResult {
    std::int32_t K = 0;
    std::int32_t ToothCount = 0;
    double Module = 0;
    double ProfileShift = 0;
    double CosAlpha = 0;
    double SinAlpha = 0;
    double InvAlphaT = 0;
};

// π as the 64-bit-significand value 3.14159265358979323851…
inline constexpr long double kPi = 3.14159265358979323846264338327950288L;

TSpanResult CalculateSpan(const TSpanInput& input);

// W(n), unrounded; any n is allowed.
double SpanLength(const TSpanResult& span, std::int32_t n);

}  // namespace gearspan
