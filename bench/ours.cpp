// ours.cpp - the workloads drawn through our library, exactly as the demonstration
// calls it: one SetColor with three levels, then the primitive with real arguments.
//
// The frames go to a platform backend that shows nothing and records nothing, so
// ShowBuffer costs the library's copy and no more; the font is written to a scratch
// directory as font.dat and loaded by StartGraphics like any font.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/workloads.h"
#include "fontfile/fontfile.h"
#include "graphlib/graphlib.h"
#include "graphlib/internal.h"
#include "pc/headless.h"

namespace bench {
namespace {

// The text workloads draw with the toolkit's own font (bgi/font8x8.txt: "=== <code>"
// and then eight rows of "#" and "."), written out as font.dat and loaded by
// StartGraphics like any font. Should the file be missing, a made-up font stands in:
// about a third of each 7 x 7 cell inked, much as a real 8 x 8 font.
fontfile::FontTable MadeUpFont() {
  fontfile::FontTable t{};
  std::uint32_t h = 12345;
  for (int c = 0; c < 256; ++c) {
    if (c == 0 || c == ' ') continue;
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 7; ++y) {
        h = h * 1103515245u + 12345u;
        if ((h >> 16) % 100 < 33) t[c][x][y] = 1;
      }
  }
  return t;
}

fontfile::FontTable BenchFont() {
#ifdef GRAPH_BENCH_FONT
  std::ifstream in(GRAPH_BENCH_FONT);
  fontfile::FontTable t{};
  int glyphs = 0, code = -1, row = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== ", 0) == 0) {
      code = std::atoi(line.c_str() + 4);
      row = 0;
      if (code >= 0 && code < 256) ++glyphs;
      continue;
    }
    if (code < 0 || code > 255 || row > 7 || line.size() < 8) continue;
    for (int x = 0; x < 8; ++x) t[code][x][row] = line[x] == '#' ? 1 : 0;
    ++row;
  }
  if (glyphs == 256) return t;
  std::fprintf(stderr, "graph_bench: %s unreadable, using a made-up font\n", GRAPH_BENCH_FONT);
#endif
  return MadeUpFont();
}

bool Start(std::string& why) {
  // Shows nothing, records nothing, never paces: the benchmark measures the library.
  pc::headless::Options quiet;
  quiet.record = false;
  pc::headless::Install(quiet);
  namespace fs = std::filesystem;
  char dir[] = "/tmp/graph_bench.XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    why = "cannot make a scratch directory";
    return false;
  }
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const bool written = fontfile::WriteFile(fontfile::kFileName, BenchFont());
  if (written) graph::StartGraphics();
  fs::current_path(old);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  if (!written) {
    why = "cannot write font.dat";
    return false;
  }
  graph::ClearBuffer();
  return true;
}

void Colour(const Item& it) { graph::SetColor(it.r, it.g, it.b); }

void Run(Work w, const Item* items, std::size_t n) {
  const Item* end = items + n;
  switch (w) {
    case Work::kPixel:
      for (const Item* it = items; it != end; ++it) {
        Colour(*it);
        graph::PutPixel(it->v[0], it->v[1]);
      }
      break;
    case Work::kLine:
    case Work::kLine30000:
      for (const Item* it = items; it != end; ++it) {
        Colour(*it);
        graph::Line(it->v[0], it->v[1], it->v[2], it->v[3]);
      }
      break;
    case Work::kRect:
    case Work::kRectFill:
      graph::SetFill(w == Work::kRectFill);
      for (const Item* it = items; it != end; ++it) {
        Colour(*it);
        graph::Rectangle(it->v[0], it->v[1], it->v[2], it->v[3]);
      }
      break;
    case Work::kTri:
    case Work::kTriFill:
      graph::SetFill(w == Work::kTriFill);
      for (const Item* it = items; it != end; ++it) {
        Colour(*it);
        graph::Triangle(it->v[0], it->v[1], it->v[2], it->v[3], it->v[4], it->v[5]);
      }
      break;
    case Work::kCircle:
    case Work::kCircleFill:
    case Work::kCircleFillR1000:
    case Work::kCircleFillR10000:
    case Work::kCircleR10000:
      graph::SetFill(w != Work::kCircle && w != Work::kCircleR10000);
      for (const Item* it = items; it != end; ++it) {
        Colour(*it);
        graph::Circle(it->v[0], it->v[1], it->v[2]);
      }
      break;
    case Work::kEllipse:
    case Work::kEllipseFill:
    case Work::kEllipseFillR1000:
      graph::SetFill(w != Work::kEllipse);
      for (const Item* it = items; it != end; ++it) {
        Colour(*it);
        graph::Ellipse(it->v[0], it->v[1], it->v[2], it->v[3]);
      }
      break;
    case Work::kText:
      for (const Item* it = items; it != end; ++it) {
        Colour(*it);
        graph::OutTextXY(std::int16_t(it->v[0]), std::int16_t(it->v[1]), kTitle);
      }
      break;
    case Work::kClearCopy:
      for (const Item* it = items; it != end; ++it) {
        graph::ClearBuffer();
        graph::ShowBuffer();
      }
      break;
    case Work::kScene1:
      for (const Item* it = items; it != end; ++it) {
        graph::ClearBuffer();
        Colour(*it);
        for (int k = 0; k < 4; ++k)
          graph::OutTextXY(std::int16_t(it->v[2 * k]), std::int16_t(it->v[2 * k + 1]), kWords[k]);
        graph::ShowBuffer();
      }
      break;
    case Work::kScene2:
      graph::SetFill(true);
      for (const Item* it = items; it != end; ++it) {
        graph::SetColor(1, 2, 1);
        graph::Rectangle(2, 2, 319, 199);
        Colour(*it);
        graph::OutTextXY(std::int16_t(it->v[0]), std::int16_t(it->v[1]), kTitle);
        graph::ShowBuffer();
        graph::ClearBuffer();
      }
      break;
    case Work::kCount: break;
  }
}

void Clear() { graph::ClearBuffer(); }

void Picture(std::uint8_t* out) {
  if (graph::BackBuffer != nullptr) std::memcpy(out, graph::BackBuffer, graph::kBufferBytes);
}

const Library kOurs{"ours", Start, Run, Clear, Picture};

}  // namespace

const Library& Ours() { return kOurs; }

}  // namespace bench
