// png.h - the project's one PNG writer: pictures of the display for screenshots, tools
// and golden frames.
//
// Two forms: a picture as a monitor shows it (RGB through the frame's DAC, optionally
// scaled up with sharp pixels and stretched to 4:3), and a lossless paletted picture
// (the palette indices themselves, with the DAC as the PNG palette, and the shape of a
// pixel on the 4:3 glass in pHYs) for golden frames and raw screenshots. Every file is
// written under a temporary name and renamed when whole (pc/capture_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/picture.h"
// Kept for 1.0 programs, which found the headless backend (pc::headless::Screen) here.
#include "pc/headless.h"

namespace pc {

struct PngLayout {
  int scale = 1;               // whole-number zoom of the width
  bool four_by_three = false;  // stretch the height so the picture is 4:3, as a monitor shows it
};

// Returns false (and leaves no file) on any error.
bool SavePng(const Picture& picture, const std::string& path, PngLayout layout = {});
bool SaveIndexedPng(const Picture& picture, const std::string& path);
// The paletted form as bytes in memory, written as fast as libpng can (no filters, the
// quickest compression, no pHYs): a display's picture, as the terminal's iTerm2 form sends
// it. False (and `out` empty) on any error.
bool EncodeIndexedPng(const Picture& picture, std::vector<std::uint8_t>& out);
// Reads a paletted PNG written by SaveIndexedPng (any 8-bit paletted PNG of a known mode
// size): pixels get the indices, dac the palette, mode the mode of that size.
bool LoadIndexedPng(const std::string& path, Picture& picture);

// The 4:3 form of a screenshot: each pixel a block of whole pixels of its shape on the
// glass (5x6 for 320x200, so 1600x1200), at least 960 rows tall.
PngLayout ScreenshotLayout(int width, int height);

}  // namespace pc

// The names of 1.0, when the writer lived beside the headless backend: kept so that
// programs written against 1.0 build unchanged.
namespace pc::headless {
using pc::LoadIndexedPng;
using pc::PngLayout;
using pc::SaveIndexedPng;
using pc::SavePng;
using pc::ScreenshotLayout;
}  // namespace pc::headless

namespace pc::capture {

// A screenshot into `folder` (made when needed): "<program>-NNNN.png", the raw paletted
// picture, and "<program>-NNNN-4x3.png", its 4:3 form, with the first number free in the
// folder. Answers the raw file's path, or "" with `error` set.
std::string SaveScreenshot(const Picture& picture, const std::string& folder,
                           const std::string& program, std::string& error);

}  // namespace pc::capture
