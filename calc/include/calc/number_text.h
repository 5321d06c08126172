// The number texts of the window: which texts read as a tooth count or a real, with
// which failure a bad text is rejected, and how a length and a count are printed. The
// decimal separator is passed in with every call; nothing here reads the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gearspan {

// Regional number format, passed in by the caller with every request. No thousands
// separator is read or written.
struct TFormatSettings {
    char32_t DecimalSeparator = U'.';  // any Unicode character; written out as UTF-8
};

// Tooth count. Accepts, and nothing else:
//   any number of leading spaces (U+0020 only), then either
//   - an optional "+" or "-" and one or more decimal digits, value in
//     −2147483648 … 2147483647 (leading zeros allowed), or
//   - one of the prefixes "$", "x", "X", "0x", "0X" and 1 … kMaxHexDigits hexadecimal
//     digits, no sign; 80000000 … FFFFFFFF stand for the negative numbers with that
//     32-bit pattern (FFFFFFFF is −1),
//   then the end of the text at once.
// Anything else fails with EConvertError "'<text>' 不是一个有效的整形值".
// Examples: "  30" → 30; "$1E", "x1E", "0x1e" → 30; "30 ", "30.0", "", "-", "-$1" fail.
// The hexadecimal prefixes and the refused trailing space are deliberate (docs/behaviour.md).
inline constexpr int kMaxHexDigits = 8;
std::int32_t ParseToothCount(std::string_view text);

// A real field. Accepts, and nothing else:
//   leading spaces; an optional "+" or "-"; digits, optionally the decimal separator and
//   more digits (digits and separator together not empty: a lone separator reads 0);
//   optionally "E" or "e", an optional sign and digits (none reads as exponent 0;
//   exponent digits are read only while the exponent so far is below kExponentDigitLimit,
//   a digit left over counts as trailing text); trailing spaces; the end.
// Rounding: the digits are accumulated in extended precision, one digit at a time
// (M = M × 10, then M = M + digit, each rounded to 64 bits: exact for up to 19 digits);
// M is then scaled by the power of ten in one extended operation (the exact product
// M × 10^e rounded to 64 bits, ties to even) and the result rounded to double. M is full
// once M × 10 would pass the largest extended value (some 4,932 digits after the first
// non-zero one): from then on M stays as it is and each further digit counts only for its
// place (an integer digit raises e by one, a fraction digit leaves e as it is), so the
// value, not the length of the text, decides whether it is read.
// Failures: a text outside the rules, or whose value so read lies beyond the extended
// range, fails with EConvertError "'<text>' is 不是一个有效的浮点值"; a value inside the
// extended range but beyond the double range fails with EOverflow; a value too small for
// a double becomes a denormal or zero.
// Examples: " 2.5 ", "2.5e0", "25E-1" → 2.5; "." → 0; "2,5" fails with "." as separator;
// "1e400" → EOverflow; "1e5000" → EConvertError (trailing digit); "0.5" and 4,940 zeros
// → 0.5; "1", 5,000 zeros and "e-4999" → 10; 6,000 nines → EConvertError (beyond range).
// "." reading 0 and the exponent-digit limit are deliberate (docs/behaviour.md).
inline constexpr int kExponentDigitLimit = 500;
double ParseReal(std::string_view text, const TFormatSettings& settings = TFormatSettings{});

// A length, rounded to four decimals, halves to even:
//   i = W truncated to a 32-bit integer; f = W − trunc(W); g = f × 10000; q = g rounded to
//   an integer, halves to even; h = q / 10000; v = i + h (g, h, v each formed in extended
//   precision and rounded to double), printed with at most 15 significant digits in fixed
//   notation without trailing zeros, the fraction only when it is not zero.
// Failures: |W| ≥ 2^63 (or not a number) → EInvalidOp; 2^31 ≤ |W| < 2^63 → EOverflow.
// Examples: 10.752626… → "10.7526"; 43.65500250… → "43.655"; 2.99996 → "3";
// −1.35001586… → "-1.35"; 0.00025 → "0.0002" (g rounds to exactly 2.5, a tie, to even;
// "0,0002" with ","); 0.00005 → "0" (a tie at 0.5); 0.00015 → "0.0001" (g stays just
// below 1.5).
// Negative lengths are printed as they are, not rejected (docs/behaviour.md).
std::string FormatLength(double length, const TFormatSettings& settings = TFormatSettings{});

// A count as a plain decimal integer, "-" when negative.
std::string FormatCount(std::int32_t count);

}  // namespace gearspan
