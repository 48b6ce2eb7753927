// text.cpp - transparent bitmap text from the font table.
//
// A cell is 8 x 8 pixels at 16-bit integer positions; glyph words are read column by
// column and only a word of exactly 1 is ink, so the cell's other pixels keep what the
// frame held. Positions are 16-bit sums that wrap, as the advance of 8 per character
// does. Being integers, they never reach column 0 or row 0.
//
// A glyph is turned into eight column masks (bit y set where the word at row y is 1),
// sixteen words at a time where the processor compares them in one step; the rows of the
// cell that pass the screen test form one more mask, so each column stores just its ink
// pixels on the screen, the same pixels PutPixel would store one by one.
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphlib/internal.h"

namespace graph {

namespace {

void InkMasks(const fontfile::Glyph& glyph, unsigned masks[8]) {
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi16(1);
  for (std::size_t x = 0; x < 8; x += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyph[x].data()));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyph[x + 1].data()));
    // Each word becomes 0xFFFF (ink) or 0; packed to bytes, one bit per word.
    const unsigned bits = unsigned(
        _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, one), _mm_cmpeq_epi16(b, one))));
    masks[x] = bits & 0xFFu;
    masks[x + 1] = bits >> 8;
  }
#else
  for (std::size_t x = 0; x < 8; ++x) {
    masks[x] = 0;
    for (std::size_t y = 0; y < 8; ++y)
      if (glyph[x][y] == 1) masks[x] |= 1u << y;
  }
#endif
}

void DrawGlyph(const detail::Target& t, std::int16_t x0, std::int16_t y0,
               const fontfile::Glyph& glyph) {
  unsigned masks[8];
  InkMasks(glyph, masks);
  // Rows y of the cell whose screen row 1 <= y0 + y < MaxY (a 16-bit sum).
  unsigned rows = 0;
  if (y0 >= 1 && y0 + 7 < t.by) {
    rows = 0xFFu;
  } else {
    for (int y = 0; y < 8; ++y) {
      const std::int16_t py = std::int16_t(y0 + y);
      if (t.RowOnScreen(py)) rows |= 1u << y;
    }
  }
  if (rows == 0) return;
  for (int x = 0; x < 8; ++x) {
    const std::int16_t px = std::int16_t(x0 + x);
    if (!t.ColumnOnScreen(px)) continue;  // PutPixel would refuse the whole column
    // Rows that pass lie in 1..199 and are y0 + y without a wrap.
    for (unsigned m = masks[x] & rows; m != 0; m &= m - 1) t.Put(px, y0 + std::countr_zero(m));
  }
}

}  // namespace

void DrawChar(std::int16_t x0, std::int16_t y0, const fontfile::Glyph& glyph) {
  if (BackBuffer == nullptr) return;
  DrawGlyph(detail::Target(), x0, y0, glyph);
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  if (BackBuffer == nullptr) return;
  const detail::Target t;
  const std::size_t n = text.size() < 255 ? text.size() : 255;
  std::int16_t cx = x;
  for (std::size_t i = 0; i < n; ++i) {
    DrawGlyph(t, cx, y, FontTable[static_cast<unsigned char>(text[i])]);
    cx = std::int16_t(cx + 8);
  }
}

}  // namespace graph
