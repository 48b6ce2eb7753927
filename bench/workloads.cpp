// workloads.cpp - the fixed lists of items every library draws.
//
// The shape workloads follow the demonstration's random shapes: levels random(6) each,
// x random(320), y random(200), circle radius random(200), ellipse radii random(100).
// The far workloads put shapes mostly off the screen, so that a library whose cost
// follows the visible work stands out from one that walks every off-screen point.
#include "bench/workloads.h"

#include <array>
#include <cmath>

namespace bench {
namespace {

// splitmix64: the same numbers on every platform and compiler.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  int operator()(int n) { return int(Next() % std::uint64_t(n)); }

 private:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

constexpr int kShapes = 100000;

const std::array<WorkInfo, std::size_t(Work::kCount)> kInfo{{
    {Work::kPixel, "pixel", "pixel", Floor::kPoints, kShapes},
    {Work::kLine, "line", "line", Floor::kNone, kShapes},
    {Work::kRect, "rect", "rectangle outline", Floor::kNone, kShapes},
    {Work::kRectFill, "rect_fill", "filled rectangle", Floor::kSpans, kShapes},
    {Work::kTriFill, "tri_fill", "filled triangle", Floor::kSpans, kShapes},
    {Work::kTri, "tri", "triangle outline", Floor::kNone, kShapes},
    {Work::kCircle, "circle", "circle outline, r 0..199", Floor::kNone, kShapes},
    {Work::kEllipse, "ellipse", "ellipse outline, radii 0..99", Floor::kNone, kShapes},
    {Work::kCircleFill, "circle_fill", "filled circle, r 0..199", Floor::kSpans, kShapes},
    {Work::kEllipseFill, "ellipse_fill", "filled ellipse, radii 0..99", Floor::kSpans, kShapes},
    {Work::kText, "text", "text, 30 characters", Floor::kNone, 20000},
    {Work::kClearCopy, "clear_copy", "clear + copy of the frame", Floor::kBlock, 2000},
    {Work::kScene1, "scene1", "frame of scene 1 (rotating words)", Floor::kNone, 2000},
    {Work::kScene2, "scene2", "frame of scene 2 (travelling title)", Floor::kNone, 2000},
    {Work::kCircleFillR1000, "circle_fill_r1000", "filled circle r 1000, top arc on screen",
     Floor::kSpans, 2000},
    {Work::kCircleFillR10000, "circle_fill_r10000", "filled circle r 10000, top arc on screen",
     Floor::kSpans, 2000},
    {Work::kCircleR10000, "circle_r10000", "circle outline r 10000, top arc on screen",
     Floor::kNone, 2000},
    {Work::kEllipseFillR1000, "ellipse_fill_r1000", "filled ellipse 1000 x 1000, top arc on screen",
     Floor::kSpans, 2000},
    {Work::kLine30000, "line_30000", "line, ends at +-30000, across the screen", Floor::kNone,
     20000},
}};

std::vector<Item> Make(Work w) {
  // Each workload has a seed of its own, so adding one changes no other.
  Random random(0x5EED0000u + unsigned(w));
  const int n = Info(w).count;
  std::vector<Item> items(static_cast<std::size_t>(n));
  double angle = 0.0;  // the text scenes advance it frame by frame, as the demo does
  for (int i = 0; i < n; ++i) {
    Item& it = items[std::size_t(i)];
    if (w == Work::kScene1) {
      // Halves away from zero, as the demonstration rounds its own positions.
      const double a = angle, cx = 160, cy = 100;
      const double pos[8] = {
          (cx + 50.0 * std::cos(a)) - 50.0 * std::sin(a),
          (cy + 50.0 * std::sin(a)) + 50.0 * std::cos(a),
          (cx + 50.0 * std::cos(-a)) - 50.0 * std::sin(-a),
          (cy + 50.0 * std::sin(-a)) + 50.0 * std::cos(-a),
          (cx - 50.0 * std::cos(-a)) + 50.0 * std::sin(-a),
          (cy - 50.0 * std::sin(-a)) - 50.0 * std::cos(-a),
          (cx - 50.0 * std::cos(a)) + 50.0 * std::sin(a),
          (cy - 50.0 * std::sin(a)) - 50.0 * std::cos(a),
      };
      for (int k = 0; k < 8; ++k) it.v[k] = int(std::round(pos[k]));
      it.r = 0, it.g = 0, it.b = 5;
      angle += 0.01;
      continue;
    }
    if (w == Work::kScene2) {
      const double a = angle;
      const int level = int(std::round(a));
      it.v[0] = int(std::round(((1.0 - std::sin(a)) * 20.0) + 20.0));
      it.v[1] = int(std::round(((std::cos(a / 2.0) * 50.0) + 100.0) + (std::sin(a / 3.0) * 10.0)));
      it.r = it.g = it.b = std::uint8_t(level);
      angle += 0.1;
      continue;
    }
    it.r = std::uint8_t(random(6));
    it.g = std::uint8_t(random(6));
    it.b = std::uint8_t(random(6));
    int* v = it.v;
    switch (w) {
      case Work::kPixel: v[0] = random(320), v[1] = random(200); break;
      case Work::kLine:
      case Work::kRect:
      case Work::kRectFill:
        v[0] = random(320), v[1] = random(200), v[2] = random(320), v[3] = random(200);
        break;
      case Work::kTri:
      case Work::kTriFill:
        for (int k = 0; k < 6; k += 2) v[k] = random(320), v[k + 1] = random(200);
        break;
      case Work::kCircle:
      case Work::kCircleFill: v[0] = random(320), v[1] = random(200), v[2] = random(200); break;
      case Work::kEllipse:
      case Work::kEllipseFill:
        v[0] = random(320), v[1] = random(200), v[2] = random(100), v[3] = random(100);
        break;
      case Work::kText:
        // The 240-pixel title placed anywhere it fits on the screen.
        v[0] = random(320 - 240 + 1), v[1] = random(200 - 8 + 1);
        break;
      case Work::kCircleFillR1000:
      case Work::kCircleFillR10000:
      case Work::kCircleR10000: {
        const int r = w == Work::kCircleFillR1000 ? 1000 : 10000;
        // The top of the circle lies on a random row; the centre is far below.
        v[0] = random(320), v[2] = r, v[1] = random(200) + r;
        break;
      }
      case Work::kEllipseFillR1000:
        v[0] = random(320), v[2] = 1000, v[3] = 1000, v[1] = random(200) + 1000;
        break;
      case Work::kLine30000:
        if (i % 2 == 0) {  // shallow: from far left to far right
          v[0] = -30000, v[1] = random(200), v[2] = 30000, v[3] = random(200);
        } else {  // steep: from far above to far below
          v[0] = random(320), v[1] = -30000, v[2] = random(320), v[3] = 30000;
        }
        break;
      default:  // kClearCopy: no arguments
        break;
    }
  }
  return items;
}

}  // namespace

const WorkInfo& Info(Work w) { return kInfo[std::size_t(w)]; }

const std::vector<Item>& Items(Work w) {
  static std::array<std::vector<Item>, std::size_t(Work::kCount)> lists;
  std::vector<Item>& list = lists[std::size_t(w)];
  if (list.empty()) list = Make(w);
  return list;
}

}  // namespace bench
