// The terminal display's choices without a terminal: the form a terminal takes, where the
// picture goes, the bytes that draw it in each form (read back with independent decoders:
// libsixel's, zlib's, libpng's), the colours of 256 and 16, and the display's own keys.
#include <gtest/gtest.h>
#include <png.h>
#include <pthread.h>
#include <signal.h>
#include <sixel.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pc/backends/terminal/terminal_display.h"
#include "pc/tty/tty.h"

namespace {

using pc::termdisplay::Form;
using pc::termdisplay::Layout;

TEST(TerminalForm, NamesOfThePlatformSetting) {
  for (Form f : {Form::kSixels, Form::kKitty, Form::kIterm, Form::kSymbols, Form::k256, Form::k16})
    EXPECT_EQ(pc::termdisplay::ParseForm(pc::termdisplay::FormName(f)), f);
  for (const char* bad : {"", "sixel", "SYMBOLS", "truecolor", "16 ", "auto"})
    EXPECT_EQ(pc::termdisplay::ParseForm(bad), std::nullopt) << bad;
}

TEST(TerminalForm, FromWhatTheTerminalSaysItIs) {
  struct Case {
    const char *term, *colorterm, *program;
    bool sixels;
    Form form;
  };
  const Case cases[] = {
      {"xterm-kitty", "truecolor", "", false, Form::kKitty},
      {"xterm-kitty", "", "", true, Form::kKitty},  // its own protocol is better
      {"xterm-256color", "truecolor", "iTerm.app", false, Form::kIterm},
      {"xterm-256color", "", "WezTerm", true, Form::kIterm},
      {"xterm", "", "", true, Form::kSixels},              // xterm as a VT340
      {"tmux-256color", "", "tmux", true, Form::kSixels},  // a tmux built with sixel
      {"xterm-256color", "truecolor", "", false, Form::kSymbols},
      {"xterm-256color", "24bit", "", false, Form::kSymbols},
      {"xterm-direct", "", "", false, Form::kSymbols},
      {"tmux-256color", "", "tmux", false, Form::k256},  // KITTY_WINDOW_ID or not, outside
      {"screen-256color", "", "", false, Form::k256},
      {"tmux-256color", "", "tmux", false, Form::k256},
      {"xterm", "", "", false, Form::k16},
      {"linux", "", "", false, Form::k16},
      {"vt100", "", "", false, Form::k16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.colorterm + " " + c.program +
                 (c.sixels ? " sixels" : ""));
    EXPECT_EQ(pc::termdisplay::Detect({c.term, c.colorterm, c.program, c.sixels}), c.form);
  }
  // Inside tmux whose terminal outside has 24-bit colour; a protocol of pixels still wins.
  EXPECT_EQ(pc::termdisplay::Detect({"tmux-256color", "", "tmux", false, true}), Form::kSymbols);
  EXPECT_EQ(pc::termdisplay::Detect({"screen", "", "", false, true}), Form::kSymbols);
  EXPECT_EQ(pc::termdisplay::Detect({"tmux-256color", "", "tmux", true, true}), Form::kSixels);
}

TEST(TerminalForm, TmuxFeaturesWithRgb) {
  struct Case {
    const char* features;
    bool rgb;
  };
  const Case cases[] = {
      {"256,RGB,bpaste,clipboard,mouse,strikethrough,title", true},
      {"RGB\n", true},
      {"bpaste,RGB", true},
      {"256,bpaste,clipboard,title", false},
      {"256,RGBX,xRGB", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pc::termdisplay::FeaturesListRgb(c.features), c.rgb) << c.features;
}

TEST(TerminalForm, CellSizeFromXtwinops) {
  using pc::termdisplay::Size;
  struct Case {
    const char* reply;
    std::optional<Size> size;
  };
  const Case cases[] = {
      {"\x1b[6;20;10t", Size{10, 20}},  // height first
      {"\x1b[6;13;6t", Size{6, 13}},
      {"\x1b[6;0;10t", std::nullopt},
      {"\x1b[6;20;300t", std::nullopt},  // no such cell
      {"\x1b[6;20t", std::nullopt},
      {"\x1b[4;800;1200t", std::nullopt},  // the window's size, not the cell's
      {"\x1b[6;20;10", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.reply)));
    const auto got = pc::termdisplay::ParseCellSize(c.reply);
    ASSERT_EQ(got.has_value(), c.size.has_value());
    if (got) { EXPECT_EQ(*got, *c.size); }
  }
}

TEST(TerminalForm, LargestGraphicsFromXtsmgraphics) {
  using pc::termdisplay::Size;
  struct Case {
    const char* reply;
    std::optional<Size> size;
  };
  const Case cases[] = {
      {"\x1b[?2;0;1000;1000S", Size{1000, 1000}},
      {"\x1b[?2;0;2000;1200S", Size{2000, 1200}},
      {"\x1b[?2;1;0S", std::nullopt},    // an error
      {"\x1b[?2;3;0S", std::nullopt},    // a failure
      {"\x1b[?1;0;256S", std::nullopt},  // the number of colours, not the size
      {"\x1b[?2;0;0;800S", std::nullopt},
      {"\x1b[?2;0;1000S", std::nullopt},
      {"\x1b[?2;0;10a0;800S", std::nullopt},
      {"\x1b[?2;0;99999999;800S", std::nullopt},
      {"\x1b[?2;0;1000;1000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.reply)));
    const auto got = pc::termdisplay::ParseGraphicsSize(c.reply);
    ASSERT_EQ(got.has_value(), c.size.has_value());
    if (got) { EXPECT_EQ(*got, *c.size); }
  }
}

TEST(TerminalForm, SixelsFromTheDeviceAttributes) {
  struct Case {
    const char* reply;
    bool sixels;
  };
  const Case cases[] = {
      {"\x1b[?63;1;2;4;6;9;15;16;22;28c", true},  // xterm -ti vt340
      {"\x1b[?62;4c", true},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false},
      {"\x1b[?1;2c", false},
      {"\x1b[?6c", false},
      {"\x1b[?4c", false},  // 4 as the class, not as an attribute
      {"\x1b[?63;44c", false},
      {"\x1b[?63;4", false},  // cut short
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.reply)));
    EXPECT_EQ(pc::termdisplay::AttributesListSixels(c.reply), c.sixels);
  }
}

TEST(TerminalLayout, LargestCentred4To3PictureInCellsOfTheirAspect) {
  struct Case {
    int cols, rows, cell_w, cell_h;
    bool pixels;
    Layout layout;
  };
  const Case cases[] = {
      // Cells of unknown size count as 1:2.
      {100, 40, 0, 0, false, {0, 1, 100, 38, 10, 20}},
      {120, 30, 0, 0, false, {20, 0, 80, 30, 10, 20}},
      {80, 24, 0, 0, false, {8, 0, 64, 24, 10, 20}},
      // Cells as the terminal gives them; pixel pictures keep the last row free.
      {80, 30, 6, 13, true, {0, 0, 80, 28, 6, 13}},
      {200, 50, 8, 16, true, {34, 0, 131, 49, 8, 16}},
      {100, 40, 9, 9, false, {23, 0, 53, 40, 9, 9}},  // square cells: fewer columns
      {1, 1, 0, 0, true, {0, 0, 1, 1, 10, 20}},
      // Symbols stop at a cell per pixel of the mode, centred in what is left.
      {1000, 500, 0, 0, false, {340, 190, 320, 120, 10, 20}},
      {0, 0, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " cells of " +
                 std::to_string(c.cell_w) + "x" + std::to_string(c.cell_h));
    EXPECT_EQ(pc::termdisplay::Place(c.cols, c.rows, c.cell_w, c.cell_h, c.pixels), c.layout);
  }
}

TEST(TerminalLayout, SixelPictureOfWholePixelsWithinTheTerminalsLargest) {
  using pc::termdisplay::Size;
  struct Case {
    int cols, rows, cell_w, cell_h;
    Size limit;
    int picture_rows;
    bool integer;
    Layout layout;
  };
  const Case cases[] = {
      // 80x25 cells of 8x16 (384 rows free): 1.92 rows each, or 1 when asked for whole ones.
      {80, 25, 8, 16, {}, 200, false, {8, 0, 64, 24, 8, 16, 512, 384}},
      {80, 25, 8, 16, {}, 200, true, {23, 5, 34, 13, 8, 16, 267, 200}},
      {80, 25, 8, 16, {}, 480, false, {8, 0, 64, 24, 8, 16, 512, 384}},
      // 120x40 cells of 10x20 (1200x780 free): xterm's default largest picture bounds it.
      {120, 40, 10, 20, {1000, 1000}, 200, false, {10, 0, 100, 38, 10, 20, 1000, 750}},
      {120,
       40,
       10,
       20,
       {2000, 2000},
       200,
       false,
       {8, 0, 104, 39, 10, 20, 1040, 780}},  // 3.9 rows each: 3 is too few
      {120, 42, 10, 20, {}, 200, false, {6, 0, 107, 40, 10, 20, 1067, 800}},  // 4.1 rows each: 4 is
                                                                              // near enough
      {20, 8, 8, 16, {}, 200, true, {0, 0, 19, 7, 8, 16, 149, 112}},  // too small for whole rows
      // Cells of unknown or impossible size count as 10x20; the picture stays bounded.
      {80, 25, 0, 0, {}, 200, false, {8, 0, 64, 24, 10, 20, 640, 480}},
      {400, 200, 163, 327, {}, 200, false, {106, 64, 187, 70, 10, 20, 1867, 1400}},
      {400, 200, 163, 327, {65535, 65535}, 480, false, {104, 63, 192, 72, 10, 20, 1920, 1440}},
      {0, 0, 8, 16, {}, 200, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " cells of " +
                 std::to_string(c.cell_w) + "x" + std::to_string(c.cell_h) + ", " +
                 std::to_string(c.picture_rows) + " rows");
    const Layout l = pc::termdisplay::PlaceSixels(c.cols, c.rows, c.cell_w, c.cell_h, c.limit,
                                                  c.picture_rows, c.integer);
    EXPECT_EQ(l, c.layout) << l.col << "," << l.row << " " << l.cols << "x" << l.rows << " "
                           << l.width << "x" << l.height;
  }
}

// Four bars, red, green, blue and yellow, through the DAC.
pc::Picture Bars() {
  pc::Picture p;
  p.mode = pc::kMode13h;
  p.dac = pc::DefaultPalette(pc::kMode13h);
  p.dac[1] = {255, 0, 0};
  p.dac[2] = {0, 255, 0};
  p.dac[3] = {0, 0, 255};
  p.dac[4] = {255, 255, 0};
  p.pixels.resize(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) p.pixels[std::size_t(y * 320 + x)] = std::uint8_t(1 + x / 80);
  return p;
}

std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(TerminalEncoder, EachFormDrawsThePictureAtItsPlace) {
  struct Case {
    Form form;
    std::vector<std::string> contains;  // in this order
    std::string ends;
  };
  const Case cases[] = {
      {Form::kSymbols,
       {"\x1b[4;11H", "8;2;255;0;0", "8;2;0;255;0", "8;2;0;0;255", "8;2;255;255;0"},
       "\x1b[0m"},
      {Form::k256, {"\x1b[4;11H", "8;5;196", "8;5;46", "8;5;21", "8;5;226"}, "\x1b[0m"},
      {Form::k16, {"\x1b[4;11H", "\x1b["}, "\x1b[0m"},
      // Sixel colours are percentages.
      {Form::kSixels, {"\x1b[4;11H", "\x1bP", "q", ";2;100;0;0", ";2;0;100;0"}, "\x1b\\"},
      {Form::kKitty, {"\x1b[4;11H", "\x1b_Ga=T,f=24,o=z,s=320,v=200,c=40,r=15"}, "\x1b\\"},
      {Form::kIterm, {"\x1b[4;11H", "\x1b]1337;File="}, "\a"},
  };
  const Layout layout{10, 3, 40, 15, 8, 16};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(pc::termdisplay::FormName(c.form)));
    pc::termdisplay::Encoder encoder(c.form);
    std::string out;
    encoder.Encode(Bars(), layout, out);
    std::size_t at = 0;
    for (const std::string& part : c.contains) {
      at = out.find(part, at);
      ASSERT_NE(at, std::string::npos)
          << testing::PrintToString(part) << " in " << testing::PrintToString(out.substr(0, 300));
    }
    EXPECT_TRUE(out.size() >= c.ends.size() &&
                out.compare(out.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
        << testing::PrintToString(out.substr(out.size() > 40 ? out.size() - 40 : 0));
    if (!pc::termdisplay::IsPixels(c.form)) {
      // Each of the 15 rows starts at the picture's left edge, none with a line break.
      for (int r = 0; r < 15; ++r)
        EXPECT_EQ(Count(out, "\x1b[" + std::to_string(4 + r) + ";11H"), 1u) << "row " << r;
      EXPECT_EQ(out.find('\n'), std::string::npos);
    }
    // The same picture again: the same bytes for the pixel forms, nothing new in symbols;
    // forgotten, it is drawn whole again.
    std::string again;
    encoder.Encode(Bars(), layout, again);
    EXPECT_EQ(again, pc::termdisplay::IsPixels(c.form) ? out : "");
    again.clear();
    encoder.Forget();
    encoder.Encode(Bars(), layout, again);
    EXPECT_EQ(again, out);
  }
}

// The rows of the picture's cells the output moves to (1 the picture's first).
std::set<int> RowsWritten(const std::string& out, const Layout& l) {
  std::set<int> rows;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    int row = 0, col = 0, n = 0;
    if (std::sscanf(out.c_str() + at, "\x1b[%d;%dH%n", &row, &col, &n) == 2 && n > 0)
      rows.insert(row - l.row);
  }
  return rows;
}

TEST(TerminalSymbols, OnlyTheCellsThatChangedAreWrittenAgain) {
  const Layout layout{10, 3, 40, 15, 8, 16};  // each cell 8x13.3 of the mode's pixels
  for (const Form form : {Form::kSymbols, Form::k256, Form::k16}) {
    SCOPED_TRACE(std::string(pc::termdisplay::FormName(form)));
    pc::termdisplay::Encoder encoder(form);
    pc::Picture picture = Bars();
    std::string whole;
    encoder.Encode(picture, layout, whole);
    // A blue square over the mode's rows 100 to 119: the 8th and 9th rows of cells (from
    // 7.5 to 8.9 cells down), in the second bar.
    for (int y = 100; y < 120; ++y)
      for (int x = 100; x < 120; ++x) picture.pixels[std::size_t(y * 320 + x)] = 3;
    std::string out;
    encoder.Encode(picture, layout, out);
    EXPECT_EQ(RowsWritten(out, layout), (std::set<int>{8, 9}));
    EXPECT_LT(out.size() * 10, whole.size());
    // Drawn again whole, the picture shows the same: a new encoder writes those bytes.
    std::string again, fresh;
    encoder.Forget();
    encoder.Encode(picture, layout, again);
    pc::termdisplay::Encoder other(form);
    other.Encode(picture, layout, fresh);
    EXPECT_EQ(again, fresh);
    // A new colour of the DAC changes the cells of its bar, in every row.
    picture.dac[1] = {128, 0, 0};
    out.clear();
    encoder.Encode(picture, layout, out);
    std::set<int> every;
    for (int r = 1; r <= 15; ++r) every.insert(r);
    EXPECT_EQ(RowsWritten(out, layout), every);
    // A change that does not show (another index of the same colour) writes nothing.
    picture.dac[5] = picture.dac[2];
    for (int y = 0; y < 200; ++y)
      for (int x = 80; x < 160; ++x)
        if (picture.pixels[std::size_t(y * 320 + x)] == 2)
          picture.pixels[std::size_t(y * 320 + x)] = 5;
    out.clear();
    encoder.Encode(picture, layout, out);
    EXPECT_EQ(out, "");
  }
}

TEST(TerminalEncoder, NothingForAPictureOfTextModeOrAnEmptyLayout) {
  pc::termdisplay::Encoder encoder(Form::kSymbols);
  std::string out;
  encoder.Encode(pc::Picture{}, Layout{0, 0, 10, 10, 10, 20}, out);
  encoder.Encode(Bars(), Layout{}, out);
  EXPECT_EQ(out, "");
}

}  // namespace

namespace pixels {

std::vector<std::uint8_t> Base64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::vector<std::uint8_t> out;
  unsigned bits = 0, n = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) break;  // '=' padding
    bits = bits << 6 | unsigned(v);
    n += 6;
    if (n >= 8) {
      n -= 8;
      out.push_back(std::uint8_t(bits >> n));
    }
  }
  return out;
}

// A frame of 21 colours of the kind the scenes use, two indices of one colour among them,
// in bars of uneven widths, with a checker of single pixels in the top rows.
pc::Picture Scene() {
  pc::Picture p;
  p.mode = pc::kMode13h;
  p.dac = pc::DefaultPalette(pc::kMode13h);
  p.dac[40] = {0, 153, 255};
  p.dac[41] = {51, 102, 51};
  p.dac[42] = {0, 0, 170};
  p.dac[43] = {0, 153, 255};  // the same colour as 40
  p.dac[44] = {1, 2, 3};      // within a percent of black
  p.pixels.resize(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      std::uint8_t v = std::uint8_t(x < 60 ? 40 + x / 12 : (x * 7 / 23) % 16 + 16 * (y / 100));
      if (y < 8) v = std::uint8_t((x + y) % 2 == 0 ? 15 : 0);
      p.pixels[std::size_t(y * 320 + x)] = v;
    }
  return p;
}

int Percent(int v) { return (v * 100 + 127) / 255; }

TEST(TerminalSixels, PaletteIsTheDacColoursInUseAndEveryPixelItsOwn) {
  const pc::Picture scene = Scene();
  std::set<std::array<int, 3>> in_use;
  for (std::uint8_t i : scene.pixels)
    in_use.insert({Percent(scene.dac[i].r), Percent(scene.dac[i].g), Percent(scene.dac[i].b)});
  const Layout layouts[] = {
      pc::termdisplay::PlaceSixels(80, 25, 8, 16, {}, 200, false),    // 1.92 rows each
      pc::termdisplay::PlaceSixels(80, 25, 8, 16, {}, 200, true),     // 1 each
      pc::termdisplay::PlaceSixels(120, 42, 10, 20, {}, 200, false),  // 4 each
      pc::termdisplay::PlaceSixels(30, 10, 7, 13, {}, 200, false),    // fewer than the mode's
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(std::to_string(l.width) + "x" + std::to_string(l.height));
    pc::termdisplay::Encoder encoder(Form::kSixels);
    std::string out;
    encoder.Encode(scene, l, out);
    const std::size_t dcs = out.find("\x1bP");
    ASSERT_NE(dcs, std::string::npos);
    EXPECT_EQ(out.substr(0, dcs),
              "\x1b[" + std::to_string(l.row + 1) + ";" + std::to_string(l.col + 1) + "H");
    // The palette as the bytes define it: "#entry;2;r;g;b" in percent.
    std::map<int, std::array<int, 3>> palette;
    for (std::size_t at = out.find('#'); at != std::string::npos; at = out.find('#', at + 1)) {
      int entry, r, g, b, n = 0;
      if (std::sscanf(out.c_str() + at, "#%d;2;%d;%d;%d%n", &entry, &r, &g, &b, &n) == 4 && n > 0) {
        EXPECT_TRUE(palette.emplace(entry, std::array<int, 3>{r, g, b}).second)
            << "entry " << entry << " twice";
      }
    }
    std::set<std::array<int, 3>> defined;
    for (const auto& [entry, rgb] : palette) defined.insert(rgb);
    EXPECT_EQ(defined, in_use);
    // Every pixel read back is the colour of the frame's pixel nearest its centre.
    unsigned char* pixels = nullptr;
    unsigned char* colours = nullptr;
    int w = 0, h = 0, n = 0;
    ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(out.data() + dcs),
                               int(out.size() - dcs), &pixels, &w, &h, &colours, &n, nullptr),
              SIXEL_OK);
    ASSERT_EQ(w, l.width);
    ASSERT_EQ(h, l.height);
    int wrong = 0;
    for (int y = 0; y < h && wrong < 5; ++y)
      for (int x = 0; x < w && wrong < 5; ++x) {
        const pc::Rgb want = scene.dac[scene.pixels[std::size_t((2 * y + 1) * 200 / (2 * h) * 320 +
                                                                (2 * x + 1) * 320 / (2 * w))]];
        const unsigned char* got =
            colours + 3 * pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        if (Percent(got[0]) != Percent(want.r) || Percent(got[1]) != Percent(want.g) ||
            Percent(got[2]) != Percent(want.b)) {
          ADD_FAILURE() << "pixel " << x << "," << y;
          ++wrong;
        }
      }
    std::free(pixels);
    std::free(colours);
  }
}

TEST(TerminalSixels, WholeRowsWhenAskedAndColumnsSpreadEvenly) {
  // Alternate colours in both directions: each run read back is one pixel of the frame.
  pc::Picture p = Bars();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      p.pixels[std::size_t(y * 320 + x)] = std::uint8_t(1 + x % 2 + 2 * (y % 2));
  const Layout l = pc::termdisplay::PlaceSixels(120, 42, 10, 20, {}, 200, true);
  ASSERT_EQ(l.height, 800);
  pc::termdisplay::Encoder encoder(Form::kSixels);
  std::string out;
  encoder.Encode(p, l, out);
  const std::size_t dcs = out.find("\x1bP");
  unsigned char *pixels = nullptr, *colours = nullptr;
  int w = 0, h = 0, n = 0;
  ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(out.data() + dcs),
                             int(out.size() - dcs), &pixels, &w, &h, &colours, &n, nullptr),
            SIXEL_OK);
  auto runs = [&](int count, auto at) {
    std::map<int, int> lengths;  // length -> how many runs
    int run = 1;
    for (int i = 1; i < count; ++i) {
      if (at(i) == at(i - 1)) {
        ++run;
      } else {
        ++lengths[run];
        run = 1;
      }
    }
    ++lengths[run];
    return lengths;
  };
  const auto rows = runs(h, [&](int y) { return pixels[std::size_t(y) * std::size_t(w)]; });
  EXPECT_EQ(rows, (std::map<int, int>{{4, 200}}));
  const auto cols = runs(w, [&](int x) { return pixels[std::size_t(x)]; });
  int total = 0;
  for (const auto& [length, count] : cols) {
    EXPECT_TRUE(length == w / 320 || length == w / 320 + 1) << length;
    total += count;
  }
  EXPECT_EQ(total, 320);
  std::free(pixels);
  std::free(colours);
}

// The kitty form's chunks, their keys checked, and the payload they carry.
std::string KittyPayload(const std::string& out, std::string& first_keys) {
  std::string payload;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
       at = out.find("\x1b_G", at + 1)) {
    const std::size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
    EXPECT_LT(semi, end);
    const std::string keys = out.substr(at + 3, semi - at - 3);
    if (first_keys.empty()) first_keys = keys;
    EXPECT_NE(keys.find("q=2"), std::string::npos) << keys;  // no answers
    EXPECT_LE(end - semi - 1, 4096u);
    payload += out.substr(semi + 1, end - semi - 1);
  }
  return payload;
}

TEST(TerminalKitty, CompressedRgbOfTheFrameItself) {
  const pc::Picture scene = Scene();
  pc::termdisplay::Encoder encoder(Form::kKitty);
  std::string out;
  encoder.Encode(scene, Layout{10, 3, 40, 15, 8, 16}, out);
  std::string keys;
  const std::vector<std::uint8_t> packed = Base64(KittyPayload(out, keys));
  EXPECT_EQ(keys, "a=T,f=24,o=z,s=320,v=200,c=40,r=15,i=1,p=1,C=1,q=2,m=1");
  std::vector<std::uint8_t> rgb(320 * 200 * 3 + 1);
  uLongf size = uLongf(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
  ASSERT_EQ(size, 320u * 200u * 3u);
  for (std::size_t i = 0; i < 320 * 200; ++i) {
    const pc::Rgb c = scene.dac[scene.pixels[i]];
    ASSERT_EQ((std::array<int, 3>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}),
              (std::array<int, 3>{c.r, c.g, c.b}))
        << "pixel " << i;
  }
}

TEST(TerminalIterm, PalettedPngOfTheFrameItself) {
  const pc::Picture scene = Scene();
  pc::termdisplay::Encoder encoder(Form::kIterm);
  std::string out;
  encoder.Encode(scene, Layout{10, 3, 40, 15, 8, 16}, out);
  const std::size_t colon = out.find(':'), end = out.rfind('\a');
  ASSERT_NE(colon, std::string::npos);
  const std::vector<std::uint8_t> file = Base64(out.substr(colon + 1, end - colon - 1));
  EXPECT_NE(out.find("size=" + std::to_string(file.size()) +
                     ";width=40;height=15;preserveAspectRatio=0:"),
            std::string::npos);
  ASSERT_GT(file.size(), 26u);
  EXPECT_EQ(file[25], 3) << "colour type: paletted";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, 320u);
  ASSERT_EQ(image.height, 200u);
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (std::size_t i = 0; i < 320 * 200; ++i) {
    const pc::Rgb c = scene.dac[scene.pixels[i]];
    ASSERT_EQ((std::array<int, 3>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}),
              (std::array<int, 3>{c.r, c.g, c.b}))
        << "pixel " << i;
  }
}

// What a terminal reports, however unlikely: every form returns with a bounded picture.
TEST(TerminalEncoder, ExtremeReportedSizesStayBounded) {
  struct Case {
    int cols, rows, xpixel, ypixel;
  };
  const Case cases[] = {
      {400, 200, 65535, 65535}, {1000, 500, 65535, 65535}, {65535, 65535, 0, 0},
      {1, 1, 65535, 65535},     {2, 65535, 65535, 1},      {65535, 2, 1, 65535},
  };
  for (const Case& c : cases) {
    const int cw = c.xpixel / c.cols, ch = c.ypixel / c.rows;
    for (Form f :
         {Form::kSixels, Form::kKitty, Form::kIterm, Form::kSymbols, Form::k256, Form::k16}) {
      SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " cells, " +
                   std::to_string(c.xpixel) + "x" + std::to_string(c.ypixel) + " pixels, " +
                   std::string(pc::termdisplay::FormName(f)));
      const Layout l =
          f == Form::kSixels
              ? pc::termdisplay::PlaceSixels(c.cols, c.rows, cw, ch, {}, 200, false)
              : pc::termdisplay::Place(c.cols, c.rows, cw, ch, pc::termdisplay::IsPixels(f));
      EXPECT_LE(l.width, pc::termdisplay::kMaxSixelPicture.w);
      EXPECT_LE(l.height, pc::termdisplay::kMaxSixelPicture.h);
      if (!pc::termdisplay::IsPixels(f)) {
        EXPECT_LE(l.cols, pc::termdisplay::kMaxSymbolCols);
        EXPECT_LE(l.rows, pc::termdisplay::kMaxSymbolRows);
      }
      pc::termdisplay::Encoder encoder(f);
      std::string out;
      encoder.Encode(Scene(), l, out);
      EXPECT_LT(out.size(), 4u << 20);
    }
  }
}

}  // namespace pixels

namespace colours {

// Each DAC colour's nearest terminal colour: the terminal's own colours map to themselves,
// others to the one nearest to the eye (not to the nearest numbers).
TEST(TerminalColours, NearestByLabDistance) {
  struct Case {
    pc::Rgb dac;
    int of256, of16;
  };
  const Case cases[] = {
      {{0, 0, 0}, 16, 0},      {{255, 255, 255}, 231, 15}, {{255, 0, 0}, 196, 9},
      {{0, 153, 255}, 32, 12},  // the blue bar
      {{51, 102, 51}, 65, 8},   // the green panel: a green, not grey 238
      {{170, 0, 0}, 124, 1},   {{85, 85, 85}, 240, 8},     {{170, 170, 170}, 248, 8},
      {{0, 0, 170}, 19, 4},    {{255, 255, 85}, 227, 11},  {{8, 8, 8}, 232, 0},
  };
  pc::Palette dac{};
  for (std::size_t i = 0; i < std::size(cases); ++i) dac[i] = cases[i].dac;
  const auto of256 = pc::termdisplay::NearestColours(dac, false);
  const auto of16 = pc::termdisplay::NearestColours(dac, true);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(
        testing::PrintToString(std::array<int, 3>{cases[i].dac.r, cases[i].dac.g, cases[i].dac.b}));
    EXPECT_EQ(of256[i], cases[i].of256);
    EXPECT_EQ(of16[i], cases[i].of16);
  }
  const auto terminal = pc::termdisplay::TerminalPalette();
  {
    const int first = 16;
    for (int i = 0; i < 240; ++i) {
      const std::uint32_t c = terminal[std::size_t(first + i) % 256];
      dac[std::size_t(i)] = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
    }
    const auto mapped = pc::termdisplay::NearestColours(dac, false);
    for (int i = 0; i < 240; ++i)
      EXPECT_EQ(terminal[mapped[std::size_t(i)]], terminal[std::size_t(first + i) % 256]);
  }
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t c = terminal[std::size_t(i)];
    dac[std::size_t(i)] = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
  }
  const auto mapped16 = pc::termdisplay::NearestColours(dac, true);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(mapped16[std::size_t(i)], i);
}

// A frame of one colour in 256 and 16 colours: chafa writes the colour chosen for it.
TEST(TerminalColours, SymbolsUseTheChosenColour) {
  struct Case {
    Form form;
    pc::Rgb colour;
    std::vector<std::string> any_of;
  };
  const Case cases[] = {
      {Form::k256, {51, 102, 51}, {"48;5;65m", "38;5;65m"}},
      {Form::k256, {0, 153, 255}, {"48;5;32m", "38;5;32m"}},
      {Form::k16, {0, 153, 255}, {"[104m", ";104m"}},
      {Form::k16, {170, 0, 0}, {"[41m", ";41m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(pc::termdisplay::FormName(c.form)) + " " + std::to_string(c.colour.r) +
                 "," + std::to_string(c.colour.g) + "," + std::to_string(c.colour.b));
    pc::Picture p = Bars();
    p.dac[7] = c.colour;
    std::fill(p.pixels.begin(), p.pixels.end(), std::uint8_t(7));
    pc::termdisplay::Encoder encoder(c.form);
    std::string out;
    encoder.Encode(p, Layout{0, 0, 8, 3, 8, 16}, out);
    bool found = false;
    for (const std::string& s : c.any_of) found = found || out.find(s) != std::string::npos;
    EXPECT_TRUE(found) << testing::PrintToString(out);
  }
}

}  // namespace colours

namespace keys {

using pc::hotkeys::Trigger;

TEST(TerminalKeys, ModifiedFunctionKeysAsXtermReportsThem) {
  struct Case {
    const char* seq;
    std::optional<Trigger> trigger;
    bool ctrl, alt, shift;
    pc::hotkeys::Action action;
  };
  using A = pc::hotkeys::Action;
  const Case cases[] = {
      {"\x1b[15;5~", Trigger::kF5, true, false, false, A::kScreenshot},
      {"\x1b[15;6~", Trigger::kF5, true, false, true, A::kRecord},
      {"\x1b[15;7~", Trigger::kF5, true, true, false, A::kRecord},
      {"\x1b[23;5~", Trigger::kF11, true, false, false, A::kSlower},
      {"\x1b[24;5~", Trigger::kF12, true, false, false, A::kFaster},
      {"\x1b[24;3~", Trigger::kF12, false, true, false, A::kFastForward},
      {"\x1b[15;2~", Trigger::kF5, false, false, true, A::kNone},  // Shift+F5: the program's
      {"\x1b[15~", std::nullopt, false, false, false, A::kNone},   // F5 alone
      {"\x1b[15;1~", std::nullopt, false, false, false, A::kNone},
      {"\x1b[17;5~", std::nullopt, false, false, false, A::kNone},  // Ctrl+F6
      {"\x1b[1;5P", std::nullopt, false, false, false, A::kNone},   // Ctrl+F1
      {"\x1b[15;17~", std::nullopt, false, false, false, A::kNone},
      {"\x1b[15;x~", std::nullopt, false, false, false, A::kNone},
      {"\x1b[;5~", std::nullopt, false, false, false, A::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.seq)));
    const auto key = pc::termdisplay::ParseModifiedKey(c.seq);
    ASSERT_EQ(key.has_value(), c.trigger.has_value());
    if (!key) continue;
    EXPECT_EQ(key->trigger, *c.trigger);
    EXPECT_EQ(key->mods.ctrl, c.ctrl);
    EXPECT_EQ(key->mods.alt, c.alt);
    EXPECT_EQ(key->mods.shift, c.shift);
    EXPECT_EQ(pc::hotkeys::Decide(key->trigger, key->mods), c.action);
  }
}

// A sequence the display takes is no key; the keys around it stay, in order.
TEST(TerminalKeys, ADisplayKeyNeverReachesTheProgram) {
  pc::tty::KeyDecoder decoder(true);
  std::vector<std::string> taken;
  auto take = [](void* context, std::string_view seq) {
    const auto key = pc::termdisplay::ParseModifiedKey(seq);
    if (!key || pc::hotkeys::Decide(key->trigger, key->mods) == pc::hotkeys::Action::kNone)
      return false;
    static_cast<std::vector<std::string>*>(context)->emplace_back(seq);
    return true;
  };
  decoder.SetDisplayKeys(take, &taken);
  decoder.Feed("a\x1b[15;5~b\x1b[15;2~\x1b[23;5~c");
  std::vector<int> got;
  while (auto k = decoder.Next()) got.push_back(k->ascii ? k->ascii : 1000 + k->scan);
  EXPECT_EQ(got, (std::vector<int>{'a', 'b', 1000 + 63, 'c'}));  // Shift+F5 reads as F5
  EXPECT_EQ(taken, (std::vector<std::string>{"\x1b[15;5~", "\x1b[23;5~"}));
}

}  // namespace keys

namespace helper {

// The drawing thread is a helper thread: the signals a fault or a library's breakpoint
// raises on it must reach the handler that gives the terminal back (blocked, they end the
// process at once); the others stay the main thread's.
TEST(TerminalHelperThread, FaultsAndBreakpointsAreNotBlocked) {
  sigset_t mask;
  sigemptyset(&mask);
  std::thread t = pc::tty::StartHelperThread([&] { pthread_sigmask(SIG_BLOCK, nullptr, &mask); });
  t.join();
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
    EXPECT_EQ(sigismember(&mask, sig), 0) << strsignal(sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE})
    EXPECT_EQ(sigismember(&mask, sig), 1) << strsignal(sig);
}

}  // namespace helper
