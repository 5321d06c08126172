// Evaluates the library's extended cosine, sine and arc tangent for arguments read from
// standard input, one per line, so that a script can hold every result bit for bit against
// an arbitrary-precision model (trig_check.py).
//
// Input line:  cos|sin|atan|cospair|sinpair SPACE <value>
//              (cospair and sinpair: the cosine or the sine from CosSinExtended, which
//              forms both from one reduction)
// Output line: <value of the result> SPACE <fault flags raised by the call>
// A value is the 80-bit extended format as 20 hexadecimal digits: the 16 bits of sign and
// biased exponent, then the 64-bit significand with its explicit integer bit
// (3fff8000000000000000 is 1, 80000000000000000000 is −0). The flags are the letters I
// (invalid operation), Z (division by zero) and O (overflow), in that order, or "-" for
// none. A line that cannot be read is answered "BAD" and its reason.
//
// The text is read and written here digit by digit, not with printf's %La, whose output
// differs between C libraries; the program builds for Linux and for Windows alike.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "extended_trig.h"
#include "calc/fp_environment.h"

namespace {

static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit extended format");

struct TBits {
    std::uint16_t signExponent = 0;
    std::uint64_t significand = 0;
};

long double FromBits(const TBits& bits) {
    // Little-endian memory order of the x87 format: significand, then sign and exponent.
    unsigned char bytes[sizeof(long double)] = {};
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(bits.significand >> (8 * i));
    bytes[8] = static_cast<unsigned char>(bits.signExponent);
    bytes[9] = static_cast<unsigned char>(bits.signExponent >> 8);
    long double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

TBits ToBits(long double value) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof value);
    TBits bits;
    for (int i = 0; i < 8; ++i)
        bits.significand |= std::uint64_t{bytes[i]} << (8 * i);
    bits.signExponent = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    return bits;
}

bool ParseHex(std::string_view text, std::uint64_t& value) {
    value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return true;
}

bool ParseValue(std::string_view text, TBits& bits) {
    std::uint64_t high = 0;
    if (text.size() != 20 || !ParseHex(text.substr(0, 4), high) ||
        !ParseHex(text.substr(4), bits.significand))
        return false;
    bits.signExponent = static_cast<std::uint16_t>(high);
    return true;
}

void AppendHex(std::string& out, std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i)
        out += kDigits[(value >> (4 * i)) & 0xF];
}

// The fault flags of the x87 status word and of MXCSR share their bit positions:
// invalid operation 0x01, division by zero 0x04, overflow 0x08.
constexpr unsigned kInvalid = 0x01;
constexpr unsigned kZeroDivide = 0x04;
constexpr unsigned kOverflow = 0x08;
constexpr unsigned kAllFlags = 0x3F;

// Read and cleared in the registers themselves, the same with every C library's <cfenv>.
void ClearFlags() {
    asm volatile("fnclex" : : : "memory");
    std::uint32_t mxcsr = 0;
    asm volatile("stmxcsr %0" : "=m"(mxcsr) : : "memory");
    mxcsr &= ~kAllFlags;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
}

unsigned RaisedFlags() {
    std::uint16_t x87Status = 0;
    std::uint32_t mxcsr = 0;
    asm volatile("fnstsw %0" : "=m"(x87Status) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(mxcsr) : : "memory");
    return (x87Status | mxcsr) & kAllFlags;
}

using TFunction = long double (*)(long double);

long double CosOfPair(long double x) {
    long double cosine = 0;
    long double sine = 0;
    gearspan::detail::CosSinExtended(x, cosine, sine);
    return cosine;
}

long double SinOfPair(long double x) {
    long double cosine = 0;
    long double sine = 0;
    gearspan::detail::CosSinExtended(x, cosine, sine);
    return sine;
}

TFunction FindFunction(std::string_view name) {
    if (name == "cos")
        return gearspan::detail::CosExtended;
    if (name == "sin")
        return gearspan::detail::SinExtended;
    if (name == "atan")
        return gearspan::detail::AtanExtended;
    if (name == "cospair")
        return CosOfPair;
    if (name == "sinpair")
        return SinOfPair;
    return nullptr;
}

std::string RunLine(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos)
        return "BAD expected: function SPACE value";
    const TFunction function = FindFunction(line.substr(0, space));
    if (!function)
        return "BAD unknown function";
    TBits argumentBits;
    if (!ParseValue(line.substr(space + 1), argumentBits))
        return "BAD the value is not 20 hexadecimal digits";

    long double argument = FromBits(argumentBits);
    ClearFlags();
    // The argument passes through memory after the flags are cleared and the result
    // before they are read, so that the call sits between the two.
    asm volatile("" : "+m"(argument) : : "memory");
    long double result = function(argument);
    asm volatile("" : "+m"(result) : : "memory");
    const unsigned flags = RaisedFlags();

    const TBits bits = ToBits(result);
    std::string out;
    out.reserve(24);
    AppendHex(out, bits.signExponent, 4);
    AppendHex(out, bits.significand, 16);
    out += ' ';
    if (flags & kInvalid)
        out += 'I';
    if (flags & kZeroDivide)
        out += 'Z';
    if (flags & kOverflow)
        out += 'O';
    if (!(flags & (kInvalid | kZeroDivide | kOverflow)))
        out += '-';
    return out;
}

}  // namespace

int main() {
    gearspan::SetFloatingPointEnvironment();
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::cout << RunLine(line) << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
