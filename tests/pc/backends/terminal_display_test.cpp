// The terminal display's choices without a terminal: the form a terminal takes, where the
// picture goes, and the bytes that draw it in each form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/backends/terminal/terminal_display.h"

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
      {"xterm-kitty", "", "", true, Form::kKitty},        // its own protocol is better
      {"xterm-256color", "truecolor", "iTerm.app", false, Form::kIterm},
      {"xterm-256color", "", "WezTerm", true, Form::kIterm},
      {"xterm", "", "", true, Form::kSixels},             // xterm as a VT340
      {"tmux-256color", "", "tmux", true, Form::kSixels}, // a tmux built with sixel
      {"xterm-256color", "truecolor", "", false, Form::kSymbols},
      {"xterm-256color", "24bit", "", false, Form::kSymbols},
      {"xterm-direct", "", "", false, Form::kSymbols},
      {"tmux-256color", "", "tmux", false, Form::k256},   // KITTY_WINDOW_ID or not, outside
      {"screen-256color", "", "", false, Form::k256},
      {"xterm", "", "", false, Form::k16},
      {"linux", "", "", false, Form::k16},
      {"vt100", "", "", false, Form::k16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.colorterm + " " + c.program + (c.sixels ? " sixels" : ""));
    EXPECT_EQ(pc::termdisplay::Detect({c.term, c.colorterm, c.program, c.sixels}), c.form);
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
      {"\x1b[?4c", false},     // 4 as the class, not as an attribute
      {"\x1b[?63;44c", false},
      {"\x1b[?63;4", false},   // cut short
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
      {0, 0, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " cells of " +
                 std::to_string(c.cell_w) + "x" + std::to_string(c.cell_h));
    EXPECT_EQ(pc::termdisplay::Place(c.cols, c.rows, c.cell_w, c.cell_h, c.pixels), c.layout);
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
      {Form::kSymbols, {"\x1b[4;11H", "8;2;255;0;0", "8;2;0;255;0", "8;2;0;0;255", "8;2;255;255;0"}, "\x1b[0m"},
      {Form::k256, {"\x1b[4;11H", "8;5;196", "8;5;46", "8;5;21", "8;5;226"}, "\x1b[0m"},
      {Form::k16, {"\x1b[4;11H", "\x1b["}, "\x1b[0m"},
      // Sixel colours are percentages.
      {Form::kSixels, {"\x1b[4;11H", "\x1bP", "q", ";2;100;0;0", ";2;0;100;0"}, "\x1b\\"},
      {Form::kKitty, {"\x1b_Ga=d", "\x1b[4;11H", "\x1b_G"}, "\x1b\\"},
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
      ASSERT_NE(at, std::string::npos) << testing::PrintToString(part) << " in "
                                       << testing::PrintToString(out.substr(0, 300));
    }
    EXPECT_TRUE(out.size() >= c.ends.size() && out.compare(out.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
        << testing::PrintToString(out.substr(out.size() > 40 ? out.size() - 40 : 0));
    if (!pc::termdisplay::IsPixels(c.form)) {
      // Each of the 15 rows starts at the picture's left edge, none with a line break.
      for (int r = 0; r < 15; ++r)
        EXPECT_EQ(Count(out, "\x1b[" + std::to_string(4 + r) + ";11H"), 1u) << "row " << r;
      EXPECT_EQ(out.find('\n'), std::string::npos);
    }
    // The same picture again gives the same bytes: nothing of the last frame lingers.
    std::string again;
    encoder.Encode(Bars(), layout, again);
    EXPECT_EQ(again, out);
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
