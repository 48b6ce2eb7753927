// window.h - the parts of the window backend that can be checked without a display.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/core/backend.h"
#include "pc/shared/hotkeys.h"

namespace pc::window {

// Initial window size for a graphics mode: the screen shown at 4:3, large enough to see.
struct Size {
  int w, h;
  bool operator==(const Size&) const = default;
};
Size InitialSize(std::uint8_t mode);

// A key pressed in the window that has no text of its own (Enter, Esc, cursor and
// function keys, Ctrl+letter), as the PC keyboard delivers it. Keys that type a character
// come as text input instead and are not answered here. `sym` is an SDL key code and
// `mod` SDL key modifiers.
std::optional<Key> KeyFromKeysym(std::int32_t sym, std::uint16_t mod);

// An SDL key code and modifiers as the display's own keys see them.
hotkeys::Key HotkeyFromKeysym(std::int32_t sym);
hotkeys::Mods HotkeyMods(std::uint16_t mod);

}  // namespace pc::window
