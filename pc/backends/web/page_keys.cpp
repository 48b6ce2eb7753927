// page_keys.cpp - the page's key names; see page_keys.h.
#include "pc/backends/web/page_keys.h"

namespace pc::web {

using keymap::Named;

// The table is matched exactly, case included, before names like F1 to F12 are parsed; an empty or
// unknown name gives nothing, and web_key_name then returns 0 without queueing a key.
std::optional<Named> NamedFromKeyName(std::string_view name) {
  struct Entry {
    std::string_view name;
    Named key;
  };
  static constexpr Entry kNames[] = {
      {"Enter", Named::kEnter},       {"Escape", Named::kEscape},
      {"Esc", Named::kEscape},        {"Backspace", Named::kBackspace},
      {"Tab", Named::kTab},           {"ArrowUp", Named::kUp},
      {"ArrowDown", Named::kDown},    {"ArrowLeft", Named::kLeft},
      {"ArrowRight", Named::kRight},  {"Up", Named::kUp},
      {"Down", Named::kDown},         {"Left", Named::kLeft},
      {"Right", Named::kRight},       {"Home", Named::kHome},
      {"End", Named::kEnd},           {"PageUp", Named::kPageUp},
      {"PageDown", Named::kPageDown}, {"Insert", Named::kInsert},
      {"Delete", Named::kDelete},     {"Del", Named::kDelete},
  };
  for (const Entry& e : kNames)
    if (e.name == name) return e.key;
  // At most two digits follow the F, so n stays below 100; a lone "F" gives nothing.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // "F12" makes n 1, then 12. The leading-zero test turns away "F05", which would otherwise pass
    // as 5.
    if (n >= 1 && n <= 12 && name[1] != '0') return keymap::FunctionKey(n);
  }
  return std::nullopt;
}

// Modifiers play no part here: web_hotkey hands them to Decide separately, and web_key_up needs
// the name alone.
hotkeys::Trigger TriggerFromName(std::string_view name) {
  using hotkeys::Trigger;
  if (name == "Enter") return Trigger::kEnter;
  if (name == "F5") return Trigger::kF5;
  if (name == "F11") return Trigger::kF11;
  if (name == "F12") return Trigger::kF12;
  if (name == "Pause") return Trigger::kPause;
  if (name == "Alt" || name == "AltGraph") return Trigger::kAlt;
  return Trigger::kOther;
}

}  // namespace pc::web
