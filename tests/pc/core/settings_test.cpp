// The platform settings: what each PCSIM_* value reads as, and the one line a bad value
// gets on standard error.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "pc/backends/terminal/terminal_display.h"
#include "pc/core/settings.h"

namespace {

// Steps go to the nearest neighbour on a fixed ladder of speeds, and a speed that is not on the
// ladder moves to the closest rung in the direction asked. Host speed sits above 400 as the top
// rung.
TEST(Speed, StepsFromAnySpeedAndHostSpeedAboveTheLast) {
  using namespace pc::speed;
  struct Case {
    int from, slower, faster;
  };
  // 60 lies between rungs, so it goes down to 50 or up to 75. Below the lowest rung, 10 stays at
  // 10 when slowed instead of jumping up to 25. Above the last percentage, 1000 slows to 400 and
  // speeds up to host speed, which is also where host speed itself stays.
  for (const Case& c : {Case{100, 75, 150}, Case{25, 25, 50}, Case{400, 200, kHostSpeed},
                        Case{kHostSpeed, 400, kHostSpeed}, Case{60, 50, 75}, Case{10, 10, 25},
                        Case{1000, 400, kHostSpeed}}) {
    EXPECT_EQ(Slower(c.from), c.slower) << c.from;
    EXPECT_EQ(Faster(c.from), c.faster) << c.from;
  }
  EXPECT_EQ(Name(150), "150%");
  EXPECT_EQ(Name(kHostSpeed), "host speed");
}

TEST(Settings, ValuesAndTheDefaultsForBadOnes) {
  struct Case {
    const char* name;
    const char* value;
    // A predicate instead of an expected value, since each case looks at a different field and
    // some at two.
    std::function<bool(const pc::Settings&)> holds;
  };
  // Host speed is stored as 0 percent with period_speed off, so a typed "0" must not be taken as 0
  // and falls back to 100. 4294967296 is one more than 32 bits hold and leaves the seed unset
  // instead of wrapping to 0, which is a valid seed.
  const Case cases[] = {
      {"PCSIM_SPEED", "period", [](auto& s) { return s.speed_percent == 100 && s.period_speed; }},
      {"PCSIM_SPEED", "host", [](auto& s) { return s.speed_percent == 0 && !s.period_speed; }},
      {"PCSIM_SPEED", "50", [](auto& s) { return s.speed_percent == 50 && s.period_speed; }},
      {"PCSIM_SPEED", "250%", [](auto& s) { return s.speed_percent == 250; }},
      {"PCSIM_SPEED", "0", [](auto& s) { return s.speed_percent == 100; }},
      {"PCSIM_SPEED", "fast", [](auto& s) { return s.speed_percent == 100; }},
      {"PCSIM_SPEED", "50x", [](auto& s) { return s.speed_percent == 100; }},
      {"PCSIM_FULLSCREEN", "yes", [](auto& s) { return s.fullscreen; }},
      {"PCSIM_FULLSCREEN", "1", [](auto& s) { return !s.fullscreen; }},
      {"PCSIM_SCALE", "integer", [](auto& s) { return s.scaling == pc::Scaling::kInteger; }},
      {"PCSIM_SCALE", "int", [](auto& s) { return s.scaling == pc::Scaling::kFit; }},
      {"PCSIM_CAPTURE", "/tmp/shots", [](auto& s) { return s.capture_folder == "/tmp/shots"; }},
      {"PCSIM_CAPTURE", "", [](auto& s) { return s.capture_folder == "capture"; }},
      {"PCSIM_SEED", "0", [](auto& s) { return s.seed == 0u; }},
      {"PCSIM_SEED", "4294967295", [](auto& s) { return s.seed == 4294967295u; }},
      {"PCSIM_SEED", "4294967296", [](auto& s) { return !s.seed; }},
      {"PCSIM_SEED", "-1", [](auto& s) { return !s.seed; }},
      {"PCSIM_SEED", "12x", [](auto& s) { return !s.seed; }},
      {"PCSIM_SEED", "", [](auto& s) { return !s.seed; }},
  };
  // Static so that the lambda below can read it without a capture.
  static const Case* current = nullptr;
  for (const Case& c : cases) {
    current = &c;
    ::testing::internal::CaptureStderr();
    pc::Settings s = pc::ParseSettings([](const char* name) -> const char* {
      // Null stands for a variable that is not set; an empty value is passed on as an empty
      // string, as in the PCSIM_CAPTURE case.
      return std::string(name) == current->name ? current->value : nullptr;
    });
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(c.holds(s)) << c.name << "=" << c.value;
    // Silence passes here; the exact wording is checked in the test of escaped values below.
    if (!said.empty()) { EXPECT_NE(said.find(c.name), std::string::npos) << said; }
  }
}

struct Env {
  const char* name;
  const char* value;
};
// Read by the lambda in Parse, which captures nothing. It is good only during that call, as
// callers also pass temporaries.
const Env* g_env = nullptr;

// The settings with `env` as the only variable set, and what was said about them.
pc::Settings Parse(const Env& env, std::string& said) {
  g_env = &env;
  ::testing::internal::CaptureStderr();
  pc::Settings s = pc::ParseSettings([](const char* name) -> const char* {
    return std::string(name) == g_env->name ? g_env->value : nullptr;
  });
  said = ::testing::internal::GetCapturedStderr();
  return s;
}

TEST(Settings, NumbersAreDigitsOnlyAndBadValuesAreSaidEscapedInOneLine) {
  struct Case {
    Env env;
    const char* shown;  // how the value appears in the line; null: accepted, nothing said
  };
  // One trailing percent sign is allowed, and 10000 is the highest percentage taken. The 23-digit
  // number fits no 64-bit integer, so it must be refused and not wrapped. A backslash in the value
  // is doubled, which keeps a typed \x1b apart from a real escape byte.
  const Case cases[] = {
      // Both numeric settings take digits only: no sign, no blanks, no other base.
      {{"PCSIM_SPEED", "050"}, nullptr},
      {{"PCSIM_SPEED", "10000%"}, nullptr},
      {{"PCSIM_SPEED", " 50"}, " 50"},
      {{"PCSIM_SPEED", "+50"}, "+50"},
      {{"PCSIM_SPEED", "50 "}, "50 "},
      {{"PCSIM_SPEED", "50%%"}, "50%%"},
      {{"PCSIM_SPEED", "%"}, "%"},
      {{"PCSIM_SPEED", "10001"}, "10001"},
      {{"PCSIM_SPEED", "99999999999999999999999"}, "99999999999999999999999"},
      {{"PCSIM_SPEED", "0x10"}, "0x10"},
      {{"PCSIM_SEED", "007"}, nullptr},
      {{"PCSIM_SEED", " 5"}, " 5"},
      {{"PCSIM_SEED", "+5"}, "+5"},
      {{"PCSIM_SEED", "5\n"}, "5\\x0a"},
      // A value is never written to the terminal as it stands.
      {{"PCSIM_DISPLAY", "\x1b[2Jwindow"}, "\\x1b[2Jwindow"},
      {{"PCSIM_SCALE", "fit\\x1b"}, "fit\\\\x1b"},
      {{"PCSIM_FULLSCREEN", "ja\xc3\xa4"}, "ja\\xc3\\xa4"},
      {{"PCSIM_TERMINAL", "symbols"}, nullptr},
      {{"PCSIM_TERMINAL", "pictures\x07"}, "pictures\\x07"},
  };
  const std::string expected[] = {"auto, window, terminal or none",
                                  "period, host or a percentage 1 to 10000",
                                  "yes or no",
                                  "fit or integer",
                                  "a number 0 to 4294967295",
                                  "sixels, kitty, iterm, symbols, 256 or 16"};
  for (const Case& c : cases) {
    std::string said;
    const pc::Settings s = Parse(c.env, said);
    const std::string name = c.env.name;
    if (c.shown == nullptr) {
      EXPECT_EQ(said, "") << name << "=" << c.env.value;
      continue;
    }
    // For "+50" the line starts with the program's name, then ": ignoring PCSIM_SPEED=+50 (".
    const std::string start =
        std::string(pc::ProgramName()) + ": ignoring " + name + "=" + c.shown + " (";
    EXPECT_EQ(said.rfind(start, 0), 0u) << said;
    bool listed = false;
    // Compares the whole output, so a second line or any trailing text fails.
    for (const std::string& e : expected) listed = listed || said == start + e + ")\n";
    EXPECT_TRUE(listed) << said;
    // The default stands.
    EXPECT_EQ(s.speed_percent, 100);
    // Only one variable is set per case, so the fields of the others must hold their defaults too.
    EXPECT_EQ(s.seed, std::nullopt);
    EXPECT_EQ(s.display, pc::DisplayChoice::kAuto);
    EXPECT_EQ(s.terminal_form, "");
  }
  // The loop checks accepted values only for silence; here they are read back. The leading zero
  // does not mean octal: "050" is 50, not 40.
  std::string said;
  EXPECT_EQ(Parse({"PCSIM_SPEED", "050"}, said).speed_percent, 50);
  EXPECT_EQ(Parse({"PCSIM_SEED", "007"}, said).seed, 7u);
  EXPECT_EQ(Parse({"PCSIM_TERMINAL", "symbols"}, said).terminal_form, "symbols");
}

// The words the settings accept and the names the display uses are two separate lists, and
// comparing them as sets catches a word missing from either. A new Form must be added to the loop
// here as well.
TEST(Settings, TheTerminalFormsAreTheTerminalDisplaysOwn) {
  using pc::termdisplay::Form;
  std::set<std::string> theirs;
  for (Form f : {Form::kSixels, Form::kKitty, Form::kIterm, Form::kSymbols, Form::k256, Form::k16})
    theirs.emplace(pc::termdisplay::FormName(f));
  const std::set<std::string> ours(std::begin(pc::kTerminalForms), std::end(pc::kTerminalForms));
  EXPECT_EQ(ours, theirs);
  for (std::string_view word : pc::kTerminalForms)
    EXPECT_TRUE(pc::termdisplay::ParseForm(word)) << word;
}

TEST(Settings, EscapedLeavesPrintableAsciiAlone) {
  EXPECT_EQ(pc::Escaped("period 50% ~"), "period 50% ~");
  // The length is given because a view made from the bare literal would end at the zero byte.
  EXPECT_EQ(pc::Escaped(std::string_view("a\0b", 3)), "a\\x00b");
  EXPECT_EQ(pc::Escaped("\x7f\x9b"), "\\x7f\\x9b");
}

}  // namespace
