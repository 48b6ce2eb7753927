// picture.h - what every display shows, written once for all of them.
//
// A display (the window, the terminal, the web page) and every capture of one (a
// screenshot, a recording, the scene pictures, the golden frames) show the same thing:
// the current mode's video memory as palette indices, with the 256 DAC registers in
// force as their colours. A Picture is that, taken at one moment.
//
// On a VGA monitor both graphics modes fill the same 4:3 glass: a 320x200 pixel is 5
// wide to 6 tall, a 640x480 pixel square.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "pc/pc.h"

namespace pc {

// The display at one moment: indices in the mode's layout (row-major, one byte each;
// empty in text mode) and the DAC they are seen through.
struct Picture {
  std::uint8_t mode = kModeText;
  std::vector<std::uint8_t> pixels;
  Palette dac{};
};

namespace display {

// How often a display looks for a new picture: a VGA monitor's 70 Hz.
inline constexpr auto kRefresh = std::chrono::nanoseconds(1'000'000'000 / 70);

int Width(const Picture& p);  // the mode's width in pixels (0 in text mode)
int Height(const Picture& p);
// A picture whose pixels fill its mode (what every writer and sink checks first).
bool Complete(const Picture& p);

// Shape of one pixel on the 4:3 glass, in lowest terms: 5:6 for 320x200, 1:1 for 640x480.
struct Aspect {
  int x, y;
  bool operator==(const Aspect&) const = default;
};
Aspect PixelAspect(int width, int height);

// Where the picture goes in an area of the given size: the largest 4:3 rectangle,
// centred, with black bars on the other sides.
struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};
Rect Letterbox(int area_w, int area_h);
// The same, but every one of the picture's `rows` is the same whole number of the area's
// rows (the width follows at 4:3, so columns may differ by one); Letterbox when the area
// is too small for even one area row per picture row.
Rect IntegerScale(int area_w, int area_h, int rows);

// The 256 DAC registers as 0xAARRGGBB pixels.
void DacToArgb(const Palette& dac, std::uint32_t (&lut)[256]);
// One frame through the table into rows `pitch_pixels` apart.
void ConvertFrame(const std::uint8_t* memory, int w, int h, const std::uint32_t (&lut)[256],
                  std::uint32_t* pixels, int pitch_pixels);
// The frame through the table into the rectangle `to` of a 32-bit picture, scaled with
// the nearest source pixel to each pixel's centre. Rows that show the same source row are
// copied, not converted again.
void ScaleFrame(const std::uint8_t* memory, int w, int h, const std::uint32_t (&lut)[256], Rect to,
                std::uint32_t* pixels, int pitch_pixels);

}  // namespace display
}  // namespace pc
