// The display surface: start and stop, the colour cube, SetColor, clearing and showing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "graphlib/graphlib.h"
#include "graphlib/internal.h"
#include "pc/headless.h"

namespace {

using pc::headless::Recorded;

// Exercises starting and stopping graphics, the palette and colour index, clearing and showing the
// back buffer, and font loading. Each test runs against a headless screen whose recorder keeps the
// modes, frames, text lines and keys that the assertions read. Set-up deletes any font file and
// installs that screen; tear-down stops graphics if a test left a buffer behind. The library's
// state is global, so tests set or reset the parts they depend on.
class Surface : public ::testing::Test {
 protected:
  void SetUp() override {
    std::remove("font.dat");
    pc::headless::Install();
  }
  void TearDown() override {
    if (graph::BackBuffer != nullptr) graph::StopGraphics();
  }
  static void Start() {
    pc::headless::QueueKeys("k");  // the key the missing-font message waits for
    graph::StartGraphics();
  }
};

TEST_F(Surface, ScreenSizeIsZeroBeforeStartAndFullAfter) {
  // The size outlives a stop, so an earlier test in the same process may have left 320 and 200
  // here.
  graph::MaxX = 0;
  graph::MaxY = 0;
  EXPECT_EQ(graph::GetMaxX(), 0);
  EXPECT_EQ(graph::GetMaxY(), 0);
  Start();
  EXPECT_EQ(graph::GetMaxX(), 320);
  EXPECT_EQ(graph::GetMaxY(), 200);
}

TEST_F(Surface, SetColorSelectsCubeIndexModulo256) {
  // The index is r * 36 + g * 6 + b, kept to 8 bits: 7, 1, 1 makes 259 and wraps to 3. No Start is
  // needed, as only CurrentColor is checked.
  struct Case {
    std::uint8_t r, g, b, index;
  } cases[] = {{0, 0, 0, 0},
               {1, 2, 3, 51},
               {5, 5, 5, 215},
               {6, 0, 0, 216},
               {7, 1, 1, 3},
               {1, 1, 1, 43},
               {255, 255, 255, std::uint8_t(255 * 43)}};
  for (const Case& c : cases) {
    graph::SetColor(c.r, c.g, c.b);
    EXPECT_EQ(graph::CurrentColor, c.index) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST_F(Surface, ColourCubeShowsEveryLevelAtMultiplesOf51) {
  Start();
  // The palette is copied once, after Start has programmed it.
  const pc::Palette dac = pc::headless::Screen().dac;
  for (int r = 0; r <= 5; ++r)
    for (int g = 0; g <= 5; ++g)
      for (int b = 0; b <= 5; ++b) {
        const pc::Rgb want{std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51)};
        ASSERT_EQ(dac[r * 36 + g * 6 + b], want) << r << g << b;
      }
  EXPECT_EQ(dac[43], (pc::Rgb{51, 51, 51}));
  EXPECT_EQ(dac[180], (pc::Rgb{255, 0, 0}));
  // Registers the library never programs keep the mode's default palette.
  const pc::Palette def = pc::DefaultPalette(pc::kMode13h);
  // Six levels in three channels take 6 * 6 * 6 = 216 registers, so 216 is the first one outside
  // the cube.
  for (int i = 216; i < 256; ++i) EXPECT_EQ(dac[i], def[i]) << i;
}

TEST_F(Surface, ClearBufferFillsWithIndexZeroWhateverTheColour) {
  Start();
  graph::SetColor(5, 5, 5);
  // The filler 77 differs both from 0 and from the current colour 215, so a clear that did nothing
  // or used the colour would show.
  std::fill(graph::BackBuffer, graph::BackBuffer + graph::kBufferBytes, 77);
  graph::ClearBuffer();
  graph::ShowBuffer();
  const auto& frame = Recorded().frames.back();
  EXPECT_EQ(frame.pixels, std::vector<std::uint8_t>(64000, 0));
  EXPECT_EQ(graph::CurrentColor, 215);
}

TEST_F(Surface, ShowBufferCopiesTheFrameLayoutWithTheCubeInForce) {
  Start();
  graph::ClearBuffer();
  // Column 7 of row 3 is byte 967. Index 180 is 5 * 36, full red with no green or blue, so the
  // same pixel also checks the recorded palette.
  graph::BackBuffer[7 + 320 * 3] = 180;
  graph::ShowBuffer();
  ASSERT_EQ(Recorded().frames.size(), 1u);
  const auto& f = Recorded().frames[0];
  EXPECT_EQ(f.mode, pc::kMode13h);
  EXPECT_EQ(f.pixels[7 + 320 * 3], 180);
  EXPECT_EQ(f.dac[180], (pc::Rgb{255, 0, 0}));
}

TEST_F(Surface, StartResetsFillModeAndSwitchesModes) {
  // Fill is switched on before the start, so the check below can only pass if starting switches it
  // off.
  graph::SetFill(true);
  Start();
  EXPECT_FALSE(graph::FillMode);
  graph::StopGraphics();
  EXPECT_EQ(graph::BackBuffer, nullptr);
  EXPECT_EQ(Recorded().modes, (std::vector<std::uint8_t>{pc::kMode13h, pc::kModeText}));
  // Size and colour outlive the stop.
  EXPECT_EQ(graph::GetMaxX(), 320);
}

TEST_F(Surface, MissingFontWritesThreeLinesAndConsumesOneKeyBeforeGraphics) {
  // Two keys are queued so that reading one too many would be noticed: 'a' (97) is consumed and
  // 'b' must remain.
  pc::headless::QueueKeys("ab");
  graph::StartGraphics();
  const std::vector<std::string> want_events{
      "line Font.dat NOT found", "line Sorry but you will not be able to plot text on screen",
      "line Press any key to continue", "key 97", "mode 13"};
  EXPECT_EQ(Recorded().events, want_events);
  EXPECT_TRUE(pc::KeyPressed());  // 'b' still waits
  EXPECT_EQ(pc::ReadKey(), 'b');
  for (const auto& glyph : graph::FontTable)
    for (const auto& col : glyph)
      for (std::uint16_t w : col) ASSERT_EQ(w, 0);
}

// A program that names a fallback (made with the package's CMake helper) starts without
// the message when only the fallback has a font; one that names none keeps it.
TEST_F(Surface, FallbackFontIsLoadedWithoutMessagesWhenNoneIsHere) {
  std::filesystem::create_directories("fallback");
  {
    std::ofstream out("fallback/font.dat", std::ios::binary);
    // A single byte is enough to tell: it is the low byte of the first word, so the first cell of
    // glyph 0 becomes 1.
    out.put(1);
  }
  fontfile::AddFallback("fallback/font.dat");
  // The table is global, so it is emptied to make sure the 1 checked below comes from the fallback
  // file.
  graph::FontTable = {};
  graph::StartGraphics();
  // The fallback list would outlast this test and silence the message that other tests expect, so
  // it is cleared along with the folder.
  fontfile::ClearFallbacks();
  std::filesystem::remove_all("fallback");
  EXPECT_EQ(Recorded().events, std::vector<std::string>{"mode 13"});
  EXPECT_EQ(graph::FontTable[0][0][0], 1);
}

TEST_F(Surface, PresentFontIsLoadedWithoutMessages) {
  std::vector<std::uint8_t> bytes(100, 0);
  bytes[0] = 1;
  // Words are stored low byte first, so bytes 98 and 99 form 0x1200. That is word 49, and 49 = 6 *
  // 8 + 1 places it at column 6, row 1 of glyph 0.
  bytes[99] = 0x12;
  {
    std::ofstream out("font.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  graph::StartGraphics();
  EXPECT_TRUE(Recorded().lines.empty());
  EXPECT_EQ(Recorded().keys_read, 0u);
  EXPECT_EQ(graph::FontTable[0][0][0], 1);
  EXPECT_EQ(graph::FontTable[0][6][1], 0x1200);  // the 50th word, its high byte the last
  EXPECT_EQ(graph::FontTable[0][6][2], 0);       // beyond the file: left as it was
  std::remove("font.dat");
}

// Calls without a back buffer must not touch memory the library does not hold.
TEST_F(Surface, OperationsWithoutABufferDoNothing) {
  // This stops the test at once if a buffer exists, since the calls below would then really draw.
  ASSERT_EQ(graph::BackBuffer, nullptr);
  graph::ClearBuffer();
  graph::ShowBuffer();
  graph::PutPixel(10, 10);
  graph::Line(1, 1, 100, 100);
  graph::Rectangle(1, 1, 100, 100);
  graph::Circle(50, 50, 20);
  graph::Ellipse(50, 50, 20, 10);
  graph::Triangle(1, 1, 50, 90, 100, 3);
  graph::OutTextXY(10, 10, "text");
  // The shapes are repeated with fill on because filling may take another path to the buffer.
  graph::SetFill(true);
  graph::Rectangle(1, 1, 100, 100);
  graph::Circle(50, 50, 20);
  graph::Ellipse(50, 50, 20, 10);
  graph::Triangle(1, 1, 50, 90, 100, 3);
  EXPECT_EQ(Recorded().frame_count, 0u);
  Start();
  // A second round after a stop covers a buffer that was once held and given up, not just one that
  // never existed.
  graph::StopGraphics();
  graph::ClearBuffer();
  graph::ShowBuffer();
  graph::Line(1, 1, 100, 100);
  EXPECT_EQ(Recorded().frame_count, 0u);
}

}  // namespace
