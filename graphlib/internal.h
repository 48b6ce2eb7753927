// internal.h - the library's module state and its internal operations. Tests may
// include it; programs use graphlib.h only.
#pragma once

#include <cstdint>

#include "fontfile/fontfile.h"
#include "graphlib/graphlib.h"

namespace graph {

inline constexpr int kWidth = 320;   // row length used for addressing
inline constexpr int kHeight = 200;
inline constexpr int kBufferBytes = kWidth * kHeight;

// Module state, one instance each.
extern std::uint8_t* BackBuffer;     // null when the library holds no buffer
extern std::int16_t MaxX;
extern std::int16_t MaxY;
extern std::uint8_t ClearColor;
extern std::uint8_t CurrentColor;
extern bool FillMode;
extern fontfile::FontTable FontTable;

void LoadFont();       // allocate the back buffer, FillMode off, read font.dat
void SetCubePalette(); // DAC registers 0..215 := the colour cube

void HLine(double xa, double xb, double y);
void VLine(double ya, double yb, double x);
void DrawChar(std::int16_t x0, std::int16_t y0, const fontfile::Glyph& glyph);

// The library's rounding: nearest, halves to even, as a signed 16-bit integer.
std::int16_t RoundLib(double v);

}  // namespace graph
