// The graphics driver stand-in: its driver file, the font source it is built from, and
// the drawing operations the capture tool relies on.
#include "bgi/bgi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bgi/driverfile.h"
#include "pc/headless.h"
#include "tests/scratch_dir.h"
#include "pc/pc.h"

namespace {

namespace df = bgi::driverfile;
namespace fs = std::filesystem;

// The last test compares this text with the complete list of recorded lines, so any extra output
// would fail it too.
constexpr char kNotInitialized[] = "BGI Error: Graphics not initialized (use InitGraph)";

// A file that cannot be opened gives an empty vector and no error, so a missing file shows up as a
// mismatch where the caller compares the bytes.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Any earlier content is replaced. The stream closes on return, so an InitGraph that follows finds
// the complete file.
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every glyph different, so a byte out of place shows.
df::GlyphRows PatternFont() {
  // The sum is cut to eight bits: code 65, row 2 gives 455 + 58 + 8 = 521, stored as 9.
  // Neighbouring rows of a glyph differ by 29, so swapped or shifted rows do not compare equal.
  df::GlyphRows f{};
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) f[c][r] = std::uint8_t(c * 7 + r * 29 + (c >> 3));
  return f;
}

// Writes the form that ParseFontText reads, one header and eight rows per code. The tests below
// compute line numbers and cut positions from this exact layout, two lines before the first header
// and nine characters per row with its newline, so a change here must be carried into them.
std::string FontText(const df::GlyphRows& f) {
  std::string t = "# test font\n\n";
  for (int c = 0; c < 256; ++c) {
    t += "=== " + std::to_string(c) + " glyph\n";
    for (int r = 0; r < 8; ++r) {
      for (int x = 0; x < 8; ++x) t += df::Ink(f, c, x, r) ? '#' : '.';
      t += '\n';
    }
  }
  return t;
}

// ---- The driver file ----

TEST(DriverFile, EncodeDecodeRoundTrip) {
  const auto font = PatternFont();
  const auto image = df::Encode(font);
  ASSERT_EQ(image.size(), df::kFileBytes);
  EXPECT_EQ(std::string(image.begin(), image.begin() + 8), "PCVGADRV");
  EXPECT_EQ(image[8], 1);
  // The count is stored low byte first. The shift binds tighter than the OR, so bytes 0 and 1 read
  // as 0 | 256.
  EXPECT_EQ(image[9] | image[10] << 8, 256);
  // Glyph data starts at byte 11, after the eight magic bytes, the version and the two count
  // bytes. Code 65, row 2 is therefore byte 11 + 520 + 2 = 533.
  EXPECT_EQ(image[11 + 8 * 65 + 2], font[65][2]);  // glyph rows in code order, top row first
  df::GlyphRows back{};
  ASSERT_EQ(df::Decode(image, back), df::Fault::kNone);
  EXPECT_EQ(back, font);
}

// Each case damages its own copy of one good image. The header cases leave the checksum bytes as
// they were, yet Decode must name the header fault itself and not kBadChecksum.
TEST(DriverFile, DamagedImagesAreRefusedAndLeaveTheFontAlone) {
  const auto good = df::Encode(PatternFont());
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    df::Fault fault;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, df::Fault::kWrongSize},
      {"header only", [](auto& b) { b.resize(df::kHeaderBytes); }, df::Fault::kWrongSize},
      {"one byte short", [](auto& b) { b.pop_back(); }, df::Fault::kWrongSize},
      {"one byte long", [](auto& b) { b.push_back(0); }, df::Fault::kWrongSize},
      {"bad magic", [](auto& b) { b[0] = 'X'; }, df::Fault::kBadMagic},
      {"future version", [](auto& b) { b[8] = 2; }, df::Fault::kBadVersion},
      {"glyph count 255", [](auto& b) { b[9] = 255; }, df::Fault::kBadGlyphCount},
      {"one font bit flipped", [](auto& b) { b[11 + 1000] ^= 0x10; }, df::Fault::kBadChecksum},
      {"checksum byte changed", [](auto& b) { b.back() ^= 1; }, df::Fault::kBadChecksum},
  };
  for (const Case& c : cases) {
    auto image = good;
    c.damage(image);
    df::GlyphRows font{};
    // The marker makes the font differ from an all-zero one, so a Decode that cleared or partly
    // filled its output before finding the fault would be noticed.
    font[3][3] = 0x5a;
    const auto before = font;
    EXPECT_EQ(df::Decode(image, font), c.fault) << c.name;
    EXPECT_EQ(font, before) << c.name;
  }
}

TEST(DriverFile, LoadRefusesWhatIsNotARegularFileWithoutBlocking) {
  df::GlyphRows font{};
  EXPECT_EQ(df::Load("no-such.drv", font), df::Fault::kUnreadable);
  fs::create_directories("a-directory.drv");
  EXPECT_EQ(df::Load("a-directory.drv", font), df::Fault::kUnreadable);
  // mkfifo fails when the name already exists, so a pipe left by an interrupted run has to go
  // first.
  fs::remove("fifo.drv");
  // A plain blocking open of a pipe for reading waits until a writer appears. Load has to turn the
  // pipe away without such a wait, or the test run would stop here.
  ASSERT_EQ(::mkfifo("fifo.drv", 0600), 0);
  EXPECT_EQ(df::Load("fifo.drv", font), df::Fault::kUnreadable);  // no writer: must not hang
  fs::remove("fifo.drv");
}

// ---- The font source ----

TEST(FontText, ParsesTheTextArtBitForBit) {
  const auto font = PatternFont();
  std::string text = FontText(font);
  df::GlyphRows back{};
  std::string error;
  ASSERT_TRUE(df::ParseFontText(text, back, error)) << error;
  EXPECT_EQ(back, font);

  // Windows line ends, trailing blanks, blank lines inside a glyph and comments between
  // glyphs change nothing.
  text.insert(text.find("=== 1 "), "# a comment\n\n");
  // The search runs again after the first insertion, so the offset is current. Nine characters
  // back from the header is the start of row 7 of glyph 1, which puts the blank line between rows
  // 6 and 7. The space after the 2 keeps the search from matching 20 or 200.
  text.insert(text.find("=== 2 ") - 9, "\n");  // a blank line between two rows of glyph 1
  std::string loose;
  // Every newline becomes two blanks and a Windows line end, so the empty lines turn into lines
  // holding only blanks and must still count as empty.
  for (char ch : text) loose += ch == '\n' ? std::string("  \r\n") : std::string(1, ch);
  ASSERT_TRUE(df::ParseFontText(loose, back, error)) << error;
  EXPECT_EQ(back, font);
}

TEST(FontText, MalformedSourceIsRefusedWithItsLineNumber) {
  const std::string good = FontText(PatternFont());
  // Line numbers in the good text: 1 comment, 2 blank, then 9 lines per glyph, so the
  // header of code c is line 3 + 9c and its row r is line 4 + 9c + r.
  auto line_of = [](int c, int r) { return r < 0 ? 3 + 9 * c : 4 + 9 * c + r; };
  // Copies the good text with a single line exchanged. Lines count from 1, as in the parser's
  // messages, and the number of lines stays the same, so line_of still holds for the result.
  auto replace_line = [&](int line, const std::string& with) {
    std::istringstream in(good);
    std::string out, l;
    for (int n = 1; std::getline(in, l); ++n) out += (n == line ? with : l) + "\n";
    return out;
  };
  struct Case {
    std::string name;
    std::string text;
    int line;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"row too short", replace_line(line_of(5, 2), "#.#.#.#"), line_of(5, 2), "row of 8"},
      {"row too long", replace_line(line_of(5, 2), "#.#.#.#.#"), line_of(5, 2), "row of 8"},
      {"stray character", replace_line(line_of(9, 0), "#..x...."), line_of(9, 0), "code 9"},
      {"header without code", replace_line(line_of(7, -1), "=== A"), line_of(7, -1),
       "decimal code"},
      {"code skipped", replace_line(line_of(7, -1), "=== 8"), line_of(7, -1),
       "expected code 7, found 8"},
      {"code repeated", replace_line(line_of(7, -1), "=== 6"), line_of(7, -1),
       "expected code 7, found 6"},
      {"code out of range", replace_line(line_of(7, -1), "=== 300"), line_of(7, -1),
       "out of range"},
      {"text where a header belongs", replace_line(line_of(7, -1), "glyph seven"), line_of(7, -1),
       "glyph header"},
      {"glyph after 255", good + "=== 256\n", 2307, "out of range"},
      {"a 257th glyph", good + "=== 255\n", 2307, "after the last code 255"},
      {"file ends inside a glyph", good.substr(0, good.size() - 18), 2305, "6 of 8 rows"},
      {"file ends early", good.substr(0, good.find("=== 200 ")), 1803, "code 200 missing"},
      {"empty file", "", 1, "code 0 missing"},
  };
  for (const Case& c : cases) {
    df::GlyphRows font{};
    std::string error;
    EXPECT_FALSE(df::ParseFontText(c.text, font, error)) << c.name;
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // message begins with the line number.
    EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
        << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    // Rows parsed before the fault must not reach the caller: the font is still all zero even when
    // the fault is in the last glyph.
    EXPECT_EQ(font, df::GlyphRows{}) << c.name;
  }
}

// The font as its source draws it.
df::GlyphRows SourceFont() {
  std::ifstream in(FONT_TEXT_FILE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  df::GlyphRows font{};
  std::string error;
  EXPECT_TRUE(df::ParseFontText(text.str(), font, error)) << FONT_TEXT_FILE << ": " << error;
  return font;
}

TEST(FontText, TheBuildMadeTheDriverFileFromTheFontSource) {
  // Compares whole files, so a driver file left over from an older font source fails here, as does
  // any difference between the build's encoding and Encode.
  EXPECT_EQ(ReadAll(PCVGA_DRV_FILE), df::Encode(SourceFont()));
}

TEST(FontText, MkdriverReportsTheLineAndLeavesNoOutput) {
  std::ofstream("bad.txt") << "=== 0\n........\n.......#\n#.......\n..#.....\n";
  // A file left from an earlier run would otherwise look like output of this one in the last
  // check.
  fs::remove("bad.drv");
  const std::string cmd = std::string(MKDRIVER_BIN) + " bad.txt bad.drv 2>mkdriver.err";
  const int status = std::system(cmd.c_str());
  // The exit status is meaningful only if the command ended normally, so this has to be settled
  // before WEXITSTATUS is used.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream err("mkdriver.err");
  std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("bad.txt: line 6: end of file inside code 0"), std::string::npos)
      << message;
  EXPECT_FALSE(fs::exists("bad.drv"));
}

// ---- The font's own rules, as its source's header states them ----

class FontRules : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The tests only read the font, so they can share
  // it and run in any order.
  static void SetUpTestSuite() { font_ = SourceFont(); }
  static bool Ink(int code, int x, int y) { return df::Ink(font_, code, x, y); }
  static std::uint8_t Row(int code, int y) { return font_[std::size_t(code)][std::size_t(y)]; }
  // The inked columns of rows from..to as one row (bit 7 column 0).
  static std::uint8_t Columns(int code, int from = 0, int to = 7) {
    std::uint8_t mask = 0;
    for (int y = from; y <= to; ++y) mask |= Row(code, y);
    return mask;
  }
  // The inked rows, bit y for row y.
  static unsigned Rows(int code) {
    unsigned mask = 0;
    for (int y = 0; y < 8; ++y) mask |= Row(code, y) != 0 ? 1u << y : 0u;
    return mask;
  }
  // Used only in failure messages. The space and codes outside 33 to 126 are given as numbers,
  // since they would not print clearly.
  static std::string Name(int code) {
    return code > 32 && code < 127 ? std::string(1, char(code)) : "code " + std::to_string(code);
  }
  static df::GlyphRows font_;
};
df::GlyphRows FontRules::font_{};

TEST_F(FontRules, TextLeavesColumnSevenEmpty) {
  // Symbols, blocks, box lines and the low line may join their neighbours; text may not.
  std::vector<int> codes;
  for (int c = 33; c <= 126; ++c)
    if (c != '_') codes.push_back(c);
  for (int c = 128; c <= 175; ++c) codes.push_back(c);  // accented letters, currency, fractions
  for (int c = 224; c <= 235; ++c) codes.push_back(c);  // the Greek letters
  // Bit 0 of the mask is column 7, the rightmost. Keeping it empty leaves a gap between letters
  // drawn in adjoining eight-pixel cells.
  for (int c : codes) EXPECT_EQ(Columns(c) & 1, 0) << Name(c);
}

TEST_F(FontRules, PairsAreExactImagesOfEachOther) {
  // kMirror swaps left and right and kFlip swaps top and bottom, both within the inked area. The
  // quarter turn takes pixel (x, y) of b from (6 - y, x) of a, so a tip at (6, 3) on the right
  // lands at (3, 0) on top. Row 7 and column 7 of b must then be empty.
  enum Kind { kMirror, kFlip, kQuarterTurn };
  struct Case {
    int a, b;
    Kind kind;
  };
  const Case cases[] = {
      {'(', ')', kMirror},    {'[', ']', kMirror},  {'{', '}', kMirror},
      {'<', '>', kMirror},    {'/', '\\', kMirror}, {174, 175, kMirror},  // guillemets
      {169, 170, kMirror},                                                // reversed not and not
      {243, 242, kMirror},                        // less- and greater-than or equal
      {17, 16, kMirror},      {27, 26, kMirror},  // triangle and arrow left, right
      {30, 31, kFlip},        {24, 25, kFlip},    // triangle and arrow up, down
      {16, 30, kQuarterTurn},                     // triangles right and up
  };
  for (const Case& c : cases) {
    const std::string pair = Name(c.a) + " and " + Name(c.b);
    if (c.kind == kMirror) {
      // Over the same columns, one is the other read right to left.
      ASSERT_EQ(Columns(c.a), Columns(c.b)) << pair;
      // The mask is eight bits wide, so the leading zeros count the empty columns on the left. A
      // mask of 0x7c gives lo 1 and hi 5, and column x is compared with column 6 - x. The range
      // comes from a alone, which is why equal column masks are asserted first.
      const int lo = std::countl_zero(Columns(c.a)), hi = 7 - std::countr_zero(Columns(c.a));
      for (int y = 0; y < 8; ++y)
        for (int x = lo; x <= hi; ++x)
          EXPECT_EQ(Ink(c.a, x, y), Ink(c.b, lo + hi - x, y)) << pair << " at " << x << "," << y;
    } else if (c.kind == kFlip) {
      ASSERT_EQ(Rows(c.a), Rows(c.b)) << pair;
      // This mask is an unsigned of 32 bits, hence the 31. Rows 1 to 5 give 0x3e, so lo is 1, hi
      // is 5, and row 1 is compared with row 5.
      const int lo = std::countr_zero(Rows(c.a)), hi = 31 - std::countl_zero(Rows(c.a));
      for (int y = lo; y <= hi; ++y)
        EXPECT_EQ(Row(c.a, y), Row(c.b, lo + hi - y)) << pair << " row " << y;
    } else {
      // Turned a quarter to the left in the 7x7 square at the top left.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          EXPECT_EQ(Ink(c.b, x, y), x < 7 && y < 7 && Ink(c.a, 6 - y, x))
              << pair << " at " << x << "," << y;
    }
  }
}

TEST_F(FontRules, EveryBowlSitsOnTheBaseline) {
  // Above the baseline a descending letter is the letter whose bowl it shares.
  const std::pair<char, char> twins[] = {{'p', 'b'}, {'q', 'd'}, {'g', 'd'}, {'y', 'u'}};
  for (const auto& [descending, plain] : twins)
    for (int y = 2; y <= 6; ++y)
      EXPECT_EQ(Row(descending, y), Row(plain, y)) << descending << " row " << y;
  for (int c = 'a'; c <= 'z'; ++c) {
    const bool descends = std::string_view("gjpqy").find(char(c)) != std::string_view::npos;
    EXPECT_NE(Row(c, 6), 0) << Name(c) << " stands on row 6";
    // Works in both directions: the five descending letters must have ink in row 7, and the other
    // letters must have none.
    EXPECT_EQ(Row(c, 7) != 0, descends) << Name(c);
  }
  // The mask must match exactly, so a capital has ink in each of rows 0 to 6 and none in row 7.
  for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(Rows(c), 0x7fu) << Name(c) << " fills rows 0-6";
}

TEST_F(FontRules, AnAccentedLetterIsItsPlainLetterBelowTheAccent) {
  struct Case {
    int code;
    char plain;
    int from;  // the first row that must be the plain letter's; down to the baseline
  };
  // clang-format off
  const Case cases[] = {
      {129, 'u', 2}, {130, 'e', 2}, {131, 'a', 2}, {132, 'a', 2}, {133, 'a', 2},
      {134, 'a', 3},  // the ring takes the top of the a
      {135, 'c', 2}, {136, 'e', 2}, {137, 'e', 2}, {138, 'e', 2}, {139, 'i', 2}, {140, 'i', 2},
      {141, 'i', 2}, {147, 'o', 2}, {148, 'o', 2}, {149, 'o', 2}, {150, 'u', 2}, {151, 'u', 2},
      {152, 'y', 2}, {160, 'a', 2}, {161, 'i', 2}, {162, 'o', 2}, {163, 'u', 2}, {164, 'n', 2},
      // Capitals give the top rows to the accent; the cedilla hangs below the whole C.
      {142, 'A', 3}, {143, 'A', 3}, {144, 'E', 3}, {153, 'O', 3}, {154, 'U', 3}, {165, 'N', 3},
      {128, 'C', 0},
  };
  // clang-format on
  for (const Case& c : cases)
    for (int y = c.from; y <= 6; ++y)
      EXPECT_EQ(Row(c.code, y), Row(c.plain, y)) << Name(c.code) << " row " << y;
  // The loop above stops at row 6, so the cedilla's own ink in row 7 is checked separately.
  for (int cedilla : {128, 135}) EXPECT_NE(Row(cedilla, 7), 0) << Name(cedilla);
}

TEST_F(FontRules, DigitsRoundCapitalsAndCrossbarsAgree) {
  // 0xfc has bits 7 to 2 set. Each of columns 0 to 5 must have ink in some row, and columns 6 and
  // 7 must be empty.
  for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(Columns(c), 0xfc) << Name(c) << " in columns 0-5";
  // Only rows 0 to 5 are judged for the round capitals. Ink in row 6 has no influence on this
  // check.
  for (char c : std::string_view("CDGOQ"))
    EXPECT_EQ(Columns(c, 0, 5), 0xfc) << c << " in columns 0-5";
  EXPECT_EQ(Row('f', 2), Row('t', 2)) << "f and t cross on the same bar";
}

// ---- The drawing operations ----

class Bgi : public ::testing::Test {
 protected:
  // The members are built before SetUp runs, so the scratch directory is in place when the driver
  // file is written under its relative name. A test that changes font_ must write the file again
  // before it calls Start.
  void SetUp() override {
    pc::headless::Install();
    font_ = PatternFont();
    WriteAll(df::kFileName, df::Encode(font_));
  }

  // InitGraph takes both variables by reference and answers through them, so they must be
  // variables and be set beforehand. A failed ASSERT leaves only this helper, and the calling test
  // continues.
  void Start() {
    int driver = bgi::Detect, mode = 0;
    bgi::InitGraph(driver, mode, "");
    ASSERT_EQ(driver, bgi::PcVga);
    ASSERT_EQ(mode, bgi::PcVgaHi);
  }

  // Pixels are stored row by row, 640 to a row. There is no range check, so callers must stay
  // within 0 to 639 and 0 to 479.
  static std::uint8_t At(int x, int y) {
    return pc::headless::Screen().pixels[std::size_t(y) * 640 + x];
  }

  // A w x h window of the screen at (x0, y0) as text art: '.' for 0, else the colour in hex.
  static std::string Art(int x0, int y0, int w, int h) {
    std::string s;
    const auto screen = pc::headless::Screen();
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        const int v = screen.pixels[std::size_t(y) * 640 + x];
        s += v == 0 ? '.' : "0123456789abcdef"[v & 15];
      }
      s += '\n';
    }
    return s;
  }

  df::GlyphRows font_;
  testing_dirs::ScratchDir dir_;  // each case in a directory of its own
};

TEST_F(Bgi, InitGraphDetectsTheAdapterAndClearsTheScreen) {
  Start();
  const auto screen = pc::headless::Screen();
  EXPECT_EQ(screen.mode, pc::kMode12h);
  ASSERT_EQ(screen.pixels.size(), 640u * 480u);
  EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), 0), 640 * 480);
  bgi::CloseGraph();
  // The exact list shows that graphics mode was set once and text mode once, in that order, with
  // no other mode change around them.
  EXPECT_EQ(pc::headless::Recorded().modes,
            (std::vector<std::uint8_t>{pc::kMode12h, pc::kModeText}));
}

TEST_F(Bgi, InitGraphLooksInTheGivenDirectory) {
  fs::create_directories("drivers");
  // Moving the file rather than copying it means that the lookups in the loop can succeed only
  // through the path given. It also leaves the current directory without a driver for the last
  // call.
  fs::rename(df::kFileName, "drivers/pcvga.drv");
  for (const char* path : {"drivers", "drivers/", "./drivers"}) {
    int driver = bgi::Detect, mode = 0;
    bgi::InitGraph(driver, mode, path);
    EXPECT_EQ(driver, bgi::PcVga) << path;
    bgi::CloseGraph();
  }
  int driver = bgi::Detect, mode = 0;
  bgi::InitGraph(driver, mode, "");  // not in the current directory
  EXPECT_EQ(driver, bgi::DriverMissing);
  fs::remove_all("drivers");
}

TEST_F(Bgi, InitGraphRefusesBadDriversAndUnknownAdaptersOrModes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;  // empty: no file at all
    int driver, mode, result;
  };
  auto corrupt = df::Encode(font_);
  // Byte 500 lies in the glyph data, at code 61, row 1. The size, magic, version and count stay
  // correct, so the checksum has to catch the change.
  corrupt[500] ^= 1;
  const Case cases[] = {
      {"no driver file", {}, bgi::Detect, 0, bgi::DriverMissing},
      {"corrupt driver file", corrupt, bgi::Detect, 0, bgi::DriverInvalid},
      {"truncated driver file", {'P', 'C', 'V', 'G'}, bgi::Detect, 0, bgi::DriverInvalid},
      {"another adapter", df::Encode(font_), 7, 0, bgi::NoAdapter},
      {"another mode", df::Encode(font_), bgi::PcVga, 3, bgi::BadMode},
  };
  for (const Case& c : cases) {
    pc::headless::Install();
    fs::remove(df::kFileName);
    if (!c.file.empty()) WriteAll(df::kFileName, c.file);
    int driver = c.driver, mode = c.mode;
    // On failure the result code replaces the adapter number in driver, so the constants must be
    // set anew for each call.
    bgi::InitGraph(driver, mode, "");
    EXPECT_EQ(driver, c.result) << c.name;
    EXPECT_EQ(bgi::GraphResult(), c.result) << c.name;
    // Reading the result resets it: the second call answers Ok although nothing else has happened
    // in between.
    EXPECT_EQ(bgi::GraphResult(), bgi::Ok) << c.name;
    // A refused InitGraph must leave the screen alone, so not even a brief switch to graphics mode
    // may be recorded.
    EXPECT_TRUE(pc::headless::Recorded().modes.empty()) << c.name;
  }
  WriteAll(df::kFileName, df::Encode(font_));
  int driver = bgi::PcVga, mode = bgi::PcVgaHi;  // asked for by name instead of detected
  bgi::InitGraph(driver, mode, "");
  EXPECT_EQ(driver, bgi::PcVga);
  bgi::CloseGraph();
}

TEST_F(Bgi, BarFillsBothCornersAndNothingElse) {
  Start();
  bgi::SetFillStyle(bgi::SolidFill, 5);
  // Both corners belong to the bar, so columns 2 to 5 and rows 1 to 3 make 4 by 3 pixels.
  bgi::Bar(2, 1, 5, 3);
  EXPECT_EQ(Art(0, 0, 8, 5),
            "........\n"
            "..5555..\n"
            "..5555..\n"
            "..5555..\n"
            "........\n");
  bgi::SetFillStyle(bgi::SolidFill, 9);
  bgi::Bar(4, 3, 3, 2);  // corners given the other way round
  EXPECT_EQ(Art(0, 0, 8, 5),
            "........\n"
            "..5555..\n"
            "..5995..\n"
            "..5995..\n"
            "........\n");
  // EmptyFill paints 0 whatever colour is passed with it. The 9 is given to show that it is
  // ignored.
  bgi::SetFillStyle(bgi::EmptyFill, 9);
  bgi::Bar(3, 2, 3, 2);  // one pixel, cleared to 0
  EXPECT_EQ(Art(2, 2, 3, 1), "5.9\n");
  bgi::CloseGraph();
}

TEST_F(Bgi, BarIsClippedToTheScreen) {
  Start();
  bgi::SetFillStyle(bgi::SolidFill, 3);
  bgi::Bar(-100, -100, 100000, 100000);
  const auto screen = pc::headless::Screen();
  EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), 3), 640 * 480);
  // Colour 0 on a screen full of 3 makes any pixel wrongly touched by the next two bars visible.
  bgi::SetFillStyle(bgi::SolidFill, 0);
  bgi::Bar(640, 0, 700, 479);  // wholly off the right edge
  bgi::Bar(-10, -10, -1, -1);
  EXPECT_EQ(pc::headless::Screen().pixels, screen.pixels);
  // The near corner is on the screen and the far one is not, so exactly the last two columns of
  // the last two rows are cleared.
  bgi::Bar(638, 478, 2000, 2000);
  EXPECT_EQ(Art(637, 477, 3, 3), "333\n3..\n3..\n");
  bgi::CloseGraph();
}

TEST_F(Bgi, OutTextXYDrawsInkOnlyAndLeavesTheRestOfTheCell) {
  Start();
  bgi::SetFillStyle(bgi::SolidFill, 4);
  // The ground is 4, neither 0 nor the text colour. Text that cleared its cell to 0 before drawing
  // would therefore be caught.
  bgi::Bar(0, 0, 40, 20);
  bgi::SetColor(1);
  bgi::OutTextXY(10, 5, "Ag");
  for (int i = 0; i < 2; ++i) {
    // Codes above 127 would become negative where char is signed. The cast keeps the glyph index
    // within 0 to 255.
    const int code = static_cast<unsigned char>("Ag"[i]);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(10 + 8 * i + x, 5 + y), df::Ink(font_, code, x, y) ? 1 : 4)
            << "code " << code << " x " << x << " y " << y;
  }
  // Nothing outside the two cells changed.
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 40; ++x)
      if (x < 10 || x >= 26 || y < 5 || y >= 13) { ASSERT_EQ(At(x, y), 4) << x << "," << y; }
  bgi::CloseGraph();
}

TEST_F(Bgi, OutTextXYDrawsEveryCodeAndTheColourKeepsItsLowFourBits) {
  Start();
  // 23 is 0x17, and its low four bits leave 7, the value expected from GetPixel below.
  bgi::SetColor(16 + 7);
  for (int code : {0, 10, 13, 26, 255}) {
    // Wipes the glyph of the previous code. The fill style is separate from the text colour, which
    // stays at 7 through the whole loop.
    bgi::SetFillStyle(bgi::SolidFill, 0);
    bgi::Bar(0, 0, 10, 10);
    const char text[1] = {static_cast<char>(code)};
    // The length is given explicitly because the array has no terminator, and code 0 taken as a C
    // string would be empty text.
    bgi::OutTextXY(0, 0, std::string_view(text, 1));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(bgi::GetPixel(x, y), df::Ink(font_, code, x, y) ? 7 : 0) << code;
  }
  bgi::CloseGraph();
}

TEST_F(Bgi, OutTextXYIsClippedAtEveryEdge) {
  for (auto& g : font_) g.fill(0xff);  // solid cells show exactly what is kept
  // InitGraph reads the font from the file, so the solid font must be written before Start.
  WriteAll(df::kFileName, df::Encode(font_));
  Start();
  bgi::SetColor(2);
  bgi::OutTextXY(-5, -6, "A");     // only columns 5..7, rows 6..7 land on the screen
  // The second letter starts at column 644 and is wholly off the screen.
  bgi::OutTextXY(636, 477, "AB");  // 4 columns and 3 rows of the first cell
  bgi::OutTextXY(-2147483647, 0, "AAAA");
  // Eight more than this x already exceeds the largest 32-bit int, so stepping to the next letter
  // must not wrap round and bring text back onto the screen.
  bgi::OutTextXY(2147483640, 100, "AAAA");
  EXPECT_EQ(Art(0, 0, 4, 3), "222.\n222.\n....\n");
  EXPECT_EQ(Art(635, 476, 5, 4), ".....\n.2222\n.2222\n.2222\n");
  const auto screen = pc::headless::Screen();
  // The total of 18 pixels covers the whole screen, which shows that the two calls with extreme
  // positions drew nothing anywhere.
  EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), 2), 3 * 2 + 4 * 3);
  bgi::CloseGraph();
}

TEST_F(Bgi, GetPixelAnswersTheColourNumberAndZeroOffTheScreen) {
  Start();
  bgi::SetFillStyle(bgi::SolidFill, 15);
  bgi::Bar(639, 479, 639, 479);
  EXPECT_EQ(bgi::GetPixel(639, 479), 15);
  EXPECT_EQ(bgi::GetPixel(638, 479), 0);
  // Each point is a single step beyond one edge, so an off-by-one in any of the four limits is
  // caught.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 479}, {639, 480}})
    EXPECT_EQ(bgi::GetPixel(x, y), 0);
  bgi::CloseGraph();
}

TEST_F(Bgi, EveryOperationWithoutGraphicsEndsTheProgramWithOneLine) {
  // Being static, it can be used by the lambda passed to pc::Run without a capture.
  static std::function<void()> op;
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"SetColor", [] { bgi::SetColor(1); }},
      {"SetFillStyle", [] { bgi::SetFillStyle(bgi::SolidFill, 0); }},
      {"OutTextXY", [] { bgi::OutTextXY(0, 0, "A"); }},
      {"GetPixel", [] { bgi::GetPixel(0, 0); }},
      {"Bar", [] { bgi::Bar(0, 0, 10, 10); }},
      {"CloseGraph", [] { bgi::CloseGraph(); }},
  };
  for (const auto& [name, call] : cases) {
    for (bool failed_init : {false, true}) {
      pc::headless::Install();
      // Bring graphics up and down first, so the state is the same whichever test ran before.
      Start();
      bgi::CloseGraph();
      if (failed_init) {
        // Without its driver file InitGraph must fail. The file is written back right after,
        // because Start needs it in the next round.
        fs::remove(df::kFileName);
        int driver = bgi::Detect, mode = 0;
        bgi::InitGraph(driver, mode, "");  // fails: graphics never came up
        WriteAll(df::kFileName, df::Encode(font_));
      }
      op = call;
      // The operation is expected to end the program itself, so the return of 0 is not reached and
      // the status is 1.
      const int status = pc::Run([] {
        op();
        return 0;
      });
      EXPECT_EQ(status, 1) << name
                           << (failed_init ? " after a failed InitGraph" : " after CloseGraph");
      EXPECT_EQ(pc::headless::Recorded().lines, std::vector<std::string>{kNotInitialized}) << name;
    }
  }
}

}  // namespace
