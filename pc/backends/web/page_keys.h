// page_keys.h - the page's key translation: a KeyboardEvent.key name as the PC keyboard
// (pc/shared/keymap.h) and the display's own keys (pc/shared/hotkeys.h) see it. Pure:
// built natively too, for its tests.
#pragma once

#include <optional>
#include <string_view>

#include "pc/shared/hotkeys.h"
#include "pc/shared/keymap.h"

namespace pc::web {

// The page's name of a key ("Enter", "ArrowUp", "F5", ...), when it is one of the named
// keys.
std::optional<keymap::Named> NamedFromKeyName(std::string_view name);
// The page's name of a key as the display's own keys see it.
hotkeys::Trigger TriggerFromName(std::string_view name);

}  // namespace pc::web
