// sdl_keys.cpp - SDL's keys as the PC keyboard and the display's own keys see them; see
// sdl_keys.h.
#include "pc/backends/window/sdl_keys.h"

#include <SDL.h>

#include "pc/shared/keymap.h"

namespace pc::window {

std::optional<Key> KeyFromKeysym(std::int32_t sym, std::uint16_t mod) {
  using keymap::Named;
  auto named = [](Named n) { return std::optional<Key>(keymap::ToPc(n)); };
  const bool numlock = (mod & KMOD_NUM) != 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2: return named(Named::kEnter);
    case SDLK_ESCAPE: return named(Named::kEscape);
    case SDLK_BACKSPACE: return named(Named::kBackspace);
    case SDLK_TAB: return named(Named::kTab);
    case SDLK_UP: return named(Named::kUp);
    case SDLK_DOWN: return named(Named::kDown);
    case SDLK_LEFT: return named(Named::kLeft);
    case SDLK_RIGHT: return named(Named::kRight);
    case SDLK_HOME: return named(Named::kHome);
    case SDLK_END: return named(Named::kEnd);
    case SDLK_PAGEUP: return named(Named::kPageUp);
    case SDLK_PAGEDOWN: return named(Named::kPageDown);
    case SDLK_INSERT: return named(Named::kInsert);
    case SDLK_DELETE: return named(Named::kDelete);
    case SDLK_F11: return named(Named::kF11);
    case SDLK_F12: return named(Named::kF12);
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return named(keymap::FunctionKey(1 + (sym - SDLK_F1)));
  if (!numlock) {  // the keypad without Num Lock is the cursor block
    switch (sym) {
      case SDLK_KP_8: return named(Named::kUp);
      case SDLK_KP_2: return named(Named::kDown);
      case SDLK_KP_4: return named(Named::kLeft);
      case SDLK_KP_6: return named(Named::kRight);
      case SDLK_KP_7: return named(Named::kHome);
      case SDLK_KP_1: return named(Named::kEnd);
      case SDLK_KP_9: return named(Named::kPageUp);
      case SDLK_KP_3: return named(Named::kPageDown);
      case SDLK_KP_0: return named(Named::kInsert);
      case SDLK_KP_PERIOD: return named(Named::kDelete);
      default: break;
    }
  }
  // Ctrl+letter types a control code, which the window sends as no text.
  if ((mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0 && sym >= SDLK_a && sym <= SDLK_z)
    return keymap::CtrlLetter(char('a' + (sym - SDLK_a)));
  return std::nullopt;
}

hotkeys::Trigger HotkeyFromKeysym(std::int32_t sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return hotkeys::Trigger::kEnter;
    case SDLK_F5: return hotkeys::Trigger::kF5;
    case SDLK_F11: return hotkeys::Trigger::kF11;
    case SDLK_F12: return hotkeys::Trigger::kF12;
    case SDLK_PAUSE: return hotkeys::Trigger::kPause;
    case SDLK_LALT:
    case SDLK_RALT: return hotkeys::Trigger::kAlt;
    default: return hotkeys::Trigger::kOther;
  }
}

hotkeys::Mods HotkeyMods(std::uint16_t mod) {
  return {(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0};
}

}  // namespace pc::window
