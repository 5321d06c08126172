// The floating-point environment the calculation runs in.
//
// Every function of the library assumes, and none of them sets:
//   - x87 arithmetic with the full 64-bit significand (extended precision),
//   - rounding to nearest, ties to even,
//   - every hardware floating-point trap disabled.
// The calculation tests the IEEE exception flags itself and raises its own failures; an
// enabled trap would kill the process at the first overflow instead, and another precision
// or rounding mode would change the digits of the results. The environment belongs to a
// thread, and a new thread does not inherit it (on Windows every thread starts with the
// x87 at 53-bit precision): every thread that calculates calls SetFloatingPointEnvironment
// itself, before its first request; a program whose one thread calculates calls it once at
// start-up. Code run later on that thread must leave the environment as it found it.
#pragma once

namespace gearspan {

// Sets the environment above and clears the exception flags. Safe to call again.
void SetFloatingPointEnvironment();

}  // namespace gearspan
