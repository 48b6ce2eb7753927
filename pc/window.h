// window.h - the parts of the window backend that can be checked without a display.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/backend.h"

namespace pc::window {

// Initial window size for a graphics mode: the screen shown at 4:3, large enough to see.
struct Size {
  int w, h;
  bool operator==(const Size&) const = default;
};
Size InitialSize(std::uint8_t mode);

// Where the picture goes in a window of the given size: the largest 4:3 rectangle,
// centred, with black bars on the other sides (the aspect of a VGA monitor).
struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};
Rect Letterbox(int window_w, int window_h);

// A key pressed in the window that has no text of its own (Enter, Esc, cursor and
// function keys, Ctrl+letter), as the PC keyboard delivers it. Keys that type a character
// come as text input instead and are not answered here. `sym` is an SDL key code and
// `mod` SDL key modifiers.
std::optional<Key> KeyFromKeysym(std::int32_t sym, std::uint16_t mod);

// The 256 DAC registers as 0xAARRGGBB pixels, and one frame through them.
void DacToPixels(const Palette& dac, std::uint32_t (&lut)[256]);
void ConvertFrame(const std::uint8_t* memory, int w, int h, const std::uint32_t (&lut)[256],
                  std::uint32_t* pixels, int pitch_pixels);
// The frame through the table into the rectangle `to` of a 32-bit picture, scaled with
// the nearest source pixel to each pixel's centre. Rows that show the same source row are
// copied, not converted again.
void ScaleFrame(const std::uint8_t* memory, int w, int h, const std::uint32_t (&lut)[256],
                Rect to, std::uint32_t* pixels, int pitch_pixels);

}  // namespace pc::window
