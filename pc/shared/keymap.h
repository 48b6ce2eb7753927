// keymap.h - the PC keyboard as the program reads it, for every backend with key events.
//
// A key with a character code reads as that code; Enter, Esc, Backspace and Tab read as
// 13, 27, 8 and 9. A key without one (arrows, F1-F12, Home, End, PgUp, PgDn, Ins, Del)
// reads twice: 0, then its scan code. A backend turns its own events into a Named key
// and asks ToPc; each backend's translation lives in its own folder (the window's SDL
// keys in backends/window/sdl_keys.h, the page's key names in backends/web/page_keys.h,
// a terminal's escape sequences in pc/tty/tty.h).
#pragma once

#include <cstdint>
#include <optional>

#include "pc/core/machine.h"

namespace pc::keymap {

// Scan codes of the keys without a character code: the names programs use (pc/pc.h).
namespace scan = ::pc::key;

// The keys that type no printable character.
// clang-format off
enum class Named : std::uint8_t {
  kEnter, kEscape, kBackspace, kTab,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};
// clang-format on

// Function key n (1..12).
constexpr Named FunctionKey(int n) { return Named(int(Named::kF1) + n - 1); }

// What the program reads for a named key.
Key ToPc(Named key);
// Ctrl+letter types the control code 1..26 (either case); nothing for other characters.
std::optional<Key> CtrlLetter(char letter);
// A printable ASCII character (0x20..0x7e) reads as its code; only ASCII has the same
// code on the PC. Nothing for other bytes.
std::optional<Key> Character(std::uint32_t code_point);

}  // namespace pc::keymap
