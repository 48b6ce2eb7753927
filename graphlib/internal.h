// internal.h - the library's module state and its internal operations. Tests may
// include it; programs use graphlib.h only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "fontfile/fontfile.h"
#include "graphlib/graphlib.h"

namespace graph {

inline constexpr int kWidth = 320;   // row length used for addressing
inline constexpr int kHeight = 200;
inline constexpr int kBufferBytes = kWidth * kHeight;

// Module state, one instance each.
// (BackBuffer, MaxX, MaxY and CurrentColor are declared in graphlib.h.)
extern std::uint8_t ClearColor;
extern bool FillMode;
extern fontfile::FontTable FontTable;

void LoadFont();       // allocate the back buffer, FillMode off, read font.dat
void SetCubePalette(); // DAC registers 0..215 := the colour cube

void HLine(double xa, double xb, double y);
void VLine(double ya, double yb, double x);
void DrawChar(std::int16_t x0, std::int16_t y0, const fontfile::Glyph& glyph);

// The library's rounding: nearest, halves to even, as a signed 16-bit integer. Values
// beyond the 16-bit range saturate to -32768 or 32767 (so do the infinities); NaN gives 0,
// but the drawing operations look for NaN before they round, so that it draws nothing.
// Inline and free of library calls because the shapes round once per point they plot.
inline std::int16_t RoundLib(double v) {
  if (!(v > -32768.0)) return v <= -32768.0 ? std::int16_t(-32768) : std::int16_t(0);
  if (v >= 32767.0) return 32767;
  // Adding 1.5 * 2^52 leaves no fraction bits, so the addition itself rounds, to nearest
  // with ties to even (the default rounding mode, which nothing in the program changes);
  // taking the constant off again is exact. Correct for |v| < 2^51.
  // (Without fast-math the compiler may not fold the pair away.)
  constexpr double kShifter = 6755399441055744.0;
  return std::int16_t((v + kShifter) - kShifter);
}

// The screen test's bounds, never larger than the buffer: MaxX and MaxY are 320 and 200
// while the library holds a buffer, and the clamp keeps every store inside it anyway.
inline int BoundX() { return MaxX < kWidth ? MaxX : kWidth; }
inline int BoundY() { return MaxY < kHeight ? MaxY : kHeight; }

// RoundLib for a value already known to lie on the screen's side of the 16-bit range
// (the screen test has passed): the same result without the saturation tests.
inline int RoundOnScreen(double v) {
  constexpr double kShifter = 6755399441055744.0;  // see RoundLib
  return int((v + kShifter) - kShifter);
}

inline void FillSpan(std::uint8_t* p, std::uint8_t c, int n);
// 32-byte stores, where HasWideStores says the processor has them: n >= 32 bytes of c
// from p on, and `rows` such spans kWidth apart. (Tests switch HasWideStores off to
// check the other stores give the same pixels.)
extern bool HasWideStores;
void WideSpan(std::uint8_t* p, std::uint8_t c, int n);
void WideRows(std::uint8_t* first, std::uint8_t c, int n, int rows);

// What one drawing call draws with, read once when it starts: the frame, the screen
// test's bounds and the colour. Nothing changes them while a shape is drawn, and held
// here they need not be read again after every store into the frame.
struct Target {
  std::uint8_t* buffer = BackBuffer;  // not null
  int bx = BoundX(), by = BoundY();
  double bxr = bx, byr = by;          // the same bounds, for the tests on reals
  std::uint8_t colour = CurrentColor;

  // PutPixel's rule.
  void Pixel(double x, double y) const {
    detail::Plot(buffer, unsigned(bx > 0 ? bx : 0), unsigned(by > 0 ? by : 0), colour, x, y);
  }

  // HLine's rule.
  void Span(double xa, double xb, double y) const {
    if (!(y > 0 && y < byr)) return;     // the real row, before rounding; NaN fails too
    if (xa != xa || xb != xb) return;    // a span with a NaN end draws nothing
    const int ry = RoundOnScreen(y);
    if (ry >= by) return;
    int lo, hi;
    if (xb >= xa) {
      lo = RoundLib(xa);
      hi = RoundLib(xb);
    } else {
      lo = RoundLib(xb);
      hi = RoundLib(xa);
    }
    // Every integer column of [lo, hi] with 0 < x < bound, as one store.
    if (lo < 1) lo = 1;
    if (hi > bx - 1) hi = bx - 1;
    if (lo > hi) return;
    FillSpan(buffer + kWidth * ry + lo, colour, hi - lo + 1);
  }

  // A horizontal Line(xa, row, xb, row) between whole numbers in the 16-bit range.
  // With `wide`, spans of 32 bytes or more take the 32-byte stores where there are any.
  void Row(int xa, int xb, int row, bool wide = false) const {
    if (row < 1 || row >= by) return;
    int lo = xa < xb ? xa : xb, hi = xa < xb ? xb : xa;
    if (lo < 1) lo = 1;
    if (hi > bx - 1) hi = bx - 1;
    if (lo > hi) return;
    std::uint8_t* const p = buffer + kWidth * row + lo;
    if (wide && hi - lo >= 31 && HasWideStores) return WideSpan(p, colour, hi - lo + 1);
    FillSpan(p, colour, hi - lo + 1);
  }

  // Rows first..last (within 1..by-1), each over every column that passes the screen
  // test, 1..bx-1.
  void FullRows(int first, int last) const {
    if (bx < 2) return;
    std::uint8_t* const p = buffer + kWidth * first + 1;
    if (bx >= 33 && HasWideStores) return WideRows(p, colour, bx - 1, last - first + 1);
    for (int row = 0; row <= last - first; ++row) FillSpan(p + kWidth * row, colour, bx - 1);
  }
};

// Stores n >= 1 bytes of colour c from p on: one span of a row. Spans are short (one to
// 320 bytes), so they are stored here in 16-byte pieces, four to a round, the last
// pieces overlapping the ones before, without a call; measured, that beats both the C
// library's memset (a call and a dispatch per span) and the `rep stos` a compiler turns
// a memset of a known small size into, which takes longer to start than such a span
// takes to store. Without SSE2 the C library stores the longer spans.
void FillLongSpan(std::uint8_t* p, std::uint8_t c, int n);
inline void FillSpan(std::uint8_t* p, std::uint8_t c, int n) {
#if defined(__SSE2__)
  if (n > 64) {
    // The first 16 bytes, then 64 a round from the next 16-byte boundary, then the last
    // 64 (overlapping the rounds before). Aligned, the rounds never split a cache line.
    const __m128i v = _mm_set1_epi8(char(c));
    std::uint8_t* const end = p + n;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    p += 16 - (reinterpret_cast<std::uintptr_t>(p) & 15);
    for (; p < end - 64; p += 64) {
      _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
      _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), v);
      _mm_store_si128(reinterpret_cast<__m128i*>(p + 32), v);
      _mm_store_si128(reinterpret_cast<__m128i*>(p + 48), v);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 64), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 48), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 32), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
    return;
  }
  if (n >= 16) {
    // Two or four stores, the last ones overlapping the first: no loop, whose count
    // would change with the width from one span to the next and its exit mispredict.
    const __m128i v = _mm_set1_epi8(char(c));
    std::uint8_t* const end = p + n;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
    if (n > 32) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 32), v);
    }
    return;
  }
#elif defined(__wasm_simd128__)
  if (n >= 16) {
    // WebAssembly: the same 16-byte pieces from wasm_simd128.h, none aligned (an aligned
    // store is no faster there): rounds of four, then the last 64 bytes; or two or four
    // stores for 16 to 64 bytes.
    const v128_t v = wasm_i8x16_splat(std::int8_t(c));
    std::uint8_t* const end = p + n;
    if (n > 64) {
      for (; p < end - 64; p += 64) {
        wasm_v128_store(p, v);
        wasm_v128_store(p + 16, v);
        wasm_v128_store(p + 32, v);
        wasm_v128_store(p + 48, v);
      }
      p = end - 64;
    } else if (n <= 32) {
      wasm_v128_store(p, v);
      wasm_v128_store(end - 16, v);
      return;
    }
    wasm_v128_store(p, v);
    wasm_v128_store(p + 16, v);
    wasm_v128_store(end - 32, v);
    wasm_v128_store(end - 16, v);
    return;
  }
#else
  if (n >= 16) {
    FillLongSpan(p, c, n);
    return;
  }
#endif
  if (n >= 8) {
    const std::uint64_t v = 0x0101010101010101ull * c;
    std::memcpy(p, &v, 8);
    std::memcpy(p + n - 8, &v, 8);
  } else if (n >= 4) {
    const std::uint32_t v = 0x01010101u * c;
    std::memcpy(p, &v, 4);
    std::memcpy(p + n - 4, &v, 4);
  } else {
    p[0] = c;
    p[n - 1] = c;
    p[n >> 1] = c;
  }
}

}  // namespace graph
