// Extended-precision arithmetic that fails at the operation that goes wrong.
//
// Hardware traps stay off: a trap in a GUI process would kill it. Instead every
// operation is followed by a test of the sticky IEEE exception flags, and the first
// invalid operation, division by zero or overflow throws its failure. Underflow,
// denormal operands and inexact results are left quiet.
//
// GCC has no FENV_ACCESS: without help it may compute an operation after the flag test
// that is meant to follow it (seen with a long double division at -O2), or before the
// test of the operation before it. Pin() passes a value through memory by an empty
// volatile asm with a memory clobber: the operands of every operation are pinned before
// it and its result after it, so each operation sits between two flag tests.
//
// Internal to the calculation library; not part of its public interface.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>

#include "calc/failures.h"

namespace gearspan::detail {

template <class T>
inline T Pin(T value) {
    asm volatile("" : "+m"(value) : : "memory");
    return value;
}

// Throws the failure of the first pending fault, if any.
inline void RaisePendingFault() {
    const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (flags == 0) [[likely]]
        return;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags & FE_INVALID)
        throw EInvalidOp();
    if (flags & FE_DIVBYZERO)
        throw EZeroDivide();
    throw EOverflow();
}

// Starts a calculation with no fault pending from earlier code.
inline void ClearFaults() { std::feclearexcept(FE_ALL_EXCEPT); }

// A long double whose every operation is checked. The operators evaluate left to right
// as written, one rounding to 64 bits per operation.
class TExt {
public:
    TExt(long double value) : value_(value) {}  // NOLINT: implicit on purpose, reads like math
    long double Value() const { return value_; }

    // Rounds to double; an overflow here is a failure like any other.
    double ToDouble() const {
        const double rounded = Pin(static_cast<double>(Pin(value_)));
        RaisePendingFault();
        return rounded;
    }

    friend TExt operator+(TExt a, TExt b) { return Checked(Pin(a.value_) + Pin(b.value_)); }
    friend TExt operator-(TExt a, TExt b) { return Checked(Pin(a.value_) - Pin(b.value_)); }
    friend TExt operator*(TExt a, TExt b) { return Checked(Pin(a.value_) * Pin(b.value_)); }
    friend TExt operator/(TExt a, TExt b) { return Checked(Pin(a.value_) / Pin(b.value_)); }

    static TExt Checked(long double value) {
        const long double pinned = Pin(value);
        RaisePendingFault();
        return pinned;
    }

private:
    long double value_;
};

// At 2^63 and beyond the x87 leaves an angle unreduced; such an angle's cosine and
// sine are taken as 0.
inline constexpr long double kTrigArgumentLimit = 9223372036854775808.0L;  // 2^63

inline TExt Cos(TExt angle) {
    if (std::fabs(angle.Value()) >= kTrigArgumentLimit)
        return 0.0L;
    return TExt::Checked(std::cos(Pin(angle.Value())));
}

inline TExt Sin(TExt angle) {
    if (std::fabs(angle.Value()) >= kTrigArgumentLimit)
        return 0.0L;
    return TExt::Checked(std::sin(Pin(angle.Value())));
}

inline TExt Atan(TExt value) { return TExt::Checked(std::atan(Pin(value.Value()))); }

inline TExt Sqrt(TExt value) { return TExt::Checked(std::sqrt(Pin(value.Value()))); }

// Truncation toward zero to a 32-bit integer. Beyond 2^63 even the x87's own 64-bit
// conversion fails (invalid operation); between 2^31 and 2^63 the value is real but
// has no 32-bit count, and is rejected rather than wrapped.
inline std::int32_t TruncToInt32(long double value) {
    const long double truncated = std::trunc(value);
    if (!(std::fabs(truncated) < kTrigArgumentLimit))
        throw EInvalidOp();
    if (truncated < -2147483648.0L || truncated > 2147483647.0L)
        throw EOverflow();
    return static_cast<std::int32_t>(truncated);
}

}  // namespace gearspan::detail
