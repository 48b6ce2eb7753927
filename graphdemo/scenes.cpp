// scenes.cpp - the twelve scenes' start values and frames.
//
// Scenes 1 and 2 show the bitmap text: four words circling the middle of the screen,
// then a title wandering over a filled panel. Scenes 3 to 12 add one random shape per
// frame to a buffer that is never cleared, so the picture fills up until a key comes.
//
// The text scenes round with their own rule, halves away from zero (RoundHalfAway), not
// the library's halves-to-even: the first frames land on different pixels otherwise.
#include <cmath>
#include <cstdint>

#include "graphdemo/demo.h"
#include "graphlib/graphlib.h"
#include "pc/pc.h"

namespace demo {

double Angle = 0.0;
std::int16_t CenterX = 0;
std::int16_t CenterY = 0;

namespace {

// Nearest integer, halves away from zero: 2.5 -> 3, -2.5 -> -3. llround never traps on
// huge values (unlike a cast), so an Angle that has grown for days stays harmless.
long long RoundHalfAway(double v) { return std::llround(v); }

// The demo's 16-bit and byte quantities keep the low bits of the rounded value.
std::int16_t ToInt16(long long v) { return static_cast<std::int16_t>(v); }
std::uint8_t ToLevel(long long v) { return static_cast<std::uint8_t>(v); }

// ---- Scene 1: rotating words ----

void RotatingWordsStart() {
  Angle = 0.0;
  CenterX = 160;
  CenterY = 100;
}

void RotatingWordsFrame() {
  graph::ClearBuffer();

  // All four positions come from the angle the frame began with; the parentheses fix
  // the order of the additions, which decides the rounding near halves.
  const double a = Angle;
  const double cx = CenterX;
  const double cy = CenterY;
  const double pressX = (cx + 50.0 * std::cos(a)) - 50.0 * std::sin(a);
  const double pressY = (cy + 50.0 * std::sin(a)) + 50.0 * std::cos(a);
  const double anyX = (cx + 50.0 * std::cos(-a)) - 50.0 * std::sin(-a);
  const double anyY = (cy + 50.0 * std::sin(-a)) + 50.0 * std::cos(-a);
  const double keyX = (cx - 50.0 * std::cos(-a)) + 50.0 * std::sin(-a);
  const double keyY = (cy - 50.0 * std::sin(-a)) - 50.0 * std::cos(-a);
  const double contX = (cx - 50.0 * std::cos(a)) + 50.0 * std::sin(a);
  const double contY = (cy - 50.0 * std::sin(a)) - 50.0 * std::cos(a);

  Angle = a + 0.01;

  graph::SetColor(0, 0, 5);  // pure blue, index 5
  graph::OutTextXY(ToInt16(RoundHalfAway(pressX)), ToInt16(RoundHalfAway(pressY)), "Press");
  graph::OutTextXY(ToInt16(RoundHalfAway(anyX)), ToInt16(RoundHalfAway(anyY)), "any");
  graph::OutTextXY(ToInt16(RoundHalfAway(keyX)), ToInt16(RoundHalfAway(keyY)), "key");
  graph::OutTextXY(ToInt16(RoundHalfAway(contX)), ToInt16(RoundHalfAway(contY)), "to continue");
  graph::ShowBuffer();
}

// ---- Scene 2: travelling title ----

void TravellingTitleStart() { Angle = 0.0; }

void TravellingTitleFrame() {
  const double a = Angle;

  graph::SetColor(1, 2, 1);  // index 49
  graph::Rectangle(2, 2, 319, 199);

  // Levels above 5 are passed on as they are: from n = 6 on the index wraps (43n mod 256).
  const std::uint8_t n = ToLevel(RoundHalfAway(a));
  graph::SetColor(n, n, n);

  CenterX = ToInt16(RoundHalfAway(((1.0 - std::sin(a)) * 20.0) + 20.0));
  const double wobble = std::sin(a / 3.0) * 10.0;  // computed first, added last
  CenterY = ToInt16(RoundHalfAway(((std::cos(a / 2.0) * 50.0) + 100.0) + wobble));
  graph::OutTextXY(CenterX, CenterY, "THIS IS AN OUTTEXTXY PROCEDURE");

  graph::ShowBuffer();
  Angle = a + 0.1;
  graph::ClearBuffer();
}

// ---- Scenes 3 to 12: one random shape per frame ----
//
// Every random value is drawn into its own named local, in the order the shape takes its
// arguments: the order of evaluation of function arguments is unspecified in C++, and the
// generator's sequence must map onto the arguments the same way on every compiler.

// Bounds are asked of the library at every draw.
double RandomX() { return pc::Random(graph::GetMaxX()); }
double RandomY() { return pc::Random(graph::GetMaxY()); }

void SetRandomColor() {
  const auto r = static_cast<std::uint8_t>(pc::Random(6));
  const auto g = static_cast<std::uint8_t>(pc::Random(6));
  const auto b = static_cast<std::uint8_t>(pc::Random(6));
  graph::SetColor(r, g, b);
}

void PixelFrame() {
  SetRandomColor();
  const double x = RandomX();
  const double y = RandomY();
  graph::PutPixel(x, y);
  graph::ShowBuffer();
}

void LineFrame() {
  SetRandomColor();
  const double x1 = RandomX();
  const double y1 = RandomY();
  const double x2 = RandomX();
  const double y2 = RandomY();
  graph::Line(x1, y1, x2, y2);
  graph::ShowBuffer();
}

// Outlined in scene 5 and filled in scene 6: the driver sets the fill mode.
void RectangleFrame() {
  SetRandomColor();
  const double x1 = RandomX();
  const double y1 = RandomY();
  const double x2 = RandomX();
  const double y2 = RandomY();
  graph::Rectangle(x1, y1, x2, y2);
  graph::ShowBuffer();
}

void TriangleFrame() {
  SetRandomColor();
  const double x1 = RandomX();
  const double y1 = RandomY();
  const double x2 = RandomX();
  const double y2 = RandomY();
  const double x3 = RandomX();
  const double y3 = RandomY();
  graph::Triangle(x1, y1, x2, y2, x3, y3);
  graph::ShowBuffer();
}

void CircleFrame() {
  SetRandomColor();
  const double xc = RandomX();
  const double yc = RandomY();
  const double r = pc::Random(graph::GetMaxY());  // 0..199: may reach far off the screen
  graph::Circle(xc, yc, r);
  graph::ShowBuffer();
}

void EllipseFrame() {
  SetRandomColor();
  const double xc = RandomX();
  const double yc = RandomY();
  const double rx = pc::Random(100);
  const double ry = pc::Random(100);
  graph::Ellipse(xc, yc, rx, ry);
  graph::ShowBuffer();
}

void NoStart() {}

}  // namespace

const std::array<Scene, kSceneCount> kScenes{{
    {"rotating words", true, RotatingWordsStart, RotatingWordsFrame},
    {"travelling title", true, TravellingTitleStart, TravellingTitleFrame},
    {"pixels", true, NoStart, PixelFrame},
    {"lines", true, NoStart, LineFrame},
    {"rectangle outlines", false, NoStart, RectangleFrame},
    {"filled rectangles", true, NoStart, RectangleFrame},
    {"filled triangles", true, NoStart, TriangleFrame},
    {"triangle outlines", false, NoStart, TriangleFrame},
    {"circle outlines", false, NoStart, CircleFrame},
    {"ellipse outlines", false, NoStart, EllipseFrame},
    {"filled circles", true, NoStart, CircleFrame},
    {"filled ellipses", true, NoStart, EllipseFrame},
}};

}  // namespace demo
