// graph_fixture.h - shared helpers for the drawing tests: a started library on the
// headless backend, and ways to look at the back buffer (pixel lists, text art).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graphlib/internal.h"
#include "pc/headless.h"

namespace testing_graph {

using Pixel = std::pair<int, int>;  // (x, y)
using Pixels = std::vector<Pixel>;

inline constexpr std::uint8_t kInk = 77;

// The library started on the headless backend (the missing font.dat costs one key),
// the frame cleared to 0 and the colour set to kInk.
class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph::FontTable = {};  // module state outlives a test
    pc::headless::Install();
    pc::headless::QueueKeys("k");
    graph::StartGraphics();
    graph::ClearBuffer();
    graph::CurrentColor = kInk;
  }
  void TearDown() override {
    if (graph::BackBuffer != nullptr) graph::StopGraphics();
    graph::FontTable = {};
  }

  static std::uint8_t At(int x, int y) { return graph::BackBuffer[x + 320 * y]; }

  // Every non-zero pixel of the frame, row by row.
  static Pixels Lit() {
    Pixels out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (At(x, y) != 0) out.emplace_back(x, y);
    return out;
  }

  // The w x h block at (x0, y0) as text art, one line per row: '#' set, '.' clear.
  static std::string Art(int x0, int y0, int w, int h) {
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) s += At(x, y) != 0 ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

// Sorts a pixel list into the row-by-row order Lit() gives.
inline Pixels RowOrder(Pixels p) {
  std::sort(p.begin(), p.end(), [](const Pixel& a, const Pixel& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  return p;
}

// The pixels of a horizontal run from x0 to x1 on row y, or a vertical run.
inline Pixels Row(int x0, int x1, int y) {
  Pixels p;
  for (int x = x0; x <= x1; ++x) p.emplace_back(x, y);
  return p;
}
inline Pixels Column(int x, int y0, int y1) {
  Pixels p;
  for (int y = y0; y <= y1; ++y) p.emplace_back(x, y);
  return p;
}

}  // namespace testing_graph
