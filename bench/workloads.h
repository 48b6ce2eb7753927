// workloads.h - what the benchmarks draw, and the small interface each library under
// test (ours and the peers) implements.
//
// Every workload is a fixed list of items made from a fixed seed, so every library
// draws exactly the same shapes in the same order. One benchmark iteration draws the
// whole list; the time per item is what the table reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// One item of a workload: a shape's integer arguments in the order the drawing call
// takes them, and its colour levels. Text items use v[0], v[1] as the position; a frame
// of scene 1 holds the four word positions in v[0..7]; a frame of scene 2 the title
// position in v[0], v[1] and the title's level in r = g = b.
struct Item {
  int v[8] = {};
  std::uint8_t r = 0, g = 0, b = 0;
  // The palette index the levels select (r*36 + g*6 + b, kept in one byte).
  std::uint8_t Index() const { return std::uint8_t(r * 36 + g * 6 + b); }
};

enum class Work {
  kPixel,
  kLine,
  kRect,
  kRectFill,
  kTriFill,
  kTri,
  kCircle,
  kEllipse,
  kCircleFill,
  kEllipseFill,
  kText,
  kClearCopy,
  kScene1,
  kScene2,
  kCircleFillR1000,
  kCircleFillR10000,
  kCircleR10000,
  kEllipseFillR1000,
  kLine30000,
  kCount
};

// What the fastest conceivable drawing of a workload costs, measured beside it.
enum class Floor {
  kNone,
  kSpans,   // the spans each shape covers, precomputed, stored with one memset each
  kBlock,   // one memset and one memcpy of the 64000-byte frame
  kPoints,  // the same points through the rule written plainly: rounded, tested, stored
};

struct WorkInfo {
  Work work;
  const char* name;
  const char* what;  // one line for the table
  Floor floor;
  int count;  // items in the list
};

const WorkInfo& Info(Work w);
// The items of a workload, always the same for the same workload.
const std::vector<Item>& Items(Work w);

inline constexpr const char* kTitle = "THIS IS AN OUTTEXTXY PROCEDURE";  // 30 characters
inline constexpr const char* kWords[4] = {"Press", "any", "key", "to continue"};

// A library under test. Every library draws into a 320x200 frame of its own.
struct Library {
  const char* name;
  // Prepares the library; false (with a reason) when it cannot run here.
  bool (*start)(std::string& why);
  // Draws items [0, n) of workload w. Everything the workload needs happens inside.
  void (*run)(Work w, const Item* items, std::size_t n);
  // Sets the whole frame to colour 0.
  void (*clear)();
  // The frame as colour-cube indices, 64000 bytes, row by row (for pictures and checks).
  void (*picture)(std::uint8_t* out);
};

const Library& Ours();
#ifdef GRAPH_BENCH_ALLEGRO
const Library& Allegro();
#endif
#ifdef GRAPH_BENCH_SDLGFX
const Library& SdlGfx();
#endif

}  // namespace bench
