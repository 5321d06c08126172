// Stand-in for the library's own extended cosine, sine and arc tangent while they are
// being written: the C library's functions under the same names, so that the trig tests
// can be built and run. Used only when calc/extended_trig.h does not exist.
#pragma once

#include <cmath>

namespace gearspan::detail {

inline long double CosExtended(long double x) {
    return std::isfinite(x) && std::fabs(x) >= 0x1p63L ? 0.0L : std::cos(x);
}
inline long double SinExtended(long double x) {
    return std::isfinite(x) && std::fabs(x) >= 0x1p63L ? 0.0L : std::sin(x);
}
inline long double AtanExtended(long double x) { return std::atan(x); }

}  // namespace gearspan::detail
