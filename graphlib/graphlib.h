// graphlib.h - a drawing library for the VGA's 320 x 200, 256-colour mode.
//
// STATE. The library owns one instance of each of: the back buffer (64000 bytes, from
// StartGraphics, which allocates it, to StopGraphics, which frees it), the screen size
// MaxX x MaxY used for clipping (0 x 0 at program start, 320 x 200 from StartGraphics
// on), the current colour, the clear colour (always 0), the fill mode (off at start and
// after StartGraphics) and the font table (all zero until StartGraphics reads font.dat).
// It is single-threaded and has no objects and no callbacks.
//
// BACK BUFFER. Row by row, top row first, 320 bytes per row: pixel (x, y), 0 <= x <= 319,
// 0 <= y <= 199, is byte x + 320*y; x grows to the right, y downwards. Each byte is a
// palette index. Its content is undefined until the first ClearBuffer. Drawing writes
// only the back buffer; ShowBuffer copies the whole of it to video memory in one block.
//
// COLOUR. SetColor takes three colour LEVELS r, g, b, each meant to be 0..5 (n/5 of full
// intensity), and selects the colour INDEX r*36 + g*6 + b, modulo 256. StartGraphics
// programs indices 0..215 as that colour cube (0 black, 215 white); levels above 5 are
// accepted and give indices outside the cube, whose registers are left as the mode
// switch set them.
//
// COORDINATES AND ROUNDING. Shapes take real coordinates and round them to the nearest
// integer with halves going to the EVEN neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2,
// -0.5 -> 0, 319.5 -> 320), as a signed 16-bit integer. (The demonstration program
// rounds its own values with halves away from zero; that is not this library's
// rounding.) Text positions are 16-bit integers, not reals.
//
// THE SCREEN TEST. A pixel is drawn only where each coordinate passes 0 < v < bound
// (bound MaxX for x, MaxY for y), strictly on both sides, and the rounded position is
// below the bounds. Which value is tested depends on the operation: PutPixel tests both
// reals before rounding; the internal horizontal span tests the real row and each integer
// column; the internal vertical span (used by Rectangle's outline) tests the real column
// and each integer row; Line tests both coordinates as integers after rounding. So at
// integer coordinates column 0 and row 0 are never drawn, while a real in (0, 0.5]
// passes its test and rounds to 0: PutPixel(0.3, 100) draws column 0. A real in
// [319.5, 320) passes but rounds to 320 and is not drawn.
//
// NO VALIDATION. Nothing is checked and no error is reported. Off-screen pixels are
// skipped one by one, each shape drawing exactly its on-screen pixels; degenerate shapes
// draw a reduced figure. The only message is the report of a missing font.dat, after
// which graphics start anyway and all text draws nothing.
//
// VALUES NO CALLER SHOULD SEND. Every real is accepted without a crash, a store outside
// the back buffer or a long run:
//   - A coordinate whose rounded value lies outside -32768..32767, the infinities
//     included, saturates to -32768 or 32767. A line between saturated ends is stepped
//     exactly, without overflow, however long.
//   - NaN draws nothing: PutPixel, Line, a span or a filled Rectangle with a NaN among
//     its arguments draws nothing at all; an outlined Rectangle draws those of its four
//     edges whose arguments hold no NaN.
//   - The row counter of a filled Rectangle is 16 bits wide and does not wrap: a bound at
//     or beyond 32767 ends the walk after row 32767.
//   - OutTextXY draws at most the first 255 characters; its 16-bit positions wrap
//     (32767 + 1 is -32768), which can only move cells further off the screen.
//   - Every drawing operation, ShowBuffer and ClearBuffer do nothing while the library
//     holds no back buffer (before StartGraphics, after StopGraphics).
//
// Speed: clipped spans are block fills, off-screen stretches of lines and rows of filled
// rectangles are skipped by arithmetic, and nothing allocates; the pixels are the same
// as walking every pixel of every shape.
//
// CIRCLE, ELLIPSE AND TRIANGLE OUT OF RANGE. A NaN among their arguments draws nothing,
// and every call ends after a bounded walk. Beyond that:
//   - Circle keeps the low 16 bits of its rounded radius, so 65541 draws as 5 and 40000
//     as -25536 (a negative radius draws the four points on the axes); an infinite radius
//     counts as 0. Its decision term is 16 bits wide and wraps: from a radius of 16557
//     on the walk leaves the true circle. It never takes more than 32768 steps.
//   - Ellipse limits each radius to -32767..32767 before it starts; seen from the screen
//     the limited ellipse looks like the one asked for, and its walk takes at most about
//     |rx| + 2|ry| steps. The region-2 start value is rounded halves-to-even as a real:
//     where it fits 32 bits (all radii up to 1000, and more) that is the 32-bit rounding;
//     beyond (equal radii from about 1300 on) the rounded real is used as it is, which
//     keeps region 2 on the curve.
//   - Triangle takes its differences of rounded corners in 16 bits, wrapping as 16-bit
//     arithmetic does, so corners more than 32767 apart give a distorted fill; its row
//     counters do not wrap, so a fill ends after at most 65536 rows.
// Large shapes cost about what they show: a large circle outline computes which of its
// steps can reach the screen and walks only those; a filled circle and an ellipse end
// their walk once no later step can; a triangle's fill stops at the bottom of the screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace graph {

void StartGraphics();  // allocate the back buffer, read font.dat, mode 13h, colour cube
void StopGraphics();   // free the back buffer, back to text mode
void ShowBuffer();     // copy the back buffer to video memory
void ClearBuffer();    // fill the back buffer with the clear colour (0)
inline void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void SetFill(bool filled);
std::int16_t GetMaxX();  // screen width: 320 after StartGraphics
std::int16_t GetMaxY();  // screen height: 200 after StartGraphics

// One pixel: the screen test on the reals, then rounding.
inline void PutPixel(double x, double y);
// The stepped line between the rounded ends, both ends included, the same pixels in
// either direction.
void Line(double x1, double y1, double x2, double y2);
// Outlined: the four edges through both corners, ends included. Filled: one row per
// integer from the rounded smaller y downwards, while the row is below y2 when y1 <= y2,
// or up to and including y1 when y1 > y2; so the two orders of the corners differ by the
// last row.
void Rectangle(double x1, double y1, double x2, double y2);
// Midpoint circle of the rounded radius around the unrounded centre: eight mirrored
// points per step (PutPixel) or, filled, four spans per step.
void Circle(double xc, double yc, double r);
// Two-region midpoint ellipse in reals, with the radii's fractions kept: four mirrored
// points per step or, filled, two spans whose ends and row are rounded first.
void Ellipse(double xc, double yc, double rx, double ry);
// Filled: rows of horizontal Lines between two running positions, advanced before each
// row is drawn; in both modes the three edges as Lines, drawn last.
void Triangle(double x1, double y1, double x2, double y2, double x3, double y3);
// Transparent text from the font table: (x, y) is the top-left pixel of the first 8 x 8
// cell, each next character 8 pixels to the right; only glyph words equal to 1 are ink.
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);

// SetColor and PutPixel are inline (graphlib/putpixel.h, included below): a pixel is too
// little work to pay for two calls. Their bodies read the module state below, which only
// the library's own operations change.
extern std::uint8_t* BackBuffer;  // null while the library holds no buffer
extern std::int16_t MaxX;
extern std::int16_t MaxY;
extern std::uint8_t CurrentColor;

}  // namespace graph

#include "graphlib/putpixel.h"
