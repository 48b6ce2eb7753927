// pixels.cpp - the lowest drawing operations: one pixel, a horizontal span, a vertical
// span.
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
// walk is done as one clipped span store (HLine) or one clipped column loop (VLine). The
// bodies of PutPixel and HLine live in internal.h (Target), where the shapes share them.
#include <cmath>
#include <cstring>

#include "graphlib/internal.h"

namespace graph {

// Out of line, so that the size is unknown here and memset stays a call (no `rep stos`).
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void FillLongSpan(std::uint8_t* p, std::uint8_t c, int n) {
  std::memset(p, c, std::size_t(n));
}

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
