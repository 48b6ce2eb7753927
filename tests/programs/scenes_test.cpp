// scenes_test.cpp - the twelve scenes, seen through the frames the headless backend
// records while the real driver runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/fontfile.h"
#include "graphdemo/demo.h"
#include "graphlib/internal.h"
#include "pc/headless.h"

namespace {

using Pixels = std::vector<std::uint8_t>;
constexpr int kW = 320;
constexpr int kH = 200;
constexpr std::uint32_t kSeed = 20261222;

// A font in which every glyph is one ink pixel, at column (c / 8) % 8 and row c % 8 of
// its cell. All characters of the scenes' texts get distinct spots, so the pixels of a
// frame tell which character landed in which cell.
std::pair<int, int> MarkerSpot(unsigned char c) { return {(c / 8) % 8, c % 8}; }

fontfile::FontTable MarkerFont() {
  fontfile::FontTable font{};
  for (int c = 0; c < 256; ++c) {
    const auto [x, y] = MarkerSpot(static_cast<unsigned char>(c));
    font[c][x][y] = 1;
  }
  return font;
}

void WriteMarkerFont() { ASSERT_TRUE(fontfile::WriteFile(fontfile::kFileName, MarkerFont())); }
void RemoveFont() { std::remove(fontfile::kFileName); }

// What the marker font puts on the screen for a text at (x, y).
void PaintText(Pixels& frame, int x, int y, std::string_view text, std::uint8_t colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto [gx, gy] = MarkerSpot(static_cast<unsigned char>(text[i]));
    const int px = x + 8 * static_cast<int>(i) + gx;
    const int py = y + gy;
    if (px > 0 && px < kW && py > 0 && py < kH) frame[px + kW * py] = colour;
  }
}

::testing::AssertionResult SameFrame(const Pixels& expected, const std::uint8_t* actual) {
  int differ = 0;
  int first = -1;
  for (int i = 0; i < kW * kH; ++i) {
    if (expected[i] != actual[i]) {
      if (first < 0) first = i;
      ++differ;
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << " pixels differ; first at (" << first % kW << ", " << first / kW
         << "): expected " << int(expected[first]) << ", got " << int(actual[first]);
}

// Runs the whole demonstration on the headless backend; scene s shows frames[s - 1]
// frames (one unless set) before a key ends it. With the font file missing, LoadFont's
// key is scripted too.
struct DemoRun {
  DemoRun() { frames.fill(1); }

  std::array<int, demo::kSceneCount> frames;

  int status = -1;
  pc::headless::Record record;  // a copy: the backend goes when the next one is installed

  void Run(bool font_missing = false) {
    const int total = std::accumulate(frames.begin(), frames.end(), 0);
    pc::headless::Options options;
    options.seed = kSeed;
    options.keep_frames = static_cast<std::size_t>(total) + 1;
    pc::headless::Install(options);
    pc::headless::QueueKeys(font_missing ? "xy" : "x");
    std::size_t due = 0;
    for (int n : frames) {
      due += static_cast<std::size_t>(n);
      pc::headless::QueueKeyAfterFrame(due, ' ');
    }
    status = demo::RunDemo();
    record = pc::headless::Recorded();
    ASSERT_EQ(record.frames.size(), static_cast<std::size_t>(total));
  }

  // Frame k (1-based) of scene s (1-based).
  const Pixels& Frame(int s, int k) const {
    const int before = std::accumulate(frames.begin(), frames.begin() + (s - 1), 0);
    return record.frames.at(static_cast<std::size_t>(before + k - 1)).pixels;
  }
};

// Each test starts with the font table of a program that has just started: a font read
// by an earlier test in the same process must not show through a missing font file.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { graph::FontTable = {}; }
};

using RotatingWords = SceneTest;
using TravellingTitle = SceneTest;
using TextScenes = SceneTest;
using ShapeScenes = SceneTest;

// ---- Text scenes ----

struct WordsAt {
  int frame;
  int press[2], any[2], key[2], cont[2];
};

TEST_F(RotatingWords, FirstTwoFramesPlaceTheWordsFromTheFramesStartAngle) {
  WriteMarkerFont();
  DemoRun run;
  run.frames[0] = 2;
  run.Run();
  const WordsAt cases[] = {
      {1, {210, 150}, {210, 150}, {110, 50}, {110, 50}},
      {2, {209, 150}, {210, 149}, {110, 51}, {111, 50}},
  };
  for (const WordsAt& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    Pixels expected(kW * kH, 0);  // cleared at the start of every frame
    PaintText(expected, c.press[0], c.press[1], "Press", 5);
    PaintText(expected, c.any[0], c.any[1], "any", 5);
    PaintText(expected, c.key[0], c.key[1], "key", 5);
    PaintText(expected, c.cont[0], c.cont[1], "to continue", 5);
    EXPECT_TRUE(SameFrame(expected, run.Frame(1, c.frame).data()));
  }
}

Pixels Panel() {
  Pixels p(kW * kH, 0);
  for (int y = 2; y <= 198; ++y)
    for (int x = 2; x <= 319; ++x) p[x + kW * y] = 49;
  return p;
}

constexpr std::string_view kTitle = "THIS IS AN OUTTEXTXY PROCEDURE";

TEST_F(TravellingTitle, FirstAndSixthFrame) {
  WriteMarkerFont();
  DemoRun run;
  run.frames[1] = 6;
  run.Run();
  struct Case {
    int frame, x, y;
    std::uint8_t colour;
  };
  // Frame 6 begins at A = 0.5: halves away from zero give level 1 (index 43), where
  // halves to even would leave the title black.
  const Case cases[] = {{1, 40, 150, 0}, {6, 30, 150, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    Pixels expected = Panel();
    PaintText(expected, c.x, c.y, kTitle, c.colour);
    EXPECT_TRUE(SameFrame(expected, run.Frame(2, c.frame).data()));
  }
}

TEST_F(TravellingTitle, GreyLevelWrapsPastFive) {
  WriteMarkerFont();
  DemoRun run;
  run.frames[1] = 111;
  run.Run();
  // Frame 10n + 1 begins at A = n (near enough): colour index 43n mod 256.
  const std::pair<int, int> cases[] = {{11, 43}, {21, 86}, {51, 215},
                                       {61, 2},  {71, 45}, {111, 217}};
  const Pixels panel = Panel();
  for (const auto& [frame, colour] : cases) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const Pixels& f = run.Frame(2, frame);
    std::multiset<int> ink;
    for (int i = 0; i < kW * kH; ++i)
      if (f[i] != panel[i]) ink.insert(f[i]);
    EXPECT_EQ(ink.size(), kTitle.size());  // one marker pixel per character
    EXPECT_EQ(ink.count(colour), ink.size());
  }
}

TEST_F(TravellingTitle, BackBufferIsClearedAfterTheFrameIsShown) {
  WriteMarkerFont();
  pc::headless::Install();
  graph::StartGraphics();
  graph::SetFill(true);
  demo::kScenes[1].start();
  demo::kScenes[1].frame();
  const Pixels& shown = pc::headless::Recorded().frames.back().pixels;
  EXPECT_EQ(shown[100 + kW * 100], 49);
  const Pixels empty(kW * kH, 0);
  EXPECT_TRUE(SameFrame(empty, graph::BackBuffer));
  graph::StopGraphics();
}

TEST_F(TextScenes, WithoutTheFontFileTheyRunAndShowNoText) {
  RemoveFont();
  DemoRun run;
  run.frames[0] = 3;
  run.frames[1] = 3;
  run.Run(/*font_missing=*/true);
  EXPECT_EQ(run.status, 0);
  const Pixels black(kW * kH, 0);
  const Pixels panel = Panel();
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_TRUE(SameFrame(black, run.Frame(1, k).data()));
    EXPECT_TRUE(SameFrame(panel, run.Frame(2, k).data()));
  }
  const auto& lines = run.record.lines;  // ... and the run goes on to its closing banner
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Zozuvar Unit v1.0 Demonstration");
}

// ---- Shape scenes ----

// The shape scenes as a reader of their description would write them down: levels r, g,
// b, then the primitive's arguments drawn with these bounds (X = GetMaxX, Y = GetMaxY).
constexpr int X = 320;
constexpr int Y = 200;
using Primitive = std::function<void(const std::vector<double>&)>;
struct ShapeScene {
  int scene;
  bool fill;
  int draws;  // numbers taken from the generator per frame
  std::vector<int> bounds;
  Primitive draw;
};

const std::vector<ShapeScene>& ShapeTable() {
  static const Primitive pixel = [](const std::vector<double>& a) { graph::PutPixel(a[0], a[1]); };
  static const Primitive line = [](const std::vector<double>& a) {
    graph::Line(a[0], a[1], a[2], a[3]);
  };
  static const Primitive rect = [](const std::vector<double>& a) {
    graph::Rectangle(a[0], a[1], a[2], a[3]);
  };
  static const Primitive tri = [](const std::vector<double>& a) {
    graph::Triangle(a[0], a[1], a[2], a[3], a[4], a[5]);
  };
  static const Primitive circle = [](const std::vector<double>& a) {
    graph::Circle(a[0], a[1], a[2]);
  };
  static const Primitive ellipse = [](const std::vector<double>& a) {
    graph::Ellipse(a[0], a[1], a[2], a[3]);
  };
  static const std::vector<ShapeScene> table = {
      {3, true, 5, {X, Y}, pixel},           {4, true, 7, {X, Y, X, Y}, line},
      {5, false, 7, {X, Y, X, Y}, rect},     {6, true, 7, {X, Y, X, Y}, rect},
      {7, true, 9, {X, Y, X, Y, X, Y}, tri}, {8, false, 9, {X, Y, X, Y, X, Y}, tri},
      {9, false, 6, {X, Y, Y}, circle},      {10, false, 7, {X, Y, 100, 100}, ellipse},
      {11, true, 6, {X, Y, Y}, circle},      {12, true, 7, {X, Y, 100, 100}, ellipse},
  };
  return table;
}

// Draws one shape of a scene the way its description says, from the generator.
void ReferenceShape(const ShapeScene& s) {
  const auto r = static_cast<std::uint8_t>(pc::Random(6));
  const auto g = static_cast<std::uint8_t>(pc::Random(6));
  const auto b = static_cast<std::uint8_t>(pc::Random(6));
  graph::SetColor(r, g, b);
  std::vector<double> args;
  for (int bound : s.bounds) args.push_back(pc::Random(bound));
  s.draw(args);
}

// Starts graphics on a fresh headless machine whose generator has the given seed.
void StartSeeded(std::uint32_t seed, std::size_t keep_frames = 2) {
  WriteMarkerFont();
  pc::headless::Options options;
  options.seed = seed;
  options.keep_frames = keep_frames;
  pc::headless::Install(options);
  pc::Randomize();
  graph::StartGraphics();
}

// One scene on its own, set up as the driver sets it up.
void BeginScene(int scene) {
  const demo::Scene& s = demo::kScenes[scene - 1];
  graph::ClearBuffer();
  graph::SetFill(s.fill);
  s.start();
}

TEST_F(ShapeScenes, EachFrameTakesItsNumbersFromTheGenerator) {
  constexpr int kFrames = 4;
  for (const ShapeScene& s : ShapeTable()) {
    SCOPED_TRACE("scene " + std::to_string(s.scene));
    StartSeeded(kSeed);
    BeginScene(s.scene);
    for (int k = 0; k < kFrames; ++k) demo::kScenes[s.scene - 1].frame();
    const int probe = pc::Random(1 << 30);
    graph::StopGraphics();

    // The platform's generator takes one step per call, whatever the bound.
    StartSeeded(kSeed);
    for (int i = 0; i < s.draws * kFrames; ++i) pc::Random(6);
    EXPECT_EQ(pc::Random(1 << 30), probe) << "expected " << s.draws << " numbers per frame";
    graph::StopGraphics();
  }
}

TEST_F(ShapeScenes, FrameKHoldsTheSceneFirstKShapes) {
  // All twelve scenes through the real driver, so the hand-over, the fill modes and the
  // generator running on from scene to scene are all part of the picture.
  constexpr int kShapes = 12;
  DemoRun run;
  run.frames.fill(kShapes);
  WriteMarkerFont();
  run.Run();
  ASSERT_EQ(run.status, 0);

  StartSeeded(kSeed);
  for (const ShapeScene& s : ShapeTable()) {
    SCOPED_TRACE("scene " + std::to_string(s.scene));
    EXPECT_EQ(demo::kScenes[s.scene - 1].fill, s.fill);
    graph::ClearBuffer();
    graph::SetFill(s.fill);
    for (int k = 1; k <= kShapes; ++k) {
      ReferenceShape(s);
      const Pixels& frame = run.Frame(s.scene, k);
      ASSERT_TRUE(SameFrame(Pixels(graph::BackBuffer, graph::BackBuffer + kW * kH), frame.data()))
          << "shape " << k;
    }
    const Pixels& last = run.Frame(s.scene, kShapes);
    EXPECT_GT(kW * kH - std::count(last.begin(), last.end(), 0), 0) << "nothing drawn";
  }
  graph::StopGraphics();
}

TEST_F(ShapeScenes, ColumnZeroAndRowZeroStayUntouched) {
  constexpr int kShapes = 300;
  for (const ShapeScene& s : ShapeTable()) {
    SCOPED_TRACE("scene " + std::to_string(s.scene));
    StartSeeded(kSeed + s.scene);
    BeginScene(s.scene);
    for (int k = 0; k < kShapes; ++k) demo::kScenes[s.scene - 1].frame();
    for (int x = 0; x < kW; ++x) ASSERT_EQ(graph::BackBuffer[x], 0) << "row 0, x " << x;
    for (int y = 0; y < kH; ++y) ASSERT_EQ(graph::BackBuffer[kW * y], 0) << "column 0, y " << y;
    graph::StopGraphics();
  }
}

TEST_F(ShapeScenes, PixelAtCoordinateZeroLeavesTheFrameUnchanged) {
  const ShapeScene& pixels = ShapeTable()[0];
  // Find, from the generator, the first frame whose pixel has x = 0 or y = 0, and one
  // with a visible colour, so that drawing it would show.
  StartSeeded(kSeed);
  int target = 0;
  for (int k = 1; k <= 100000 && target == 0; ++k) {
    const int r = pc::Random(6), g = pc::Random(6), b = pc::Random(6);
    const int x = pc::Random(X), y = pc::Random(Y);
    if ((x == 0 || y == 0) && r + g + b > 0) target = k;
  }
  graph::StopGraphics();
  ASSERT_GT(target, 1);

  StartSeeded(kSeed, static_cast<std::size_t>(target));
  BeginScene(pixels.scene);
  for (int k = 0; k < target; ++k) demo::kScenes[pixels.scene - 1].frame();
  const auto& frames = pc::headless::Recorded().frames;
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(target));
  EXPECT_TRUE(SameFrame(frames[target - 2].pixels, frames[target - 1].pixels.data()));
  graph::StopGraphics();
}

}  // namespace
