// keymap.cpp - named keys to what the PC program reads; see keymap.h.
#include "pc/shared/keymap.h"

namespace pc::keymap {

// Builds the pair of character code and scan code that a key reads as, with 0 in the half that
// does not apply. ToPc answers for every named key, while CtrlLetter and Character answer nothing
// for input outside their ranges.
Key ToPc(Named key) {
  switch (key) {
    case Named::kEnter: return {13, 0};
    case Named::kEscape: return {27, 0};
    case Named::kBackspace: return {8, 0};
    case Named::kTab: return {9, 0};
    case Named::kUp: return {0, scan::kUp};
    case Named::kDown: return {0, scan::kDown};
    case Named::kLeft: return {0, scan::kLeft};
    case Named::kRight: return {0, scan::kRight};
    case Named::kHome: return {0, scan::kHome};
    case Named::kEnd: return {0, scan::kEnd};
    case Named::kPageUp: return {0, scan::kPgUp};
    case Named::kPageDown: return {0, scan::kPgDn};
    case Named::kInsert: return {0, scan::kIns};
    case Named::kDelete: return {0, scan::kDel};
    case Named::kF11: return {0, scan::kF11};
    case Named::kF12: return {0, scan::kF12};
    default:  // F1..F10 have consecutive scan codes
      // kF5 is four past kF1, so it gets scan::kF1 + 4. This needs kF1 to kF10 to stay consecutive
      // in Named; F11 and F12 have cases of their own.
      return {0, std::uint8_t(scan::kF1 + (int(key) - int(Named::kF1)))};
  }
}

std::optional<Key> CtrlLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return Key{std::uint8_t(letter - 'a' + 1), 0};
  if (letter >= 'A' && letter <= 'Z') return Key{std::uint8_t(letter - 'A' + 1), 0};
  return std::nullopt;
}

std::optional<Key> Character(std::uint32_t c) {
  // The range check also keeps the cast to eight bits from losing anything.
  if (c >= 0x20 && c < 0x7f) return Key{std::uint8_t(c), 0};
  return std::nullopt;
}

}  // namespace pc::keymap
