// Extended-precision arithmetic that fails at the operation that goes wrong.
//
// Hardware traps stay off: a trap in a GUI process would kill it. Instead the sticky
// IEEE exception flags are tested, and an invalid operation, a division by zero or an
// overflow throws its failure. Underflow, denormal operands and inexact results are left
// quiet.
//
// Testing the flags after every operation is exact but slow (each test waits for the
// x87 pipeline). A calculation is therefore written once, as a template over its
// arithmetic type, and run twice at most: first with TExtFast, which only pins each
// value in place, testing the flags once at the end; only if a fault was raised on the
// way does it run again with TExtChecked, which tests after every operation and so
// throws the failure of the first operation that faulted. Both runs perform the same
// operations on the same values, so they see the same faults.
//
// GCC has no FENV_ACCESS: without help it may compute an operation after the flag test
// meant to follow it (seen with a long double division at -O2), or before the test of
// the operation before it. Pin() passes a value through memory by an empty volatile asm
// with a memory clobber. In the checked form operands are pinned before each operation
// and its result after it, so each operation sits between the flag tests around it. In
// the fast form only the doubles are pinned as they are formed, which keeps every
// operation ahead of the one test at the end (an 80-bit value pinned through memory
// costs a slow store-to-load round trip; a double is stored to be rounded anyway).
//
// Internal to the calculation library; not part of its public interface.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended_trig.h"
#include "calc/failures.h"

// The order of rounding to 64 and then to 53 bits is what the results are defined by; a
// long double of another format would silently give other digits.
static_assert(std::numeric_limits<long double>::digits == 64,
              "gearspan's calculation needs long double to be the x87 80-bit extended format");

#if !defined(__x86_64__) && !defined(__i386__)
#error "gearspan's calculation reads the x87 and SSE status registers"
#endif

namespace gearspan::detail {

inline constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

template <class T>
inline T Pin(T value) {
    asm volatile("" : "+m"(value) : : "memory");
    return value;
}

// The fault flags raised so far, on the x87 and SSE units alike: what fetestexcept gives,
// read in place (FE_INVALID, FE_DIVBYZERO and FE_OVERFLOW are the same bits of the x87
// status word and of MXCSR). The memory clobber keeps the reads after every value pinned
// before them.
inline int PendingFaults() {
    std::uint16_t x87Status = 0;
    std::uint32_t sseStatus = 0;
    asm volatile("fnstsw %0" : "=m"(x87Status) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(sseStatus) : : "memory");
    return (x87Status | static_cast<int>(sseStatus)) & kFaultFlags;
}

// Clearing is costly (it rewrites the x87 environment): only when something is set.
inline void ClearFaults() {
    if (PendingFaults() != 0) [[unlikely]]
        std::feclearexcept(kFaultFlags);
}

// Throws the failure for the given flags; an invalid operation wins over the others.
[[noreturn]] inline void RaiseFault(int flags) {
    std::feclearexcept(kFaultFlags);
    if (flags & FE_INVALID)
        throw EInvalidOp();
    if (flags & FE_DIVBYZERO)
        throw EZeroDivide();
    throw EOverflow();
}

struct TTestEachStep {
    static constexpr bool kPinOperations = true;
    static void AfterOperation() {
        if (const int flags = PendingFaults(); flags != 0) [[unlikely]]
            RaiseFault(flags);
    }
};

struct TTestAtEnd {
    static constexpr bool kPinOperations = false;
    static void AfterOperation() {}
};

// A long double with every operation rounded to 64 bits and pinned in place. The
// operators evaluate left to right as written.
template <class TTest>
class TExtBasic {
public:
    TExtBasic(long double value) : value_(value) {}  // NOLINT: implicit, so formulas read as math
    long double Value() const { return value_; }

    // Rounds to double; an overflow here is a fault like any other.
    double ToDouble() const {
        const double rounded = Pin(static_cast<double>(Operand(value_)));
        TTest::AfterOperation();
        return rounded;
    }

    static long double Operand(long double value) {
        return TTest::kPinOperations ? Pin(value) : value;
    }

    static TExtBasic Result(long double value) {
        const long double pinned = Operand(value);
        TTest::AfterOperation();
        return pinned;
    }

    friend TExtBasic operator+(TExtBasic a, TExtBasic b) { return Result(Operand(a.value_) + Operand(b.value_)); }
    friend TExtBasic operator-(TExtBasic a, TExtBasic b) { return Result(Operand(a.value_) - Operand(b.value_)); }
    friend TExtBasic operator*(TExtBasic a, TExtBasic b) { return Result(Operand(a.value_) * Operand(b.value_)); }
    friend TExtBasic operator/(TExtBasic a, TExtBasic b) { return Result(Operand(a.value_) / Operand(b.value_)); }

private:
    long double value_;
};

using TExtFast = TExtBasic<TTestAtEnd>;
using TExtChecked = TExtBasic<TTestEachStep>;

// The cosine, sine and arc tangent are the library's own, correctly rounded
// (calc/extended_trig.h); each counts as one operation. At 2^63 and beyond an angle's
// cosine and sine are taken as 0.
inline constexpr long double kTwoTo63 = 9223372036854775808.0L;

template <class TExt>
TExt Cos(TExt angle) {
    // cos 0 is exactly 1 and raises nothing: the call is skipped for the helix angle of
    // every spur gear.
    if (angle.Value() == 0.0L)
        return 1.0L;
    return TExt::Result(CosExtended(TExt::Operand(angle.Value())));
}

template <class TExt>
TExt Sin(TExt angle) {
    return TExt::Result(SinExtended(TExt::Operand(angle.Value())));
}

// cos and sin of one angle, as Cos and Sin give them (two operations, one reduction).
template <class TExt>
void CosSin(TExt angle, TExt& cosine, TExt& sine) {
    long double cosValue = 0, sinValue = 0;
    CosSinExtended(TExt::Operand(angle.Value()), cosValue, sinValue);
    cosine = TExt::Result(cosValue);
    sine = TExt::Result(sinValue);
}

template <class TExt>
TExt Atan(TExt value) {
    return TExt::Result(AtanExtended(TExt::Operand(value.Value())));
}

// The x87 square root, correctly rounded, as the one instruction: std::sqrt would keep a
// call of the C library's sqrtl for a negative argument (to set errno). fsqrt of a
// negative raises the invalid operation and gives a NaN, as sqrtl does.
template <class TExt>
TExt Sqrt(TExt value) {
    long double root = TExt::Operand(value.Value());
    asm("fsqrt" : "+t"(root));
    return TExt::Result(root);
}

// Runs fast() (the TExtFast form of a calculation). If it raised a fault, runs
// checked() (the TExtChecked form), which throws at the first faulting operation.
template <class TFast, class TChecked>
void RunGuarded(TFast fast, TChecked checked) {
    ClearFaults();
    fast();
    const int faults = PendingFaults();
    if (faults == 0) [[likely]]
        return;
    std::feclearexcept(kFaultFlags);
    checked();
    RaiseFault(faults);  // the checked run always throws first; this is only a backstop
}

// Truncation toward zero to a 32-bit integer. At 2^63 and beyond even the x87's own
// 64-bit conversion fails (invalid operation); from 2^31 to 2^63 in magnitude the value
// is real but is rejected rather than wrapped (for either sign, so the rule reads the
// same for lengths and counts).
inline constexpr long double kTwoTo31 = 2147483648.0L;

// For doubles, which is all it is given: both limits are doubles too, so the comparisons
// are exact, and the truncation is one SSE conversion (an extended one would have to
// switch the x87 rounding mode and back).
inline std::int32_t TruncToInt32(double value) {
    if (!(std::fabs(value) < static_cast<double>(kTwoTo63)))  // a NaN fails here
        throw EInvalidOp();
    if (std::fabs(value) >= static_cast<double>(kTwoTo31))
        throw EOverflow();
    return static_cast<std::int32_t>(value);
}

}  // namespace gearspan::detail
