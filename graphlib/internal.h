// internal.h - the library's module state and its internal operations. Tests may
// include it; programs use graphlib.h only. (The rounding, the screen test, the clipping
// and the stores that every operation draws through are in stores.h.)
#pragma once

#include <cstdint>

#include "fontfile/fontfile.h"
#include "graphlib/graphlib.h"
#include "graphlib/stores.h"

namespace graph {

// Module state, one instance each.
// (BackBuffer, MaxX, MaxY and CurrentColor are declared in graphlib.h.)
// Internal: hidden from the library's exported interface (GRAPH_INTERNAL, stores.h).
extern std::uint8_t ClearColor GRAPH_INTERNAL;
extern bool FillMode GRAPH_INTERNAL;
extern fontfile::FontTable FontTable GRAPH_INTERNAL;

GRAPH_INTERNAL void LoadFont();        // allocate the back buffer, FillMode off, read font.dat
GRAPH_INTERNAL void SetCubePalette();  // DAC registers 0..215 := the colour cube

GRAPH_INTERNAL void HLine(double xa, double xb, double y);
GRAPH_INTERNAL void VLine(double ya, double yb, double x);
GRAPH_INTERNAL void DrawChar(std::int16_t x0, std::int16_t y0, const fontfile::Glyph& glyph);

}  // namespace graph
