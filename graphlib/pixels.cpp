// pixels.cpp - the two internal spans. (One pixel, PutPixel, is inline: putpixel.h.)
//
// The three lowest operations differ in which value of a coordinate meets the screen
// test (0 < v < bound): PutPixel tests both reals before rounding; HLine tests the real
// row and each integer column; VLine tests the real column and each integer row.
// Wherever a real is tested, its rounded value must also be below the bound (319.5
// passes the test but rounds to 320). A real in (0, 0.5] passes and rounds to 0, which
// is how column 0 or row 0 can be drawn at all.
//
// A span is specified as a walk over every integer between its rounded ends, testing
// each pixel. Because the tests on the integer coordinate select one contiguous run, the
// walk is one clipped run: a span store (HLine, Target::Span) or a column (VLine).
#include <cmath>

#include "graphlib/internal.h"

namespace graph {

void HLine(double xa, double xb, double y) {
  if (BackBuffer == nullptr) return;
  detail::Target().Span(xa, xb, y);
}

void VLine(double ya, double yb, double x) {
  if (BackBuffer == nullptr) return;
  if (std::isnan(ya) || std::isnan(yb)) return;
  const detail::Target t;
  // PutPixel's tests on the unrounded column, made once for the whole span.
  if (!(x < t.bxr && x > 0)) return;
  const int rx = detail::RoundInt(x);
  if (rx >= t.bx) return;
  // Integer rows meet PutPixel's real test 0 < y < bound, and round to themselves.
  int lo = detail::Round16(yb < ya ? yb : ya), hi = detail::Round16(yb < ya ? ya : yb);
  if (t.ClipRows(lo, hi)) t.Column(rx, lo, hi);
}

}  // namespace graph
