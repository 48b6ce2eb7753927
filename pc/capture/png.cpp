// png.cpp - PNG files of frames through libpng.
#include "pc/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "pc/capture_file.h"

namespace pc {
namespace {

// Turns a paletted Picture into PNG data and reads such files back. The writers end in WriteTo,
// fed either the picture's own indices and palette or the RGB rows that MonitorRows enlarges to a
// monitor's shape, and a Sink says whether the bytes go to a FILE or a vector. A file is built
// under a temporary name and gets its final one only after it was written and closed without
// error. A libpng failure jumps back to the setjmp in WriteTo or LoadIndexedPng, which then
// answers false.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng's own handlers print a line of their own ("libpng error: Write Error") beside
// the caller's message; ours say nothing and leave the failure to the caller's answer.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// libpng hands back the pointer given to png_set_write_fn, here the vector, and calls this for
// each piece of output in turn.
void AppendToMemory(png_structp png, png_bytep data, png_size_t n) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  v->insert(v->end(), data, data + n);
}
void FlushNothing(png_structp) {}

// Where a PNG goes and how: a file with the pixel's shape in pHYs (captures, golden
// frames), or bytes in memory written as fast as libpng can (a display's refresh).
struct Sink {
  // One of file and memory is set; with both, file would win.
  std::FILE* file = nullptr;
  std::vector<std::uint8_t>* memory = nullptr;
  display::Aspect aspect{1, 1};
};

// Writes rows of `row_bytes` each; palette may be null for RGB. `aspect` is the shape of
// one pixel (width:height), recorded in pHYs as pixels per unit, which is its inverse.
bool WriteTo(const Sink& to, int width, int height, int color_type, const std::uint8_t* data,
             std::size_t row_bytes, const Palette* palette) {
  // TempFile::Stream gives null when it has no stream to offer, which ends here as an ordinary
  // failure.
  if (to.file == nullptr && to.memory == nullptr) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call returns here with a nonzero value, so the structs are freed in
  // one place, also when only the info struct could not be made.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (to.file != nullptr) {
    png_init_io(png, to.file);
  } else {
    png_set_write_fn(png, to.memory, AppendToMemory, FlushNothing);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);  // zlib's fastest
  }
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  if (palette != nullptr) {
    for (const Rgb& c : *palette) colours.push_back({c.r, c.g, c.b});
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
  }
  // A pixel of shape 5:6 is stored as 6 per unit across and 5 down: the narrower it is, the more
  // fit. The unit is unknown, so only the ratio counts.
  if (to.file != nullptr)
    png_set_pHYs(png, info, png_uint_32(to.aspect.y), png_uint_32(to.aspect.x),
                 PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(data + std::size_t(y) * row_bytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // stdio may still be holding bytes, so a full disk can first show at this flush, while the
  // caller can still drop the file. Memory has nothing to flush.
  return to.file == nullptr || (std::fflush(to.file) == 0 && std::ferror(to.file) == 0);
}

// The monitor form's RGB rows.
std::vector<std::uint8_t> MonitorRows(const Picture& frame, PngLayout layout, int& out_w,
                                      int& out_h) {
  const int w = display::Width(frame);
  const int h = display::Height(frame);
  // Only the width is a whole multiple under four_by_three; the height follows from it. 320x200 at
  // scale 5 gives 1600x1200, each source row filling 6 lines and each pixel 5 columns.
  out_w = w * layout.scale;
  out_h = layout.four_by_three ? out_w * 3 / 4 : h * layout.scale;
  std::vector<std::uint8_t> rgb(std::size_t(out_w) * std::size_t(out_h) * 3);
  for (int oy = 0; oy < out_h; ++oy) {
    const int sy = int(std::int64_t(oy) * h / out_h);  // nearest source row: sharp pixels
    for (int ox = 0; ox < out_w; ++ox) {
      const Rgb c =
          frame
              .dac[frame.pixels[std::size_t(sy) * std::size_t(w) + std::size_t(ox / layout.scale)]];
      std::uint8_t* p = &rgb[(std::size_t(oy) * std::size_t(out_w) + std::size_t(ox)) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return rgb;
}

bool WriteMonitor(const Picture& frame, PngLayout layout, capture::TempFile& file) {
  int out_w = 0, out_h = 0;
  const auto rgb = MonitorRows(frame, layout, out_w, out_h);
  // The 4:3 form has the pixel's shape already worked into its size, so its own pixels are square;
  // the other form leaves the shape to pHYs.
  const display::Aspect aspect =
      layout.four_by_three ? display::Aspect{1, 1}
                           : display::PixelAspect(display::Width(frame), display::Height(frame));
  return WriteTo({file.Stream(), nullptr, aspect}, out_w, out_h, PNG_COLOR_TYPE_RGB, rgb.data(),
                 std::size_t(out_w) * 3, nullptr) &&
         file.Close();
}

// One byte per pixel, unscaled, so LoadIndexedPng can get the same indices and colours back. Close
// is part of the answer, as in WriteMonitor, since closing can fail too.
bool WriteIndexed(const Picture& frame, capture::TempFile& file) {
  const int w = display::Width(frame), h = display::Height(frame);
  return WriteTo({file.Stream(), nullptr, display::PixelAspect(w, h)}, w, h, PNG_COLOR_TYPE_PALETTE,
                 frame.pixels.data(), std::size_t(w), &frame.dac) &&
         file.Close();
}

// Writes through a temporary file next to `path`, which takes the name when it is whole.
template <typename WriteFn>
bool SaveAs(const std::string& path, WriteFn write) {
  std::string error;
  auto file = capture::TempFile::Create(capture::FolderOf(path), error);
  // The first failure stops the chain, and the TempFile's destructor then removes what was
  // written. The rename replaces an older file at path; the text in error goes no further, callers
  // learn only true or false.
  return file && write(*file) && file->ReplaceAs(path);
}

}  // namespace

bool SavePng(const Picture& frame, const std::string& path, PngLayout layout) {
  if (!display::Complete(frame) || layout.scale < 1) return false;
  return SaveAs(path, [&](capture::TempFile& f) { return WriteMonitor(frame, layout, f); });
}

// Reads w times h indices without checking that the picture is complete, so the caller must see to
// that. The vector is emptied first and again on failure, so it never hands on half a PNG.
bool EncodeIndexedPng(const Picture& frame, std::vector<std::uint8_t>& out) {
  out.clear();
  const int w = display::Width(frame), h = display::Height(frame);
  Sink to;
  to.memory = &out;
  if (WriteTo(to, w, h, PNG_COLOR_TYPE_PALETTE, frame.pixels.data(), std::size_t(w), &frame.dac))
    return true;
  out.clear();
  return false;
}

bool SaveIndexedPng(const Picture& frame, const std::string& path) {
  if (!display::Complete(frame)) return false;
  return SaveAs(path, [&](capture::TempFile& f) { return WriteIndexed(frame, f); });
}

// Takes the smallest k that makes the screen at least 960 lines high. For 320x200 with 5:6 pixels,
// 200 * 6 is already 1200, so k is 1 and the scale 5; for 640x480 with square pixels k becomes 2,
// giving 1280x960.
PngLayout ScreenshotLayout(int width, int height) {
  const display::Aspect a = display::PixelAspect(width, height);
  int k = 1;
  while (height * a.y * k < 960) ++k;
  return {a.x * k, true};
}

// Fills frame only after the whole file was read, so a failed load leaves it as it was.
bool LoadIndexedPng(const std::string& path, Picture& frame) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> pixels;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  const int w = int(png_get_image_width(png, info));
  const int h = int(png_get_image_height(png, info));
  std::uint8_t mode = 0;
  // The file does not name its mode, so the size decides; 0 stands for a size that neither mode
  // has.
  for (std::uint8_t m : {kMode13h, kMode12h})
    if (ModeWidth(m) == w && ModeHeight(m) == h) mode = m;
  png_colorp colours = nullptr;
  int count = 0;
  // Tested before any pixel is read: the size bounds the buffer, and 8-bit palette data is what
  // makes a row exactly w bytes.
  if (mode == 0 || png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8 || png_get_PLTE(png, info, &colours, &count) == 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  pixels.resize(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    png_read_row(png, pixels.data() + std::size_t(y) * std::size_t(w), nullptr);
  png_read_end(png, nullptr);
  frame.mode = mode;
  // A file may hold fewer than 256 colours; the entries beyond its count keep Palette's default.
  frame.dac = Palette{};
  for (int i = 0; i < count && i < 256; ++i)
    frame.dac[std::size_t(i)] = {colours[i].red, colours[i].green, colours[i].blue};
  frame.pixels = std::move(pixels);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace pc

namespace pc::capture {

std::string SaveScreenshot(const Picture& picture, const std::string& folder,
                           const std::string& program, std::string& error) {
  if (!display::Complete(picture)) {
    error = "nothing to take a screenshot of in text mode";
    return "";
  }
  if (!MakeFolder(folder, error)) return "";
  auto raw = TempFile::Create(folder, error);
  // Not tried when the first could not be made, so error keeps that reason. Both temporaries lie
  // in the capture folder itself, because a hard link cannot cross file systems, and both vanish
  // on the early returns below.
  auto big = raw ? TempFile::Create(folder, error) : std::nullopt;
  if (!big) return "";
  const PngLayout layout = ScreenshotLayout(display::Width(picture), display::Height(picture));
  if (!WriteIndexed(picture, *raw) || !WriteMonitor(picture, layout, *big)) {
    error = "cannot write a screenshot into " + folder;
    return "";
  }
  // The two share a number or neither gets it: if only the -4x3.png of 0001 exists, the plain name
  // is taken, given back, and 0002 is tried. The path returned is the plain one's.
  const int n = NameWithNextNumber({{&*raw, ".png"}, {&*big, "-4x3.png"}}, folder, program, error);
  if (n == 0) return "";
  return folder + "/" + NumberedName(program, n, ".png");
}

}  // namespace pc::capture
