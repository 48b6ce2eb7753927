// pixels.cpp - the lowest drawing operations: a horizontal span, a vertical span, and
// the stores of spans. (One pixel, PutPixel, is inline in graphlib.h.)
//
// The three differ in which value of a coordinate meets the screen test
// (0 < v < bound): PutPixel tests both reals before rounding; HLine tests the real row
// and each integer column; VLine tests the real column and each integer row. Wherever a
// real is tested, its rounded value must also be below the bound (319.5 passes the test
// but rounds to 320). A real in (0, 0.5] passes and rounds to 0, which is how column 0
// or row 0 can be drawn at all.
//
// A span is specified as a walk over every integer between its rounded ends, testing
// each pixel. Because the tests on the integer coordinate select one contiguous run, the
// walk is done as one clipped span store (HLine) or one clipped column loop (VLine).
// PutPixel's rule (detail::Plot, graphlib.h) and HLine's body (Target, internal.h) are
// shared with the shapes.
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphlib/internal.h"

namespace graph {

// Out of line, so that the size is unknown here and memset stays a call (no `rep stos`).
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void FillLongSpan(std::uint8_t* p, std::uint8_t c, int n) {
  std::memset(p, c, std::size_t(n));
}

// Where the processor has 32-byte stores (asked at run time: the library is built for
// the plain instruction set) a long span takes half as many of them as FillSpan's; the
// bytes stored are the same either way.
#if defined(__x86_64__) && defined(__GNUC__)
bool HasWideStores = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// The first and the last 32 bytes unaligned, the rest aligned.
__attribute__((target("avx2"))) void WideSpan(std::uint8_t* p, std::uint8_t c, int n) {
  const __m256i v = _mm256_set1_epi8(char(c));
  std::uint8_t* const end = p + n;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  std::uint8_t* q = p + (32 - (reinterpret_cast<std::uintptr_t>(p) & 31));
  for (; q < end - 32; q += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
}

__attribute__((target("avx2"))) void WideRows(std::uint8_t* first, std::uint8_t c, int n, int rows) {
  for (int r = 0; r < rows; ++r) WideSpan(first + kWidth * r, c, n);
}
#else
bool HasWideStores = false;
void WideSpan(std::uint8_t* p, std::uint8_t c, int n) { FillSpan(p, c, n); }
void WideRows(std::uint8_t* first, std::uint8_t c, int n, int rows) {
  for (int r = 0; r < rows; ++r) FillSpan(first + kWidth * r, c, n);
}
#endif

void HLine(double xa, double xb, double y) {
  if (BackBuffer == nullptr) return;
  Target().Span(xa, xb, y);
}

void VLine(double ya, double yb, double x) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(ya) || std::isnan(yb)) return;
  const int bx = BoundX(), by = BoundY();
  // PutPixel's tests on the unrounded column, made once for the whole span.
  if (!(x < bx && x > 0)) return;
  const int rx = RoundLib(x);
  if (rx >= bx) return;
  int lo, hi;
  if (yb < ya) {
    lo = RoundLib(yb);
    hi = RoundLib(ya);
  } else {
    lo = RoundLib(ya);
    hi = RoundLib(yb);
  }
  // Integer rows meet PutPixel's real test 0 < y < bound, and round to themselves.
  if (lo < 1) lo = 1;
  if (hi > by - 1) hi = by - 1;
  if (lo > hi) return;
  std::uint8_t* p = BackBuffer + rx + kWidth * lo;
  for (int row = lo; row <= hi; ++row, p += kWidth) *p = CurrentColor;
}

}  // namespace graph
