// png.h - pictures of recorded frames, for tests and tools.
//
// Two forms: a picture as a monitor shows it (RGB through the frame's DAC, optionally
// scaled up with sharp pixels and stretched to 4:3), and a lossless paletted picture
// (the palette indices themselves, with the DAC as the PNG palette) for golden frames.
#pragma once

#include <string>

#include "pc/headless.h"

namespace pc::headless {

struct PngLayout {
  int scale = 1;              // whole-number zoom of the width
  bool four_by_three = false; // stretch the height so the picture is 4:3, as a monitor shows it
};

// Returns false (and writes nothing usable) on any error.
bool SavePng(const Frame& frame, const std::string& path, PngLayout layout = {});
bool SaveIndexedPng(const Frame& frame, const std::string& path);
// Reads a paletted PNG written by SaveIndexedPng (any 8-bit paletted PNG of a known mode
// size): pixels get the indices, dac the palette, mode the mode of that size.
bool LoadIndexedPng(const std::string& path, Frame& frame);

}  // namespace pc::headless
