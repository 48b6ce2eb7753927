// picture.cpp - the picture every display shows, and its conversions; see pc/picture.h.
#include "pc/picture.h"
#include "pc/shared/picture.h"

#include <cstring>
#include <numeric>

namespace pc {
namespace display {

// Copies the machine's screen and works out how to draw it. TakePicture and CurrentPicture copy
// mode, pixels and DAC under vga.mutex, so conversion can go on later without the lock. DacToArgb
// must fill the table before ConvertFrame or ScaleFrame looks pixels up in it. Letterbox or
// IntegerScale gives a 4:3 rectangle of the kind ScaleFrame fills.
int Width(const Picture& p) { return ModeWidth(p.mode); }
int Height(const Picture& p) { return ModeHeight(p.mode); }

bool Complete(const Picture& p) {
  const int w = Width(p), h = Height(p);
  return w > 0 && p.pixels.size() == std::size_t(w) * std::size_t(h);
}

Aspect PixelAspect(int width, int height) {
  if (width <= 0 || height <= 0) return {1, 1};
  // w pixels span 4 units and h pixels 3: a pixel is 4/w wide and 3/h tall.
  const long x = 4L * height, y = 3L * width;
  // For 320x200, x = 800 and y = 960 with divisor 160, which gives 5:6: pixels taller than wide.
  const long g = std::gcd(x, y);
  return {int(x / g), int(y / g)};
}

Rect Letterbox(int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  // Compare w/h with 4/3 in integers: wider areas get bars left and right.
  if (std::int64_t(w) * 3 > std::int64_t(h) * 4) {
    // A 1920x1080 area gives a picture 1440 wide with bars of 240 on either side.
    const int pw = int(std::int64_t(h) * 4 / 3);
    return {(w - pw) / 2, 0, pw, h};
  }
  const int ph = int(std::int64_t(w) * 3 / 4);
  return {0, (h - ph) / 2, w, ph};
}

Rect IntegerScale(int w, int h, int rows) {
  if (rows <= 0) return Letterbox(w, h);
  // For 1920x1080 and 200 rows k is 5, giving 1333x1000 at (293, 40). A narrow area lowers k until
  // the 4:3 width fits; if not even one whole multiple fits, Letterbox scales by a fraction
  // instead.
  int k = h / rows;
  while (k >= 1 && std::int64_t(k) * rows * 4 > std::int64_t(w) * 3) --k;  // 4:3 must fit
  if (k < 1) return Letterbox(w, h);
  const int ph = k * rows;
  const int pw = int((std::int64_t(ph) * 4 + 1) / 3);  // nearest whole width at 4:3
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void DacToArgb(const Palette& dac, std::uint32_t (&lut)[256]) {
  for (std::size_t i = 0; i < 256; ++i) {
    lut[i] = 0xff000000u | std::uint32_t(dac[i].r) << 16 | std::uint32_t(dac[i].g) << 8 |
             std::uint32_t(dac[i].b);
  }
}

void ConvertFrame(const std::uint8_t* memory, int w, int h, const std::uint32_t (&lut)[256],
                  std::uint32_t* pixels, int pitch_pixels) {
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = memory + std::size_t(y) * std::size_t(w);
    std::uint32_t* dst = pixels + std::size_t(y) * std::size_t(pitch_pixels);
    for (int x = 0; x < w; ++x) dst[x] = lut[src[x]];
  }
}

// Nearest-neighbour scaling into `to`, which must lie inside the target because nothing is clipped
// here. The area around it is left untouched.
void ScaleFrame(const std::uint8_t* memory, int w, int h, const std::uint32_t (&lut)[256], Rect to,
                std::uint32_t* pixels, int pitch_pixels) {
  if (w <= 0 || h <= 0 || to.w <= 0 || to.h <= 0) return;
  std::vector<int> column(std::size_t(to.w));
  // Samples at pixel centres, worked out once for all rows. From 320 to 640 columns, x = 639 gives
  // 1279 * 320 / 1280 = 319, so the index stays below w.
  for (int x = 0; x < to.w; ++x)
    column[std::size_t(x)] = int((std::int64_t(2 * x + 1) * w) / (2 * std::int64_t(to.w)));
  const std::uint32_t* previous = nullptr;
  int previousRow = -1;
  for (int y = 0; y < to.h; ++y) {
    const int row = int((std::int64_t(2 * y + 1) * h) / (2 * std::int64_t(to.h)));
    std::uint32_t* dst = pixels + std::size_t(to.y + y) * std::size_t(pitch_pixels) + to.x;
    // Enlarging repeats source rows, so a repeat copies the line just drawn. The first line never
    // matches -1, so the null `previous` is not read.
    if (row == previousRow) {
      std::memcpy(dst, previous, std::size_t(to.w) * sizeof(std::uint32_t));
    } else {
      const std::uint8_t* src = memory + std::size_t(row) * std::size_t(w);
      for (int x = 0; x < to.w; ++x) dst[x] = lut[src[column[std::size_t(x)]]];
    }
    previous = dst;
    previousRow = row;
  }
}

}  // namespace display

bool TakePicture(Vga& vga, std::uint64_t& shown_version, Picture& out) {
  std::lock_guard lock(vga.mutex);
  // Version and contents are read under one lock, so the version stored belongs to the picture
  // copied.
  if (vga.version == shown_version) return false;
  shown_version = vga.version;
  out.mode = vga.mode;
  out.pixels.assign(vga.memory.begin(), vga.memory.end());
  out.dac = vga.dac;
  return true;
}

// Leaves version tracking alone, so a display's next TakePicture still sees any change.
Picture CurrentPicture(Vga& vga) {
  std::lock_guard lock(vga.mutex);
  return Picture{vga.mode, vga.memory, vga.dac};
}

}  // namespace pc
