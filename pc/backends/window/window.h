// window.h - the parts of the window backend that can be checked without a display (its
// key translation is sdl_keys.h).
#pragma once

#include <cstdint>

namespace pc::window {

// Initial window size for a graphics mode: the screen shown at 4:3, large enough to see.
struct Size {
  int w, h;
  bool operator==(const Size&) const = default;
};
Size InitialSize(std::uint8_t mode);

}  // namespace pc::window
