#include <charconv>
#include <cmath>
#include <cstdint>

#include "calc/checked_float.h"
#include "calc/number_text.h"
#include "calc/utf8.h"

namespace gearspan {

namespace {

// Rounds to the nearest integer, an exact half to the even neighbour, whatever the
// current rounding mode.
std::int64_t RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double excess = value - below;  // exact: below and value share their exponent range
    auto rounded = static_cast<std::int64_t>(below);
    if (excess > 0.5 || (excess == 0.5 && rounded % 2 != 0))
        ++rounded;
    return rounded;
}

}  // namespace

std::string FormatLength(double length, const TFormatSettings& settings) {
    // The whole part and the fraction are rounded apart, so the fraction's four decimals
    // keep their precision for lengths of any size up to the 32-bit limit. Past the
    // truncation no step can fault: every value is bounded by the whole part plus one.
    const std::int32_t whole = detail::TruncToInt32(length);
    const double fraction = length - std::trunc(length);  // exact, with the sign of the length
    // Each step is formed in extended precision and rounded to double, like every other
    // quantity of the calculation.
    const double tenThousandths = static_cast<double>(static_cast<long double>(fraction) * 10000.0L);
    const std::int64_t rounded = RoundHalfEven(tenThousandths);
    const double roundedFraction = static_cast<double>(static_cast<long double>(rounded) / 10000.0L);
    const double value = static_cast<double>(static_cast<long double>(whole) + roundedFraction);

    // A whole number of ten-thousandths below 2^31 has at most 14 significant digits:
    // the shortest form at 15 digits is fixed notation without trailing zeros.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, detail::EncodeUtf8(settings.DecimalSeparator));
    return text;
}

std::string FormatCount(std::int32_t count) {
    char buffer[16];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, count).ptr);
}

}  // namespace gearspan
