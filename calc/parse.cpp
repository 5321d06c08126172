#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "calc/checked_float.h"
#include "calc/failures.h"
#include "calc/number_text.h"
#include "calc/utf8.h"

namespace gearspan {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t SkipSpaces(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    return pos;
}

// "$", "x", "X", "0x" or "0X": the length of the prefix at pos, or 0.
std::size_t HexPrefixLength(std::string_view text, std::size_t pos) {
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        return 1;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        return 2;
    return 0;
}

// Exact powers of ten in extended precision: 5^27 still fits the 64-bit significand.
constexpr int kMaxExactPowerOfTen = 27;

long double ExactPowerOfTen(int exponent) {
    long double power = 1.0L;
    for (int i = 0; i < exponent; ++i)
        power *= 10.0L;
    return power;
}

// The exact product digits × 10^exponent rounded once to extended precision, ties to
// even; infinity when it lies beyond the extended range. Within ±27 the power of ten is
// exact and the FPU's single multiplication or division is that rounding; beyond, the C
// library's correctly rounded decimal conversion does it.
long double ScaleByPowerOfTen(long double digits, long long exponent) {
    if (digits == 0.0L || exponent == 0)
        return digits;
    if (exponent > 0 && exponent <= kMaxExactPowerOfTen)
        return detail::Pin(digits * ExactPowerOfTen(static_cast<int>(exponent)));
    if (exponent < 0 && -exponent <= kMaxExactPowerOfTen)
        return detail::Pin(digits / ExactPowerOfTen(static_cast<int>(-exponent)));

    // The accumulated digits are an integer held exactly by the long double; write them
    // out in full with the exponent, in the C locale, and read the product back.
    char mantissa[5000];
    std::snprintf(mantissa, sizeof mantissa, "%.0Lf", digits);
    std::string decimal = mantissa;
    decimal += 'e';
    decimal += std::to_string(exponent);
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtold_l(decimal.c_str(), nullptr, cLocale);
}

}  // namespace

std::int32_t ParseToothCount(std::string_view text) {
    const auto reject = [&] { return EConvertError::InvalidInteger(text); };
    std::size_t pos = SkipSpaces(text, 0);

    if (const std::size_t prefix = HexPrefixLength(text, pos)) {
        pos += prefix;
        const std::size_t first = pos;
        std::uint32_t value = 0;
        for (; pos < text.size(); ++pos) {
            const int digit = HexDigitValue(text[pos]);
            if (digit < 0 || pos - first == kMaxHexDigits)
                throw reject();
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        if (pos == first)
            throw reject();
        // 80000000 … FFFFFFFF are the negative numbers with that bit pattern.
        return static_cast<std::int32_t>(value);
    }

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const std::size_t first = pos;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDigit(text[pos]))
            throw reject();
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > std::int64_t{INT32_MAX} + 1)
            throw reject();
    }
    if (pos == first)
        throw reject();
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        throw reject();
    return static_cast<std::int32_t>(value);
}

double ParseReal(std::string_view text, const TFormatSettings& settings) {
    const auto reject = [&] { return EConvertError::InvalidFloat(text); };
    const std::string separator(detail::EncodeUtf8(settings.DecimalSeparator).View());
    std::size_t pos = SkipSpaces(text, 0);

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';

    // The digits, integer and fraction alike, accumulate into one extended integer,
    // one digit at a time; each fraction digit lowers the decimal exponent by one.
    long double digits = 0.0L;
    long long exponent = 0;
    bool mantissaSeen = false;
    const auto readDigits = [&](bool fraction) {
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
            digits = detail::Pin(digits * 10.0L);
            digits = detail::Pin(digits + static_cast<long double>(text[pos] - '0'));
            exponent -= fraction ? 1 : 0;
            mantissaSeen = true;
        }
    };
    readDigits(false);
    if (text.substr(pos).starts_with(separator)) {
        pos += separator.size();
        mantissaSeen = true;
        readDigits(true);
    }
    if (!mantissaSeen)
        throw reject();

    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool exponentNegative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            exponentNegative = text[pos++] == '-';
        int written = 0;
        while (pos < text.size() && IsDigit(text[pos]) && written < kExponentDigitLimit)
            written = written * 10 + (text[pos++] - '0');
        exponent += exponentNegative ? -written : written;
    }

    if (SkipSpaces(text, pos) != text.size())
        throw reject();

    const long double scaled = std::isinf(digits) ? digits : ScaleByPowerOfTen(digits, exponent);
    if (std::isinf(scaled))
        throw reject();
    // Inside the extended range but beyond the double range: the rounding overflows.
    const double value = static_cast<double>(negative ? -scaled : scaled);
    if (std::isinf(value))
        throw EOverflow();
    return value;
}

}  // namespace gearspan
