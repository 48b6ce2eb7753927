// putpixel.h - what the inline SetColor and PutPixel of graphlib.h need: the frame's
// size, the library's rounding and PutPixel's rule. graphlib.h includes it at its end;
// programs call the operations of graphlib.h only, and namespace graph::detail is the
// library's own.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphlib/graphlib.h"

namespace graph {

inline constexpr int kWidth = 320;  // row length used for addressing
inline constexpr int kHeight = 200;
inline constexpr int kBufferBytes = kWidth * kHeight;

namespace detail {

// The library compiles a few of its own sources a second time, for wider instructions
// (stores.h); in those objects these helpers take a namespace of their own, so that a
// copy the compiler leaves out of line there is never the one the linker keeps for the
// rest. Everywhere else the namespace is the plain one.
#if defined(GRAPH_WIDE)
inline namespace wide {
#endif

// ---- Rounding: to the nearest integer, a value exactly halfway going to the even one.

// Adding 1.5 * 2^52 to a real below 2^51 in magnitude leaves it no fraction bits, so the
// addition itself rounds, by the processor's default mode (nearest, ties to even), which
// nothing in the program changes; taking the constant off again is exact. (Without
// fast-math the compiler does not fold the pair away.)
inline constexpr double kRoundShifter = 0x1.8p52;

// v as the nearest whole number, still a real. Beyond 2^51 every real is whole already;
// NaN stays NaN.
inline double RoundWhole(double v) {
  if (v > -0x1p51 && v < 0x1p51) return (v + kRoundShifter) - kRoundShifter;
  return v;
}

// The same rounding as an int, for |v| < 2^31; beyond, and for NaN, -2^31 (which fails
// every screen test). With SSE2 the processor's conversion applies the same rule in one
// instruction, where the shapes round once per point.
inline int RoundInt(double v) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(v));
#elif defined(__wasm__) && defined(__wasm_nontrapping_fptoint__)
  // WebAssembly: f64.nearest rounds halves to even, and the saturating conversion gives
  // -2^31 below the range; above it, and for NaN, -2^31 is the processor's answer too.
  if (!(v < 2147483647.5)) return -2147483647 - 1;
  return __builtin_wasm_trunc_saturate_s_i32_f64(__builtin_nearbyint(v));
#else
  if (!(v > -2147483648.0 && v < 2147483648.0)) return -2147483647 - 1;
  return int(RoundWhole(v));
#endif
}

// ---- One pixel: PutPixel's rule.

// The test 0 < v < bound on the real and the test of the rounded value against the bound
// come down to v > 0 and round(v) < bound, as a real at or beyond the bound rounds to the
// bound or more. NaN fails v > 0; beyond 2^31 the rounded value is -2^31, which as
// unsigned fails every bound. The bounds are MaxX and MaxY as they are (any 16-bit value)
// or already kept within the buffer: a pixel is stored only inside both.
inline void PlotPixel(std::uint8_t* buffer, int boundX, int boundY, std::uint8_t colour, double x,
                      double y) {
  if (!(y > 0) || !(x > 0)) return;
  const unsigned rx = unsigned(RoundInt(x)), ry = unsigned(RoundInt(y));
  if (rx < unsigned(kWidth) && ry < unsigned(kHeight) && int(rx) < boundX && int(ry) < boundY)
    buffer[rx + kWidth * ry] = colour;
}

// PlotPixel kept out of line, for PutPixel's rare cases: inlined there, it would hold
// registers and reload its arguments in the common case too.
[[gnu::noinline, gnu::cold]] inline void PlotPixelOutOfLine(std::uint8_t* buffer, int boundX,
                                                            int boundY, std::uint8_t colour,
                                                            double x, double y) {
  PlotPixel(buffer, boundX, boundY, colour, x, y);
}

#if defined(GRAPH_WIDE)
}  // namespace wide
#endif
}  // namespace detail

inline void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  CurrentColor = std::uint8_t(r * 36 + g * 6 + b);  // wraps to 8 bits
}

inline void PutPixel(double x, double y) {
  std::uint8_t* const buffer = BackBuffer;
  if (buffer == nullptr) return;
  // The rule is PlotPixel's; this is its common case, with fewer tests. A rounded value
  // of 1 or more comes from a real above 0.5, which passes the test on the real, so
  // inside columns and rows 1.. of the buffer only MaxX and MaxY (as they are) are left.
  // Column or row 0, NaN and all off the buffer go to PlotPixel itself.
  const int rx = detail::RoundInt(x), ry = detail::RoundInt(y);
  if (unsigned(rx) - 1 < unsigned(kWidth - 1) && unsigned(ry) - 1 < unsigned(kHeight - 1)) {
    if (rx < MaxX && ry < MaxY) buffer[rx + kWidth * ry] = CurrentColor;
    return;
  }
  detail::PlotPixelOutOfLine(buffer, MaxX, MaxY, CurrentColor, x, y);
}

}  // namespace graph
