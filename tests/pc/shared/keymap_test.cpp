// The key map from named keys to what the program reads, and the page's key names that
// feed it.
#include <gtest/gtest.h>

#include <string>

#include "pc/backends/web/page_keys.h"
#include "pc/core/machine.h"
#include "pc/shared/keymap.h"

namespace {

using pc::keymap::Named;

// Writes a key as its character code, or as "0:" and the scan code when the character code is 0,
// so Up with scan code 72 shows as "0:72".
std::string Show(pc::Key k) {
  return k.ascii != 0 ? std::to_string(k.ascii) : "0:" + std::to_string(k.scan);
}

TEST(KeyMap, NamedKeysReadAsThePcKeyboardDeliversThem) {
  struct Case {
    Named key;
    const char* reads;
  };
  // F11 and F12 read as 133 and 134, outside the unbroken run from F1 at 59 to F10 at 68.
  const Case cases[] = {
      {Named::kEnter, "13"},    {Named::kEscape, "27"},   {Named::kBackspace, "8"},
      {Named::kTab, "9"},       {Named::kUp, "0:72"},     {Named::kDown, "0:80"},
      {Named::kLeft, "0:75"},   {Named::kRight, "0:77"},  {Named::kHome, "0:71"},
      {Named::kEnd, "0:79"},    {Named::kPageUp, "0:73"}, {Named::kPageDown, "0:81"},
      {Named::kInsert, "0:82"}, {Named::kDelete, "0:83"}, {Named::kF1, "0:59"},
      {Named::kF10, "0:68"},    {Named::kF11, "0:133"},   {Named::kF12, "0:134"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    EXPECT_EQ(Show(pc::keymap::ToPc(c.key)), c.reads);
  }
  // The scan code is 58 plus the key's number, 59 for n = 1 and 68 for n = 10; the run stops
  // there, so the loop does too.
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(Show(pc::keymap::ToPc(pc::keymap::FunctionKey(n))), "0:" + std::to_string(58 + n));
}

// Character() takes the space, 32, and the tilde, 126, but refuses the newline below that range
// and 0x7f just above it. CtrlLetter() gives a letter's place in the alphabet whatever its case:
// 'a' is 1 and 'Z' is 26, while a digit gives nothing.
TEST(KeyMap, CharactersAndControlLetters) {
  EXPECT_EQ(Show(*pc::keymap::Character('a')), "97");
  EXPECT_EQ(Show(*pc::keymap::Character(' ')), "32");
  EXPECT_EQ(Show(*pc::keymap::Character('~')), "126");
  EXPECT_FALSE(pc::keymap::Character(0x7f));
  EXPECT_FALSE(pc::keymap::Character(0xe9)) << "only ASCII has the same code on the PC";
  EXPECT_FALSE(pc::keymap::Character('\n'));
  EXPECT_EQ(Show(*pc::keymap::CtrlLetter('a')), "1");
  EXPECT_EQ(Show(*pc::keymap::CtrlLetter('Z')), "26");
  EXPECT_FALSE(pc::keymap::CtrlLetter('1'));
}

TEST(KeyMap, PageKeyNames) {
  struct Case {
    const char* name;
    // Empty when the name stands for no named key, as with the character "a" or the bare modifier
    // "Shift".
    std::optional<Named> key;
  };
  // clang-format off
  const Case cases[] = {
      {"Enter", Named::kEnter},     {"Escape", Named::kEscape},  {"ArrowUp", Named::kUp},
      {"ArrowLeft", Named::kLeft},  {"PageDown", Named::kPageDown}, {"Insert", Named::kInsert},
      {"Delete", Named::kDelete},   {"F1", Named::kF1},          {"F9", Named::kF9},
      {"F12", Named::kF12},         {"F13", std::nullopt},       {"F0", std::nullopt},
      {"F01", std::nullopt},        {"a", std::nullopt},         {"Shift", std::nullopt},
      {"", std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are optionals, so a refused name has to come back empty: F0 and F13 lie outside
    // F1 to F12, and F01 is refused for its leading zero.
    EXPECT_EQ(pc::web::NamedFromKeyName(c.name), c.key);
  }
}

TEST(KeyMap, PageKeyNamesAsTheDisplaysOwnKeys) {
  using pc::hotkeys::Trigger;
  struct Case {
    const char* name;
    Trigger trigger;
  };
  // Names match by exact case, so "enter" is kOther. Unlisted names such as F6 and the empty name
  // also give kOther rather than an empty result, and both Alt keys share one trigger.
  const Case cases[] = {
      {"Enter", Trigger::kEnter},  {"F5", Trigger::kF5},       {"F11", Trigger::kF11},
      {"F12", Trigger::kF12},      {"Pause", Trigger::kPause}, {"Alt", Trigger::kAlt},
      {"AltGraph", Trigger::kAlt}, {"F6", Trigger::kOther},    {"enter", Trigger::kOther},
      {"", Trigger::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::web::TriggerFromName(c.name), c.trigger) << c.name;
}

}  // namespace
