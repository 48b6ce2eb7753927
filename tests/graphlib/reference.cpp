// reference.cpp - see reference.h. Every loop here walks every pixel it names; nothing is
// clipped ahead of time, nothing is skipped by arithmetic.
#include "tests/graphlib/reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ref {

// Draws points, lines, rectangles and 8 by 8 glyphs into a canvas buffer 320 bytes wide, one pixel
// at a time. Real coordinates become 16-bit positions by rounding halves to even, and bounds are
// tested right before each store. Text is broken into glyphs and glyphs into single pixels, while
// a filled rectangle is a stack of horizontal lines. The canvas carries the shared state: colour,
// fill flag, size and font, which the caller sets before drawing.
std::int16_t RefRound(double v) {
  if (std::isnan(v)) return 0;
  // Infinities leave through these two tests; values between 32767 and 40000 go on to the clamp at
  // the end.
  if (v > 40000.0) return 32767;
  if (v < -40000.0) return -32768;
  const double below = std::floor(v);
  const double fraction = v - below;  // exact
  double r;
  if (fraction < 0.5) {
    r = below;
  } else if (fraction > 0.5) {
    r = below + 1;
  } else {
    // 2.5 has below = 2 and stays 2; 3.5 has below = 3 and goes to 4; -0.5 has below = -1 and goes
    // to 0.
    r = std::fmod(below, 2.0) == 0.0 ? below : below + 1;  // the even neighbour
  }
  if (r > 32767) r = 32767;
  if (r < -32768) r = -32768;
  return std::int16_t(r);
}

void RefPutPixel(RefCanvas& c, double x, double y) {
  // The negated comparisons also turn a NaN away, since it fails every comparison.
  if (!(y < c.MaxY)) return;
  if (!(y > 0)) return;
  if (!(x < c.MaxX)) return;
  if (!(x > 0)) return;
  const int rx = RefRound(x), ry = RefRound(y);
  // The real position was tested before rounding, so 319.6 passes but rounds to 320 and must be
  // stopped here. At the low end 0.3 passes and lands in column 0, while exactly 0 is refused.
  if (rx < c.MaxX && ry < c.MaxY) c.buffer.at(rx + 320 * ry) = c.color;
}

void RefHLine(RefCanvas& c, double xa, double xb, double y) {
  // RefRound turns NaN into 0, which would otherwise draw a line from column 0.
  if (std::isnan(xa) || std::isnan(xb)) return;
  int lo, hi;
  if (xb >= xa) {
    lo = RefRound(xa);
    hi = RefRound(xb);
  } else {
    lo = RefRound(xb);
    hi = RefRound(xa);
  }
  for (int x = lo; x <= hi; ++x) {
    // x is already whole here, so column 0 is never drawn; y is still real, so 0.3 passes and is
    // stored in row 0.
    if (x > 0 && x < c.MaxX && y > 0 && y < c.MaxY && RefRound(y) < c.MaxY)
      c.buffer.at(x + 320 * RefRound(y)) = c.color;
  }
}

void RefVLine(RefCanvas& c, double ya, double yb, double x) {
  if (std::isnan(ya) || std::isnan(yb)) return;
  int lo, hi;
  if (yb < ya) {
    lo = RefRound(yb);
    hi = RefRound(ya);
  } else {
    lo = RefRound(ya);
    hi = RefRound(yb);
  }
  // Only the ends are rounded; x goes on as a real, so RefPutPixel tests it before rounding.
  for (int y = lo; y <= hi; ++y) RefPutPixel(c, x, double(y));
}

void RefLine(RefCanvas& c, double x1, double y1, double x2, double y2) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  int X1 = RefRound(x1), Y1 = RefRound(y1), X2 = RefRound(x2), Y2 = RefRound(y2);
  auto plot = [&c](int x, int y) {
    if (x > 0 && x < c.MaxX && y > 0 && y < c.MaxY) c.buffer.at(x + 320 * y) = c.color;
  };
  if (X1 == X2) {
    for (int y = std::min(Y1, Y2); y <= std::max(Y1, Y2); ++y) plot(X1, y);
    return;
  }
  if (Y1 == Y2) {
    for (int x = std::min(X1, X2); x <= std::max(X1, X2); ++x) plot(x, Y1);
    return;
  }
  // With the ends put in order of x, a line and its reverse light the same pixels.
  if (X1 > X2) {
    std::swap(X1, X2);
    std::swap(Y1, Y2);
  }
  const int dx = X2 - X1;
  const int dy = Y2 - Y1;
  const int ystep = dy > 0 ? 1 : -1;
  int x = X1, y = Y1;
  if (std::abs(dy) <= dx) {
    const int a = dx, b = std::abs(dy);
    // From (1,1) to (5,3), a = 4 and b = 2 give d = 0, and the pixels are (1,1), (2,2), (3,2),
    // (4,3), (5,3).
    int d = 2 * b - a;
    plot(x, y);
    while (x != X2) {
      x += 1;
      if (d < 0) {
        d += 2 * b;
      } else {
        y += ystep;
        d += 2 * (b - a);
      }
      plot(x, y);
    }
  } else {
    const int a = std::abs(dy), b = dx;
    int d = 2 * b - a;
    plot(x, y);
    while (y != Y2) {
      y += ystep;
      if (d < 0) {
        d += 2 * b;
      } else {
        x += 1;
        d += 2 * (b - a);
      }
      plot(x, y);
    }
  }
}

void RefRectangle(RefCanvas& c, double x1, double y1, double x2, double y2) {
  if (!c.fill) {
    RefHLine(c, x1, x2, y1);
    RefVLine(c, y1, y2, x1);
    RefHLine(c, x1, x2, y2);
    RefVLine(c, y1, y2, x2);
    return;
  }
  if (std::isnan(y1) || std::isnan(y2)) return;
  if (y2 >= y1) {
    std::int16_t row = RefRound(y1);
    // The bottom test is strict here but not in the branch below: y from 10 to 12 fills rows 10
    // and 11, from 12 to 10 fills rows 10, 11 and 12.
    while (y2 > row) {
      RefLine(c, x1, row, x2, row);
      if (row == 32767) break;  // the 16-bit counter does not wrap
      ++row;
    }
  } else {
    std::int16_t row = RefRound(y2);
    while (y1 >= row) {
      RefLine(c, x1, row, x2, row);
      if (row == 32767) break;
      ++row;
    }
  }
}

void RefDrawChar(RefCanvas& c, std::int16_t x0, std::int16_t y0, const fontfile::Glyph& glyph) {
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 7; ++y)
      if (glyph[x][y] == 1) RefPutPixel(c, std::int16_t(x0 + x), std::int16_t(y0 + y));
}

void RefOutTextXY(RefCanvas& c, std::int16_t x, std::int16_t y, std::string_view text) {
  const std::size_t n = text.size() < 255 ? text.size() : 255;
  if (n == 0) return;
  std::int16_t cx = x;
  for (std::size_t i = 0; i < n; ++i) {
    // Without the cast, a platform with signed char would turn code 200 into index -56.
    RefDrawChar(c, cx, y, c.font[static_cast<unsigned char>(text[i])]);
    cx = std::int16_t(cx + 8);
  }
}

}  // namespace ref
