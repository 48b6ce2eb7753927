// reference.h - a plain, literal transcription of the library's pixel rules, walking every
// pixel exactly as the rules are worded, on a canvas of its own. The differential tests
// run the same calls through the library and through this and compare the frames byte
// for byte; the library may be as clever as it likes as long as the bytes agree.
//
// Only the choices the library makes for values the rules leave open are added here,
// written out just as plainly: ends beyond the 16-bit range saturate, a NaN argument
// draws nothing, and the 16-bit row counter of a filled rectangle stops at 32767 instead
// of wrapping.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "fontfile/fontfile.h"

namespace ref {

struct RefCanvas {
  std::array<std::uint8_t, 64000> buffer{};
  std::int16_t MaxX = 320;
  std::int16_t MaxY = 200;
  std::uint8_t color = 0;
  bool fill = false;
  fontfile::FontTable font{};
};

// Nearest integer, halves to the even neighbour, saturated to -32768..32767; NaN gives 0.
std::int16_t RefRound(double v);

void RefPutPixel(RefCanvas& c, double x, double y);
void RefHLine(RefCanvas& c, double xa, double xb, double y);
void RefVLine(RefCanvas& c, double ya, double yb, double x);
void RefLine(RefCanvas& c, double x1, double y1, double x2, double y2);
void RefRectangle(RefCanvas& c, double x1, double y1, double x2, double y2);
void RefDrawChar(RefCanvas& c, std::int16_t x0, std::int16_t y0, const fontfile::Glyph& glyph);
void RefOutTextXY(RefCanvas& c, std::int16_t x, std::int16_t y, std::string_view text);

}  // namespace ref
