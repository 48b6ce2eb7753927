// Bitmap text: cell placement, transparency, clipping at integer positions, which glyph
// words are ink, the 255-character limit.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fontfile/fontfile.h"
#include "tests/graph_fixture.h"

namespace {

using testing_graph::GraphTest;

// A glyph from 8 lines of text art, '#' ink (word 1), '.' background (word 0).
fontfile::Glyph GlyphFromArt(std::string_view art, std::uint16_t ink = 1) {
  // Each art line takes 9 characters with its newline, so row y starts at y * 9. The glyph is
  // indexed by column first, then row.
  fontfile::Glyph g{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) g[x][y] = art[y * 9 + x] == '#' ? ink : 0;
  return g;
}

constexpr std::string_view kA =  // asymmetric, so a mirrored or transposed cell shows
    "##......\n"
    "#.#.....\n"
    "#..#....\n"
    "####....\n"
    "#...#...\n"
    "#....#..\n"
    "#.....#.\n"
    "#......#\n";
constexpr std::string_view kB =
    "#######.\n"
    "#.......\n"
    "#.......\n"
    "#####...\n"
    "#.......\n"
    "#.......\n"
    "#.......\n"
    "........\n";
constexpr std::string_view kFull =
    "########\n"
    "########\n"
    "########\n"
    "########\n"
    "########\n"
    "########\n"
    "########\n"
    "########\n";

class TextTest : public GraphTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the three glyphs are written over whatever it leaves in the
    // table.
    GraphTest::SetUp();
    graph::FontTable['A'] = GlyphFromArt(kA);
    graph::FontTable['B'] = GlyphFromArt(kB);
    graph::FontTable['#'] = GlyphFromArt(kFull);
  }
  // Text art of cells side by side.
  static std::string Beside(std::initializer_list<std::string_view> cells) {
    std::string s;
    for (int y = 0; y < 8; ++y) {
      // Taking 8 of the 9 characters drops the cell's newline; one is added after all the cells of
      // the row.
      for (std::string_view cell : cells) s += cell.substr(y * 9, 8);
      s += '\n';
    }
    return s;
  }
  static int Ink(std::string_view art) { return int(std::count(art.begin(), art.end(), '#')); }
};

TEST_F(TextTest, CellsAdvanceEightPixelsAndNothingElseIsDrawn) {
  graph::OutTextXY(10, 20, "AB");
  EXPECT_EQ(Art(10, 20, 16, 8), Beside({kA, kB}));
  // The picture covers only the two cells, so the total count is what catches a stray pixel
  // elsewhere.
  EXPECT_EQ(int(Lit().size()), Ink(kA) + Ink(kB));  // nothing around the two cells
}

TEST_F(TextTest, AnEmptyGlyphStillAdvances) {
  graph::OutTextXY(10, 20, "A A");  // the space is all zero in this table
  constexpr std::string_view kBlank =
      "........\n........\n........\n........\n........\n........\n........\n........\n";
  EXPECT_EQ(Art(10, 20, 24, 8), Beside({kA, kBlank, kA}));
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
  graph::OutTextXY(10, 20, "");
  EXPECT_TRUE(Lit().empty());
}

TEST_F(TextTest, ColumnZeroAndRowZeroAreNeverDrawn) {
  graph::OutTextXY(0, 0, "#");
  EXPECT_EQ(Art(0, 0, 9, 9),
            ".........\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".........\n");
  graph::ClearBuffer();
  graph::OutTextXY(-3, -3, "#");  // only glyph columns and rows 4..7 land on 1..4
  EXPECT_EQ(Art(0, 0, 6, 6),
            "......\n"
            ".####.\n"
            ".####.\n"
            ".####.\n"
            ".####.\n"
            "......\n");
  graph::ClearBuffer();
  graph::OutTextXY(315, 195, "#");  // clipped at the right and bottom edges
  // Columns 315 to 319 and rows 195 to 199 remain, 5 of each.
  EXPECT_EQ(Lit().size(), 5u * 5u);
}

TEST_F(TextTest, OnlyTheWordOneIsInk) {
  // 257 has a low byte of 1 and 256 a high byte of 1, so a test of one byte instead of the whole
  // word would show up. 0xFFFF and 2 catch a plain test for nonzero.
  for (std::uint16_t word : {0, 2, 256, 257, 0xFFFF}) {
    graph::FontTable['X'] = GlyphFromArt(kFull, word);
    graph::ClearBuffer();
    graph::OutTextXY(10, 10, "X");
    EXPECT_TRUE(Lit().empty()) << "word " << word;
  }
  // The other 63 words still hold 0xFFFF from the last round, so exactly one pixel may appear, at
  // 10 + 3 and 10 + 5.
  graph::FontTable['X'][3][5] = 1;  // column 3, row 5
  graph::OutTextXY(10, 10, "X");
  EXPECT_EQ(Lit(), (testing_graph::Pixels{{13, 15}}));
}

TEST_F(TextTest, TextIsTransparentOverAFilledShape) {
  graph::CurrentColor = 9;
  graph::SetFill(true);
  // The rectangle reaches beyond the cell at 10 to 17 on every side, so each background pixel of
  // the glyph has colour 9 beneath it.
  graph::Rectangle(5, 5, 30, 30);
  graph::CurrentColor = 200;
  graph::OutTextXY(10, 10, "A");
  const fontfile::Glyph a = GlyphFromArt(kA);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      EXPECT_EQ(At(10 + x, 10 + y), a[x][y] == 1 ? 200 : 9) << x << ", " << y;
}

TEST_F(TextTest, LongTextIsClippedAndDoesNotWrap) {
  // 255 cells are 2040 pixels wide, far more than a row. If clipping failed, the excess would run
  // on into the following rows of the buffer.
  graph::OutTextXY(0, 50, std::string(255, '#'));
  testing_graph::Pixels expected;
  for (int y = 50; y < 58; ++y)
    for (int x = 1; x <= 319; ++x) expected.emplace_back(x, y);
  EXPECT_EQ(Lit(), expected);

  // Beyond 255 characters nothing is drawn: from x = -2000 the 255th cell ends at 39.
  graph::ClearBuffer();
  // The 255th cell starts at -2000 + 254 * 8 = 32 and covers 32 to 39, so columns 37 to 39 are
  // lit. A 256th cell would begin at 40 and light the last two columns of this picture.
  graph::OutTextXY(-2000, 50, std::string(300, '#'));
  EXPECT_EQ(Art(37, 50, 5, 1), "###..\n");
}

TEST_F(TextTest, CharacterCodesAboveOneHundredTwentySevenSelectTheirGlyphs) {
  graph::FontTable[200] = GlyphFromArt(kB);
  graph::FontTable[0] = GlyphFromArt(kA);
  // The length is given because the second character is a zero, which would otherwise end the
  // string. The first is code 200, negative where char is signed.
  graph::OutTextXY(10, 10, std::string("\xC8\0", 2));
  EXPECT_EQ(Art(10, 10, 16, 8), Beside({kB, kA}));
}

TEST(TextFromFile, GlyphsComeFromFontDat) {
  fontfile::FontTable table{};
  table['A'] = GlyphFromArt(kA);
  ASSERT_TRUE(fontfile::WriteFile(fontfile::kFileName, table));
  // The table is emptied after the file is written, so glyphs can reach the screen only by being
  // loaded from it.
  graph::FontTable = {};
  pc::headless::Install();  // no key queued: a found file waits for none
  graph::StartGraphics();
  graph::ClearBuffer();
  graph::CurrentColor = 1;
  graph::OutTextXY(100, 100, "AAA");
  int ink = 0;
  // The whole buffer is counted, so ink outside the three cells would also break the total.
  for (int i = 0; i < 64000; ++i) ink += graph::BackBuffer[i] != 0;
  EXPECT_EQ(ink, 3 * int(std::count(kA.begin(), kA.end(), '#')));
  graph::StopGraphics();
  // This test does not use the fixture, so it empties the global table and deletes the file
  // itself; tests that expect a missing font would otherwise find one.
  graph::FontTable = {};
  std::remove(fontfile::kFileName);
}

TEST_F(TextTest, WithoutAFontNothingIsVisible) {
  graph::FontTable = {};
  std::string all;
  // The string holds all 256 codes, including zero, so it is built by appending characters. Each
  // call draws the first 255 of them at most.
  for (int c = 0; c < 256; ++c) all += char(c);
  // Starting at -4 makes the cells straddle the top and left edges, so clipped cells are covered
  // as well as whole ones.
  for (int y = -4; y < 200; y += 8) graph::OutTextXY(-4, std::int16_t(y), all);
  EXPECT_TRUE(Lit().empty());
}

}  // namespace
