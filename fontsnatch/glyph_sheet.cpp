// glyph_sheet - a picture of all 256 glyphs of a font file, 16 to a row, code 0 at the
// top left and code 255 at the bottom right (row = high hex digit, column = low digit).
//   glyph_sheet [font.dat] [glyphs.png]
// Each glyph pixel becomes a 3x3 block, black ink on a white cell, on a grey page the
// size of the driver's 640x480 screen.
#include <cstdio>
#include <string>

#include "fontfile/fontfile.h"
#include "pc/headless.h"
#include "pc/png.h"
#include "tools/cli.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kCellW = kWidth / 16, kCellH = kHeight / 16;  // 40 x 30
constexpr int kZoom = 3;
constexpr std::uint8_t kPage = 8, kPaper = 15, kInk = 0;  // the 16-colour palette's numbers

}  // namespace

constexpr cli::Program kProgram{
    "glyph_sheet", "glyph_sheet [font.dat [glyphs.png]]",
    "Draws all 256 glyphs of a font file (default font.dat) as a PNG picture (default\n"
    "glyphs.png), 16 to a row, code 0 at the top left.\n"};

int main(int argc, char** argv) {
  if (const auto status = cli::Positional(kProgram, argc, argv, 0, 2)) return *status;
  const std::string in = argc > 1 ? argv[1] : fontfile::kFileName;
  const std::string out = argc > 2 ? argv[2] : "glyphs.png";
  fontfile::FontTable font{};
  if (fontfile::ReadFile(in, font) != fontfile::ReadResult::kRead) {
    std::fprintf(stderr, "glyph_sheet: cannot read %s\n", in.c_str());
    return 1;
  }
  pc::headless::Frame sheet{pc::kMode12h, std::vector<std::uint8_t>(kWidth * kHeight, kPage),
                            pc::DefaultPalette(pc::kMode12h)};
  auto put = [&](int x, int y, std::uint8_t c) { sheet.pixels[std::size_t(y) * kWidth + x] = c; };
  for (int code = 0; code < 256; ++code) {
    // The cell's paper is one pixel wider than the glyph on each side, centred.
    const int px = (code % 16) * kCellW + (kCellW - 8 * kZoom) / 2;
    const int py = (code / 16) * kCellH + (kCellH - 8 * kZoom) / 2;
    for (int y = -1; y <= 8 * kZoom; ++y)
      for (int x = -1; x <= 8 * kZoom; ++x) put(px + x, py + y, kPaper);
    for (int gx = 0; gx < 8; ++gx)
      for (int gy = 0; gy < 8; ++gy)
        if (font[code][gx][gy] == 1)
          for (int dy = 0; dy < kZoom; ++dy)
            for (int dx = 0; dx < kZoom; ++dx) put(px + gx * kZoom + dx, py + gy * kZoom + dy, kInk);
  }
  if (!pc::headless::SavePng(sheet, out)) {
    std::fprintf(stderr, "glyph_sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
