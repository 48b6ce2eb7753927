// sdl_keys.h - the window's key translation: SDL key codes and modifiers as the PC
// keyboard (pc/shared/keymap.h) and the display's own keys (pc/shared/hotkeys.h) see
// them. Pure: checked without a display.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/core/machine.h"
#include "pc/shared/hotkeys.h"

namespace pc::window {

// A key pressed in the window that has no text of its own (Enter, Esc, cursor and
// function keys, Ctrl+letter), as the PC keyboard delivers it. Keys that type a character
// come as text input instead and are not answered here. `sym` is an SDL key code and
// `mod` SDL key modifiers.
std::optional<Key> KeyFromKeysym(std::int32_t sym, std::uint16_t mod);

// An SDL key code and modifiers as the display's own keys see them.
hotkeys::Trigger HotkeyFromKeysym(std::int32_t sym);
hotkeys::Mods HotkeyMods(std::uint16_t mod);

}  // namespace pc::window
