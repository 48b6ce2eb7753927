// sdl_keys.cpp - SDL's keys as the PC keyboard and the display's own keys see them; see
// sdl_keys.h.
#include "pc/backends/window/sdl_keys.h"

#include <SDL.h>

#include "pc/shared/keymap.h"

namespace pc::window {

namespace {
using keymap::Named;

// One row of a key table: an SDL key code and the PC key it stands for. Several codes may share
// one key, as the three Enter keys do.
struct SymKey {
  std::int32_t sym;
  Named named;
};

// The keys named whatever the modifiers.
constexpr SymKey kNamedKeys[] = {
    {SDLK_RETURN, Named::kEnter},
    {SDLK_KP_ENTER, Named::kEnter},
    {SDLK_RETURN2, Named::kEnter},
    {SDLK_ESCAPE, Named::kEscape},
    {SDLK_BACKSPACE, Named::kBackspace},
    {SDLK_TAB, Named::kTab},
    {SDLK_UP, Named::kUp},
    {SDLK_DOWN, Named::kDown},
    {SDLK_LEFT, Named::kLeft},
    {SDLK_RIGHT, Named::kRight},
    {SDLK_HOME, Named::kHome},
    {SDLK_END, Named::kEnd},
    {SDLK_PAGEUP, Named::kPageUp},
    {SDLK_PAGEDOWN, Named::kPageDown},
    {SDLK_INSERT, Named::kInsert},
    {SDLK_DELETE, Named::kDelete},
    {SDLK_F11, Named::kF11},
    {SDLK_F12, Named::kF12},
};

// The keypad without Num Lock: the cursor block.
constexpr SymKey kKeypadCursorKeys[] = {
    {SDLK_KP_8, Named::kUp},          {SDLK_KP_2, Named::kDown},     {SDLK_KP_4, Named::kLeft},
    {SDLK_KP_6, Named::kRight},       {SDLK_KP_7, Named::kHome},     {SDLK_KP_1, Named::kEnd},
    {SDLK_KP_9, Named::kPageUp},      {SDLK_KP_3, Named::kPageDown}, {SDLK_KP_0, Named::kInsert},
    {SDLK_KP_PERIOD, Named::kDelete},
};

// Takes the table by reference so that its length N is deduced, which lets tables of different
// sizes share one scan. The first match wins.
template <std::size_t N>
std::optional<Named> Find(const SymKey (&table)[N], std::int32_t sym) {
  for (const SymKey& k : table)
    if (k.sym == sym) return k.named;
  return std::nullopt;
}

// Ignores `mod` except for Num Lock, which matters only for the keypad's digits and period.
std::optional<Named> NamedFromKeysym(std::int32_t sym, std::uint16_t mod) {
  if (const auto named = Find(kNamedKeys, sym)) return named;
  // F1 to F10 have consecutive codes in SDL, so the distance from F1 gives the number: F5 is 1 + 4
  // = 5. F11 and F12 were found in the table above.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return keymap::FunctionKey(1 + (sym - SDLK_F1));
  // With Num Lock on, these keys type characters, which arrive as text input; naming them here too
  // would deliver a second key.
  if ((mod & KMOD_NUM) == 0) return Find(kKeypadCursorKeys, sym);
  return std::nullopt;
}
}  // namespace

// Named keys go first, so Ctrl+Enter is still Enter. RenderThread::KeyDown asks only after the
// display's own keys and Ctrl-C have been taken.
std::optional<Key> KeyFromKeysym(std::int32_t sym, std::uint16_t mod) {
  if (const auto named = NamedFromKeysym(sym, mod)) return keymap::ToPc(*named);
  // Ctrl+letter types a control code, which the window sends as no text.
  if ((mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0 && sym >= SDLK_a && sym <= SDLK_z)
    return keymap::CtrlLetter(char('a' + (sym - SDLK_a)));
  return std::nullopt;
}

// Serves presses and releases alike, so modifiers are left to HotkeyMods.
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

// Each SDL mask covers the left and right key, so either one counts.
hotkeys::Mods HotkeyMods(std::uint16_t mod) {
  return {(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0};
}

}  // namespace pc::window
