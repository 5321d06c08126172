#include "calc/fp_environment.h"

#include <cfenv>
#include <cstdint>
#include <limits>

#if !defined(__x86_64__) && !defined(__i386__)
#error "gearspan's calculation needs the x86 x87 floating-point unit (80-bit long double)"
#endif

static_assert(std::numeric_limits<long double>::digits == 64,
              "gearspan's calculation needs long double to be the x87 80-bit extended format");

namespace gearspan {

namespace {

// The x87 control word: exception masks in bits 0–5 (a set bit masks, i.e. disables, the
// trap), precision control in bits 8–9 (3 = 64-bit significand), rounding control in bits
// 10–11 (0 = to nearest). The registers are set directly, the same on every C library:
// glibc has fedisableexcept and <fpu_control.h>, MinGW-w64 has neither, and Windows x64
// starts every thread with the x87 at 53-bit precision.
constexpr std::uint16_t kX87AllMasks = 0x003F;
constexpr std::uint16_t kX87PrecisionField = 0x0300;
constexpr std::uint16_t kX87RoundingField = 0x0C00;
constexpr std::uint16_t kX87ExtendedPrecision = 0x0300;

// MXCSR: exception masks in bits 7–12, rounding control in bits 13–14 (0 = to nearest).
// Flush-to-zero (bit 15) and denormals-are-zero (bit 6) stay off, so denormals stay IEEE.
constexpr std::uint32_t kSseAllMasks = 0x1F80;
constexpr std::uint32_t kSseRoundingField = 0x6000;
constexpr std::uint32_t kSseFlushToZero = 0x8000;
constexpr std::uint32_t kSseDenormalsAreZero = 0x0040;

}  // namespace

void SetFloatingPointEnvironment() {
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control = static_cast<std::uint16_t>((control & ~(kX87PrecisionField | kX87RoundingField)) |
                                         kX87ExtendedPrecision | kX87AllMasks);
    asm volatile("fldcw %0" : : "m"(control));

    std::uint32_t mxcsr = 0;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr = (mxcsr & ~(kSseRoundingField | kSseFlushToZero | kSseDenormalsAreZero)) | kSseAllMasks;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));

    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace gearspan
