// graphlib.h - a graphics library for the VGA's 320x200, 256-colour mode.
//
// What it owns: one back buffer of 64000 bytes (pixel (x, y) is byte x + 320*y, top row
// first; each byte a palette index), the screen size MaxX x MaxY used for clipping
// (320 x 200 after StartGraphics, 0 x 0 before), the current colour, the clear colour
// (always 0), the fill mode and the font table read from font.dat. There is one instance
// of each; the library is single-threaded.
//
// Drawing writes the back buffer only; ShowBuffer copies it to the screen in one block.
// Colour: SetColor(r, g, b) takes levels 0..5 and selects index r*36 + g*6 + b (mod 256);
// StartGraphics programs indices 0..215 as that colour cube.
//
// Coordinates are reals. The library rounds them to the nearest integer, halves to even
// (0.5 -> 0, 1.5 -> 2). A pixel is drawn only where it passes the screen test
// 0 < x < MaxX and 0 < y < MaxY and its rounded position is on the screen: at integer
// coordinates column 0 and row 0 are never drawn. Nothing is validated and no error is
// reported: off-screen pixels are skipped.
//
// Calls made while the library holds no back buffer (before StartGraphics, after
// StopGraphics) draw nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace graph {

void StartGraphics();  // allocate the back buffer, read font.dat, mode 13h, colour cube
void StopGraphics();   // free the back buffer, back to text mode
void ShowBuffer();     // copy the back buffer to video memory
void ClearBuffer();    // fill the back buffer with the clear colour (0)
void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void SetFill(bool filled);
std::int16_t GetMaxX();  // screen width: 320 after StartGraphics
std::int16_t GetMaxY();  // screen height: 200 after StartGraphics

void PutPixel(double x, double y);
void Line(double x1, double y1, double x2, double y2);
void Rectangle(double x1, double y1, double x2, double y2);
void Circle(double xc, double yc, double r);
void Ellipse(double xc, double yc, double rx, double ry);
void Triangle(double x1, double y1, double x2, double y2, double x3, double y3);
// Transparent text from the font table, 8 pixels per character; the first 255
// characters of text are drawn.
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);

}  // namespace graph
