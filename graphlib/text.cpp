// text.cpp - placeholder until it lands.
#include "graphlib/internal.h"

namespace graph {
void DrawChar(std::int16_t, std::int16_t, const fontfile::Glyph&) {}
void OutTextXY(std::int16_t, std::int16_t, std::string_view) {}
}  // namespace graph
