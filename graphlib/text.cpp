// text.cpp - transparent bitmap text from the font table.
//
// A cell is 8 x 8 pixels at 16-bit integer positions; glyph words are read column by
// column and only a word of exactly 1 is ink, so the cell's other pixels keep what the
// frame held. Positions are 16-bit sums that wrap, as the advance of 8 per character
// does. Being integers, they never reach column 0 or row 0.
#include "graphlib/internal.h"

namespace graph {

void DrawChar(std::int16_t x0, std::int16_t y0, const fontfile::Glyph& glyph) {
  if (BackBuffer == nullptr) return;
  const int bx = BoundX();
  for (int x = 0; x <= 7; ++x) {
    const std::int16_t px = std::int16_t(x0 + x);
    if (px < 1 || px >= bx) continue;  // PutPixel would refuse the whole column
    for (int y = 0; y <= 7; ++y)
      if (glyph[x][y] == 1) PutPixel(px, std::int16_t(y0 + y));
  }
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  if (BackBuffer == nullptr) return;
  const std::size_t n = text.size() < 255 ? text.size() : 255;
  std::int16_t cx = x;
  for (std::size_t i = 0; i < n; ++i) {
    DrawChar(cx, y, FontTable[static_cast<unsigned char>(text[i])]);
    cx = std::int16_t(cx + 8);
  }
}

}  // namespace graph
