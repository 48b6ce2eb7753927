// glyph_sheet - a picture of all 256 glyphs of a font file, 16 to a row, code 0 at the
// top left and code 255 at the bottom right.
//   glyph_sheet [font.dat] [glyphs.png]
// Each glyph pixel becomes a 3x3 block, black ink on a white cell, on a grey page the
// size of the driver's 640x480 screen. Every row is labelled on the left with the code of
// its first cell and every column on top with its offset, both in decimal as the font's
// source numbers its glyphs, so a glyph's code is its row label plus its column label.
// The labels are written in the font being shown.
#include <cstdio>
#include <string>

#include "fontfile/fontfile.h"
#include "pc/headless.h"
#include "pc/png.h"
#include "cli/cli.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kZoom = 3, kLabelZoom = 2;
constexpr int kLeft = 64, kTop = 28;  // room for the labels
constexpr int kCellW = (kWidth - kLeft) / 16, kCellH = (kHeight - kTop) / 16;  // 36 x 28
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
  // One glyph with its top left at (px, py), each pixel a zoom x zoom block.
  auto glyph = [&](int code, int px, int py, int zoom, std::uint8_t ink) {
    for (int gx = 0; gx < 8; ++gx)
      for (int gy = 0; gy < 8; ++gy)
        if (font[code][gx][gy] == 1)
          for (int dy = 0; dy < zoom; ++dy)
            for (int dx = 0; dx < zoom; ++dx) put(px + gx * zoom + dx, py + gy * zoom + dy, ink);
  };
  // A label of digits, set 7 columns apart (the digits are 6 wide), its ink ending at
  // x_end, so the two-digit column labels stay apart within their cells.
  const int step = 7 * kLabelZoom;
  auto width = [&](const std::string& text) {
    return (int(text.size()) - 1) * step + 6 * kLabelZoom;
  };
  auto label = [&](const std::string& text, int x_end, int y) {
    const int x0 = x_end - width(text);
    for (std::size_t i = 0; i < text.size(); ++i)
      glyph(static_cast<unsigned char>(text[i]), x0 + int(i) * step, y, kLabelZoom, kPaper);
  };

  const int label_h = 7 * kLabelZoom;  // rows 0-6, down to the baseline
  for (int col = 0; col < 16; ++col) {
    const std::string text = std::to_string(col);
    const int x_mid = kLeft + col * kCellW + kCellW / 2;
    label(text, x_mid + width(text) / 2, (kTop - label_h) / 2);
  }
  for (int row = 0; row < 16; ++row)
    label(std::to_string(row * 16), kLeft - 8, kTop + row * kCellH + (kCellH - label_h) / 2);

  for (int code = 0; code < 256; ++code) {
    // The cell's paper is one pixel wider than the glyph on each side, centred.
    const int px = kLeft + (code % 16) * kCellW + (kCellW - 8 * kZoom) / 2;
    const int py = kTop + (code / 16) * kCellH + (kCellH - 8 * kZoom) / 2;
    for (int y = -1; y <= 8 * kZoom; ++y)
      for (int x = -1; x <= 8 * kZoom; ++x) put(px + x, py + y, kPaper);
    glyph(code, px, py, kZoom, kInk);
  }
  if (!pc::SavePng(sheet, out)) {
    std::fprintf(stderr, "glyph_sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
