// stubs.cpp - placeholders until the primitives land.
#include "graphlib/internal.h"

namespace graph {
// Gives the drawing calls empty bodies, so callers link and run but no pixel is stored; arguments
// are ignored, and RoundLib yields 0 for every input.
std::int16_t RoundLib(double) { return 0; }
void PutPixel(double, double) {}
void HLine(double, double, double) {}
void VLine(double, double, double) {}
void Line(double, double, double, double) {}
void Rectangle(double, double, double, double) {}
void Circle(double, double, double) {}
void Ellipse(double, double, double, double) {}
// Same signature as the definition in triangle.cpp, and a program may hold only one of the two;
// DrawChar and OutTextXY stand likewise to text.cpp.
void Triangle(double, double, double, double, double, double) {}
void DrawChar(std::int16_t, std::int16_t, const fontfile::Glyph&) {}
void OutTextXY(std::int16_t, std::int16_t, std::string_view) {}
}  // namespace graph
