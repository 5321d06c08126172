#include "calc/span.h"

#include "calc/checked_float.h"

namespace gearspan {

using detail::TExt;

namespace {

// A named quantity: formed in extended precision, kept as a double.
double Quantity(TExt value) { return value.ToDouble(); }

// Degrees to radians with the extended π, as one extended expression.
TExt Radians(double degrees) { return TExt(kPi) * degrees / 180.0L; }

}  // namespace

TSpanResult CalculateSpan(const TSpanInput& input) {
    detail::ClearFaults();
    const TExt z = static_cast<long double>(input.ToothCount);
    const double x = input.ProfileShift;

    const double cosAlpha = Quantity(detail::Cos(Radians(input.PressureAngle)));
    const double sinAlpha = Quantity(detail::Sin(Radians(input.PressureAngle)));
    const double tanAlpha = Quantity(TExt(sinAlpha) / cosAlpha);
    const double cosBeta = Quantity(detail::Cos(Radians(input.HelixAngle)));
    // Transverse pressure angle α_t of the helical gear, and its involute.
    const double tanAlphaT = Quantity(TExt(tanAlpha) / cosBeta);
    const double alphaT = Quantity(detail::Atan(tanAlphaT));
    const double invAlphaT = Quantity(TExt(tanAlphaT) - alphaT);
    const double cosAlphaT = Quantity(detail::Cos(alphaT));
    // Base helix angle β_b.
    const double cosBetaB = Quantity(TExt(cosBeta) * cosAlpha / cosAlphaT);
    // Pressure angle α_x on the circle through the span contact points of the shifted gear.
    const double cosAlphaX = Quantity(z * cosAlphaT / (TExt(2.0L) * x * cosBeta + z));
    const double sinAlphaX = Quantity(detail::Sqrt(TExt(1.0L) - TExt(cosAlphaX) * cosAlphaX));
    const double tanAlphaX = Quantity(TExt(sinAlphaX) / cosAlphaX);
    // A is the ideal span count plus a half: k is A rounded, halves up.
    const double a = Quantity(
        (z * tanAlphaX / (TExt(cosBetaB) * cosBetaB) - z * invAlphaT - TExt(2.0L) * x * tanAlpha) /
            kPi +
        0.5L);

    const std::int32_t truncated = detail::TruncToInt32(a);
    // A − 0.5 is exact in extended precision, so the comparison is exact.
    const std::int64_t k =
        static_cast<long double>(a) - 0.5L >= truncated ? std::int64_t{truncated} + 1 : truncated;
    // The window shows k − 1 and k + 1 as counts too: all three must be 32-bit.
    if (k - 1 < INT32_MIN || k + 1 > INT32_MAX)
        throw EOverflow();

    return TSpanResult{.K = static_cast<std::int32_t>(k),
                       .ToothCount = input.ToothCount,
                       .Module = input.Module,
                       .ProfileShift = x,
                       .CosAlpha = cosAlpha,
                       .SinAlpha = sinAlpha,
                       .InvAlphaT = invAlphaT};
}

double SpanLength(const TSpanResult& span, std::int32_t n) {
    detail::ClearFaults();
    const double p = Quantity(TExt(span.Module) * span.CosAlpha);
    const double q = Quantity(TExt(static_cast<long double>(span.ToothCount)) * span.InvAlphaT);
    const double r = static_cast<double>(n) - 0.5;  // exact for every 32-bit n
    const double s = Quantity(TExt(r) * kPi);
    return Quantity(TExt(p) * (TExt(q) + s) + TExt(2.0L) * span.Module * span.ProfileShift * span.SinAlpha);
}

}  // namespace gearspan
