// terminal_display.cpp - the backend for a terminal without a window (over SSH, say): the
// frames are drawn in the terminal itself, keys come from it, text lines go to it.
//
// PLATFORM   PCSIM_DISPLAY=terminal, or auto without a window, when standard output is a
//            terminal and TERM is not dumb. The terminal's form of picture is PCSIM_TERMINAL
//            (read by the settings), else what the terminal says it is (TERM, COLORTERM,
//            TERM_PROGRAM) and its answer to Primary Device Attributes, which lists sixel
//            graphics; for sixels, the terminal's largest picture (XTSMGRAPHICS); inside
//            tmux, whether its client has 24-bit colour. The keyboard is switched to single
//            keys at once, so keys typed while the banner prints are kept and not echoed.
//            A drawing thread starts.
// EVENTS     Keys from the terminal (tty::Keyboard, escape sequences decoded in pc/tty/);
//            Ctrl-C is the terminal's SIGINT. A resize (SIGWINCH) draws the picture again
//            at the new size. The display's own keys (pc/shared/hotkeys) where the
//            terminal reports modified function keys: taken before they become keys,
//            speed at once, screenshots and recordings by the drawing thread's captures
//            (pc/capture/captures.h, the window's too), of the picture it shows.
// PICTURE    A graphics mode borrows the terminal's alternate screen with the cursor
//            hidden; the bytes that give it back are registered with the one restore path
//            (pc::SetScreenRestore), which writes them on every way out, and text mode
//            hands the screen back through the same path, so the closing banner lands in
//            the user's own screen. Up to 70 times a second the drawing thread takes the
//            picture when it changed, turns it into the terminal's form (sixels with
//            libsixel, kitty's zlib RGB, iTerm2's PNG, symbols with chafa, only the
//            cells that changed) and writes it through a tty::ScreenWriter. A write
//            takes as long as the terminal needs; frames that come meanwhile are
//            dropped, never queued, so a slow link costs frames, not the program's pace.
// ENDING     Shutdown stops the drawing thread (a write in progress is cut short), which
//            finishes its captures on the way out; then it gives the screen back and
//            writes the text lines and the captures' words held meanwhile: lines written
//            while a graphics mode is on would be lost on the alternate screen.
// LIMITATIONS No fullscreen and no pause (terminals send nothing for Pause); host speed
//            is switched on and off (no terminal reports a key let go). The display's keys
//            act when the program next looks for a key. PCSIM_SCALE=integer applies to
//            sixels alone (the other pixel forms are scaled by the terminal).
#include "pc/backends/terminal/terminal_display.h"

#include <chafa.h>
#include <pthread.h>
#include <signal.h>
#include <sixel.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "pc/capture/captures.h"
#include "pc/core/backend.h"
#include "pc/core/displays.h"
#include "pc/core/settings.h"
#include "pc/png.h"
#include "pc/shared/picture.h"
#include "pc/tty/tty.h"

namespace pc {
namespace termdisplay {

std::string_view FormName(Form form) {
  switch (form) {
    case Form::kSixels: return "sixels";
    case Form::kKitty: return "kitty";
    case Form::kIterm: return "iterm";
    case Form::kSymbols: return "symbols";
    case Form::k256: return "256";
    case Form::k16: return "16";
  }
  return "";
}

std::optional<Form> ParseForm(std::string_view name) {
  for (Form f : {Form::kSixels, Form::kKitty, Form::kIterm, Form::kSymbols, Form::k256, Form::k16})
    if (FormName(f) == name) return f;
  return std::nullopt;
}

bool IsPixels(Form form) {
  return form == Form::kSixels || form == Form::kKitty || form == Form::kIterm;
}

Form Detect(const Identity& id) {
  // Inside tmux or screen TERM names the multiplexer and TERM_PROGRAM is its own, so a
  // protocol of the terminal outside is not taken for one that the pane speaks.
  if (id.term == "xterm-kitty") return Form::kKitty;
  if (id.term_program == "iTerm.app" || id.term_program == "WezTerm") return Form::kIterm;
  if (id.sixels) return Form::kSixels;
  const bool direct = id.term.size() >= 7 && id.term.substr(id.term.size() - 7) == "-direct";
  if (id.colorterm == "truecolor" || id.colorterm == "24bit" || direct || id.outer_rgb)
    return Form::kSymbols;
  if (id.term.find("256col") != std::string_view::npos) return Form::k256;
  return Form::k16;
}

bool AttributesListSixels(std::string_view reply) {
  if (reply.size() < 4 || reply.substr(0, 3) != "\x1b[?" || reply.back() != 'c') return false;
  // The first parameter is the terminal's class; the attributes follow it.
  const std::string_view params = reply.substr(3, reply.size() - 4);
  for (std::size_t i = params.find(';'); i != std::string_view::npos;) {
    const std::size_t end = params.find(';', i + 1);
    if (params.substr(i + 1, end == std::string_view::npos ? end : end - i - 1) == "4") return true;
    i = end;
  }
  return false;
}

Layout Place(int cols, int rows, int cell_w, int cell_h, bool pixels) {
  if (cell_w <= 0 || cell_h <= 0) {
    cell_w = 10;  // a typical cell, 1:2
    cell_h = 20;
  }
  if (pixels && rows > 1) --rows;
  if (cols <= 0 || rows <= 0) return {};
  // Symbols finer than the mode's pixels show nothing more, and cost the converter.
  const int use_cols = pixels ? cols : std::min(cols, kMaxSymbolCols);
  const int use_rows = pixels ? rows : std::min(rows, kMaxSymbolRows);
  const display::Rect r =
      display::Letterbox(int(std::min<std::int64_t>(std::int64_t(use_cols) * cell_w, 1 << 30)),
                         int(std::min<std::int64_t>(std::int64_t(use_rows) * cell_h, 1 << 30)));
  Layout l;
  l.cols = std::clamp(int((std::int64_t(r.w) + cell_w / 2) / cell_w), 1, use_cols);
  l.rows = std::clamp(int((std::int64_t(r.h) + cell_h / 2) / cell_h), 1, use_rows);
  l.col = (cols - l.cols) / 2;
  l.row = (rows - l.rows) / 2;
  l.cell_w = cell_w;
  l.cell_h = cell_h;
  return l;
}

Layout PlaceSixels(int cols, int rows, int cell_w, int cell_h, Size limit, int picture_rows,
                   bool integer) {
  if (cell_w <= 0 || cell_h <= 0 || cell_w > 256 || cell_h > 256) {
    cell_w = 10;
    cell_h = 20;
  }
  if (rows > 1) --rows;  // a picture that ends on the last row scrolls the screen
  if (cols <= 0 || rows <= 0) return {};
  const int area_w = cols * cell_w, area_h = rows * cell_h;  // at most 65535 * 256
  int w = std::min(area_w, kMaxSixelPicture.w), h = std::min(area_h, kMaxSixelPicture.h);
  if (limit.w > 0) w = std::min(w, limit.w);
  if (limit.h > 0) h = std::min(h, limit.h);
  const display::Rect fit = display::Letterbox(w, h);
  const display::Rect whole = display::IntegerScale(w, h, picture_rows);
  const display::Rect r =
      integer || std::int64_t(whole.h) * 8 >= std::int64_t(fit.h) * 7 ? whole : fit;
  if (r.w <= 0 || r.h <= 0) return {};
  Layout l;
  l.width = r.w;
  l.height = r.h;
  l.cols = std::min(cols, (r.w + cell_w - 1) / cell_w);
  l.rows = std::min(rows, (r.h + cell_h - 1) / cell_h);
  l.col = (area_w - r.w) / 2 / cell_w;
  l.row = (area_h - r.h) / 2 / cell_h;
  l.cell_w = cell_w;
  l.cell_h = cell_h;
  return l;
}

std::optional<Size> ParseGraphicsSize(std::string_view reply) {
  constexpr std::string_view kStart = "\x1b[?2;0;";
  if (reply.size() <= kStart.size() || reply.substr(0, kStart.size()) != kStart ||
      reply.back() != 'S')
    return std::nullopt;
  const std::string_view params = reply.substr(kStart.size(), reply.size() - kStart.size() - 1);
  const std::size_t semi = params.find(';');
  if (semi == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> int {
    if (digits.empty() || digits.size() > 6) return -1;
    int v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  const int w = number(params.substr(0, semi)), h = number(params.substr(semi + 1));
  if (w <= 0 || h <= 0) return std::nullopt;
  return Size{w, h};
}

std::optional<ModifiedKey> ParseModifiedKey(std::string_view seq) {
  if (seq.size() < 6 || seq.substr(0, 2) != "\x1b[" || seq.back() != '~') return std::nullopt;
  const std::string_view params = seq.substr(2, seq.size() - 3);
  const std::size_t semi = params.find(';');
  if (semi == std::string_view::npos || semi == 0 || semi + 1 >= params.size()) return std::nullopt;
  auto number = [](std::string_view digits) {
    int v = 0;
    if (digits.empty() || digits.size() > 3) return -1;
    for (char c : digits) {
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  const int code = number(params.substr(0, semi)), m = number(params.substr(semi + 1)) - 1;
  if (m < 1 || m > 15) return std::nullopt;  // 1 is no modifier; 8 and up add Meta
  hotkeys::Trigger trigger;
  switch (code) {
    case 15: trigger = hotkeys::Trigger::kF5; break;
    case 23: trigger = hotkeys::Trigger::kF11; break;
    case 24: trigger = hotkeys::Trigger::kF12; break;
    default: return std::nullopt;
  }
  return ModifiedKey{trigger, {(m & 4) != 0, (m & 2) != 0, (m & 1) != 0}};
}

std::optional<Size> ParseCellSize(std::string_view reply) {
  constexpr std::string_view kStart = "\x1b[6;";
  if (reply.size() <= kStart.size() || reply.substr(0, kStart.size()) != kStart ||
      reply.back() != 't')
    return std::nullopt;
  // The same two numbers as the graphics size's, height first.
  const auto size = ParseGraphicsSize(
      "\x1b[?2;0;" + std::string(reply.substr(kStart.size(), reply.size() - kStart.size() - 1)) +
      "S");
  if (!size || size->w > 256 || size->h > 256) return std::nullopt;
  return Size{size->h, size->w};
}

bool FeaturesListRgb(std::string_view features) {
  while (!features.empty()) {
    const std::size_t comma = features.find(',');
    std::string_view item = features.substr(0, comma);
    while (!item.empty() && (item.back() == '\n' || item.back() == ' ')) item.remove_suffix(1);
    if (item == "RGB") return true;
    if (comma == std::string_view::npos) break;
    features.remove_prefix(comma + 1);
  }
  return false;
}

std::array<std::uint32_t, 256> TerminalPalette() {
  std::array<std::uint32_t, 256> p{};
  constexpr std::uint32_t kSystem[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                         0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                         0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
  for (int i = 0; i < 16; ++i) p[std::size_t(i)] = kSystem[i];
  constexpr std::uint32_t kLevel[6] = {0, 95, 135, 175, 215, 255};
  for (int i = 0; i < 216; ++i)
    p[std::size_t(16 + i)] = kLevel[i / 36] << 16 | kLevel[i / 6 % 6] << 8 | kLevel[i % 6];
  for (int i = 0; i < 24; ++i) {
    const std::uint32_t v = std::uint32_t(8 + 10 * i);
    p[std::size_t(232 + i)] = v << 16 | v << 8 | v;
  }
  return p;
}

namespace {
struct Lab {
  double l, a, b;
};
Lab ToLab(std::uint32_t rgb) {
  auto linear = [](std::uint32_t c) {
    const double v = double(c & 0xff) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double r = linear(rgb >> 16), g = linear(rgb >> 8), b = linear(rgb);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
  };
  const double fx = f(x), fy = f(y), fz = f(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}
double Distance2(const Lab& p, const Lab& q) {
  return (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}
std::uint32_t Packed(const Rgb& c) {
  return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}
}  // namespace

double LabDistance(std::uint32_t a, std::uint32_t b) {
  return std::sqrt(Distance2(ToLab(a), ToLab(b)));
}

std::array<std::uint8_t, 256> NearestColours(const Palette& dac, bool sixteen) {
  static const auto kLabs = [] {
    std::array<Lab, 256> labs{};
    const auto palette = TerminalPalette();
    for (std::size_t i = 0; i < 256; ++i) labs[i] = ToLab(palette[i]);
    return labs;
  }();
  const int first = sixteen ? 0 : 16, end = sixteen ? 16 : 256;
  std::array<std::uint8_t, 256> nearest{};
  for (std::size_t i = 0; i < 256; ++i) {
    const Lab c = ToLab(Packed(dac[i]));
    int best = first;
    double best_d = Distance2(c, kLabs[std::size_t(first)]);
    for (int t = first + 1; t < end; ++t)
      if (const double d = Distance2(c, kLabs[std::size_t(t)]); d < best_d) {
        best_d = d;
        best = t;
      }
    nearest[i] = std::uint8_t(best);
  }
  return nearest;
}

// A cell of symbols: its character and colours, each colour as the form writes it (24-bit
// RGB, or an index of the 256 or of the 16).
struct SymbolCell {
  gunichar ch = 0;  // 0: not known
  std::int32_t fg = 0, bg = 0;
  bool operator==(const SymbolCell&) const = default;
};

struct Encoder::Impl {
  Form form;
  ChafaCanvas* canvas = nullptr;
  int canvas_rows = 0;
  std::vector<std::uint8_t> scaled;       // sixels: the palette entries at the picture's size
  std::vector<std::uint8_t> rgb, packed;  // kitty and iTerm2: before and after compression
  // The terminal colours of the last DAC (256 and 16 colours).
  bool mapped = false;
  Palette mapped_dac{};
  std::uint32_t mapped_lut[256] = {};
  std::unordered_map<std::uint32_t, std::uint8_t> nearest16;  // chafa's colours to the 16
  // Symbols: what the cells show, and the picture they were drawn from.
  Layout layout{};
  int width = 0, height = 0;  // the picture's
  std::vector<int> xs, ys;    // each of the cells' pixels (8x8 a cell) the picture's nearest
  std::vector<SymbolCell> cells;
  std::vector<std::uint8_t> last_pixels;
  Palette last_dac{};
  bool known = false;                 // cells and last_pixels are what the terminal shows
  std::vector<int> dirty, mixed;      // the cells changed; those of them not of one colour
  std::vector<std::uint32_t> blocks;  // the mixed cells' pixels, a cell after another
  std::vector<SymbolCell> fresh;      // the changed cells as they are to be
  std::vector<std::uint8_t> send;     // the cells to write
  std::vector<std::uint32_t> strip;   // the mixed cells' pixels, side by side, for chafa

  void EncodePixels(const Picture& picture, const Layout& l, std::string& out);
  void FormColours(const Palette& dac, std::uint32_t (&lut)[256]);
  void Restart(const Picture& picture, const Layout& l);
  void FindDirtyCells(const Picture& picture);
  void Block(const Picture& picture, const std::uint32_t (&lut)[256], int cell,
             std::uint32_t* block, std::size_t stride) const;
  SymbolCell Cell(gunichar ch, std::int32_t fg, std::int32_t bg) const;
  std::int32_t FormColour(std::uint32_t rgb);
  void DrawMixedCells();
  void AppendColours(const SymbolCell& cell, std::int32_t& fg, std::int32_t& bg,
                     std::string& out) const;
  void WriteChangedCells(std::string& out) const;
  void EncodeSymbols(const Picture& picture, const Layout& l, std::string& out);
};

Encoder::Encoder(Form form) : impl_(new Impl) {
  impl_->form = form;
  // chafa's helper threads halve a frame's wall time but double its processor time; one
  // frame in a 70th of a second is all the display needs.
  chafa_set_n_threads(1);
}

Encoder::~Encoder() {
  if (impl_->canvas != nullptr) chafa_canvas_unref(impl_->canvas);
  delete impl_;
}

namespace {
void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

ChafaCanvas* MakeCanvas(Form form, int cols, int rows) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cols, rows);
  // The DAC's colours as they are: no contrast or saturation boost.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  // Measured at 120x40 cells: a fifth of chafa's work draws the same bytes within a few
  // percent at a third of its time.
  chafa_canvas_config_set_work_factor(config, 0.2f);
  // chafa's 240 colours are the terminal's; its 16 are not, so those are written as
  // 24-bit colours first and turned into the nearest of the 16 after.
  chafa_canvas_config_set_canvas_mode(
      config, form == Form::k256 ? CHAFA_CANVAS_MODE_INDEXED_240 : CHAFA_CANVAS_MODE_TRUECOLOR);
  // Sextants need a recent font; a terminal of 24-bit colour is likely to have one.
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  int tags = CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID;
  if (form == Form::kSymbols) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
  chafa_symbol_map_add_by_tags(symbols, ChafaSymbolTags(tags));
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_symbol_map_unref(symbols);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

void AppendBase64(std::string& out, const std::uint8_t* data, std::size_t n) {
  gchar* text = g_base64_encode(data, n);
  out += text;
  g_free(text);
}

int AppendSixels(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, std::size_t(size));
  return 0;
}

// The sixel picture's size: the layout's, or for a layout of cells only the largest 4:3
// picture on its cells.
Size SixelPictureSize(const Layout& l) {
  if (l.width > 0 && l.height > 0) return {l.width, l.height};
  const display::Rect r = display::Letterbox(std::min(l.cols * l.cell_w, kMaxSixelPicture.w),
                                             std::min(l.rows * l.cell_h, kMaxSixelPicture.h));
  return {r.w, r.h};
}

// The DAC colours the picture uses, one palette entry per colour, and each DAC index's
// entry.
struct SixelPalette {
  std::uint8_t entry[256] = {};
  unsigned char rgb[256 * 3] = {};
  int colours = 0;
};

SixelPalette PaletteOfColoursUsed(const Picture& picture) {
  bool used[256] = {};
  for (std::uint8_t p : picture.pixels) used[p] = true;
  SixelPalette palette;
  unsigned char* rgb = palette.rgb;
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    const Rgb& c = picture.dac[std::size_t(i)];
    int e = 0;
    while (e < palette.colours &&
           !(rgb[e * 3] == c.r && rgb[e * 3 + 1] == c.g && rgb[e * 3 + 2] == c.b))
      ++e;
    if (e == palette.colours) {
      rgb[e * 3] = c.r;
      rgb[e * 3 + 1] = c.g;
      rgb[e * 3 + 2] = c.b;
      ++palette.colours;
    }
    palette.entry[i] = std::uint8_t(e);
  }
  return palette;
}

// The nearest source pixel or row to each one's centre: a whole-number factor gives each
// source pixel the same count, any other spreads the remainder evenly.
int NearestSource(int at, int source, int size) {
  return int((std::int64_t(2 * at + 1) * source) / (2 * std::int64_t(size)));
}

// The picture's palette entries at `size`, row after row; a row the same as the one
// above is copied.
void ScaledRows(const Picture& picture, const SixelPalette& palette, Size size,
                std::vector<std::uint8_t>& scaled) {
  const int w = display::Width(picture), h = display::Height(picture);
  std::vector<int> column(static_cast<std::size_t>(size.w));
  for (int x = 0; x < size.w; ++x) column[std::size_t(x)] = NearestSource(x, w, size.w);
  scaled.resize(std::size_t(size.w) * std::size_t(size.h));
  int previous = -1;
  for (int y = 0; y < size.h; ++y) {
    const int row = NearestSource(y, h, size.h);
    std::uint8_t* dst = scaled.data() + std::size_t(y) * std::size_t(size.w);
    if (row == previous) {
      std::copy_n(dst - size.w, size.w, dst);
      continue;
    }
    const std::uint8_t* src = picture.pixels.data() + std::size_t(row) * std::size_t(w);
    for (int x = 0; x < size.w; ++x) dst[x] = palette.entry[src[column[std::size_t(x)]]];
    previous = row;
  }
}

// libsixel's encoder on the scaled entries: 7-bit sequences, RGB palette, no dithering.
void WriteSixels(std::vector<std::uint8_t>& scaled, Size size, SixelPalette& palette,
                 std::string& out) {
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, AppendSixels, &out, nullptr))) return;
  if (SIXEL_FAILED(sixel_dither_new(&dither, palette.colours, nullptr))) {
    sixel_output_unref(output);
    return;
  }
  sixel_output_set_8bit_availability(output, 0);
  sixel_output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_FAST);
  sixel_output_set_gri_arg_limit(output, 0);  // runs longer than 255 in one repeat
  sixel_dither_set_palette(dither, palette.rgb);
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
  sixel_encode(scaled.data(), size.w, size.h, 8, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
}

// The picture in sixels: its palette the DAC colours it uses (one entry per colour), each
// terminal pixel the nearest of the picture's.
void EncodeSixels(const Picture& picture, const Layout& l, std::vector<std::uint8_t>& scaled,
                  std::string& out) {
  const Size size = SixelPictureSize(l);
  if (size.w <= 0 || size.h <= 0) return;
  SixelPalette palette = PaletteOfColoursUsed(picture);
  ScaledRows(picture, palette, size, scaled);
  WriteSixels(scaled, size, palette, out);
}

// The mode's own pixels as zlib-compressed RGB, in chunks of the protocol's size, placed
// on the layout's cells; q=2: the terminal answers nothing.
void EncodeKitty(const Picture& picture, const Layout& l, std::vector<std::uint8_t>& raw,
                 std::vector<std::uint8_t>& packed_bytes, std::string& out) {
  const int w = display::Width(picture), h = display::Height(picture);
  raw.resize(std::size_t(w) * std::size_t(h) * 3);
  std::uint8_t* rgb = raw.data();
  for (std::uint8_t p : picture.pixels) {
    const Rgb& c = picture.dac[p];
    *rgb++ = c.r;
    *rgb++ = c.g;
    *rgb++ = c.b;
  }
  uLongf packed = compressBound(uLong(raw.size()));
  packed_bytes.resize(packed);
  if (compress2(packed_bytes.data(), &packed, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
    return;
  std::string text;
  AppendBase64(text, packed_bytes.data(), packed);
  constexpr std::size_t kChunk = 4096;
  for (std::size_t at = 0; at < text.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= text.size();
    if (at == 0) {
      out += "\x1b_Ga=T,f=24,o=z,s=" + std::to_string(w) + ",v=" + std::to_string(h) +
             ",c=" + std::to_string(l.cols) + ",r=" + std::to_string(l.rows) +
             ",i=1,p=1,C=1,q=2,m=";
    } else {
      out += "\x1b_Gq=2,m=";
    }
    out += last ? "0;" : "1;";
    out.append(text, at, kChunk);
    out += "\x1b\\";
  }
}

// The mode's own pixels as a paletted PNG, the DAC its palette, stretched by the terminal
// over the layout's cells.
void EncodeIterm(const Picture& picture, const Layout& l, std::vector<std::uint8_t>& packed,
                 std::string& out) {
  if (!EncodeIndexedPng(picture, packed)) return;
  out += "\x1b]1337;File=inline=1;size=" + std::to_string(packed.size()) +
         ";width=" + std::to_string(l.cols) + ";height=" + std::to_string(l.rows) +
         ";preserveAspectRatio=0:";
  AppendBase64(out, packed.data(), packed.size());
  out += '\a';
}
// The nearest of the terminal's 16 colours to `rgb`, remembered in `nearest`.
std::uint8_t Nearest16(std::uint32_t rgb,
                       std::unordered_map<std::uint32_t, std::uint8_t>& nearest) {
  const auto found = nearest.find(rgb);
  if (found != nearest.end()) return found->second;
  Palette one{};
  one[0] = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
  const std::uint8_t i = NearestColours(one, true)[0];
  if (nearest.size() >= 65536) nearest.clear();  // blends of many pictures: start again
  nearest.emplace(rgb, i);
  return i;
}

}  // namespace

// The sixel, kitty or iTerm2 picture, at the cursor.
void Encoder::Impl::EncodePixels(const Picture& picture, const Layout& l, std::string& out) {
  if (form == Form::kSixels)
    EncodeSixels(picture, l, scaled, out);
  else if (form == Form::kKitty)
    EncodeKitty(picture, l, rgb, packed, out);
  else
    EncodeIterm(picture, l, packed, out);
}

// The DAC as the ARGB words chafa is given: as they are for symbols in 24-bit colour;
// for 256 and 16 colours each the nearest terminal colour, so that chafa finds it exactly.
void Encoder::Impl::FormColours(const Palette& dac, std::uint32_t (&lut)[256]) {
  if (form == Form::kSymbols) {
    display::DacToArgb(dac, lut);
    return;
  }
  if (!mapped || mapped_dac != dac) {
    const auto palette = TerminalPalette();
    const auto nearest = NearestColours(dac, form == Form::k16);
    for (std::size_t i = 0; i < 256; ++i) mapped_lut[i] = 0xff000000u | palette[nearest[i]];
    mapped_dac = dac;
    mapped = true;
  }
  std::copy_n(mapped_lut, 256, lut);
}

namespace {
constexpr int kCellPixels = 8;   // chafa's cells are 8x8 pixels
constexpr int kStripCells = 64;  // the cells handed to chafa, side by side, this many a row
constexpr gunichar kFullBlock = 0x2588;

// The index of one of the terminal's 256 colours (16 and up, as chafa's 240) by its RGB.
std::int32_t Index256(std::uint32_t rgb) {
  static const auto kIndex = [] {
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    const auto palette = TerminalPalette();
    for (std::size_t i = 16; i < 256; ++i) index.emplace(palette[i], std::uint8_t(i));
    return index;
  }();
  const auto found = kIndex.find(rgb);
  return found != kIndex.end() ? found->second : 16;
}
}  // namespace

// A new layout or picture size: each of the cells' pixels its nearest in the picture, and
// every cell to be drawn.
void Encoder::Impl::Restart(const Picture& picture, const Layout& l) {
  layout = l;
  width = display::Width(picture);
  height = display::Height(picture);
  const auto nearest = [](int size, int count) {
    std::vector<int> at(std::size_t(count) * kCellPixels);
    const std::int64_t span = std::int64_t(count) * kCellPixels * 2;
    for (std::size_t i = 0; i < at.size(); ++i)
      at[i] = int((2 * std::int64_t(i) + 1) * size / span);
    return at;
  };
  xs = nearest(width, l.cols);
  ys = nearest(height, l.rows);
  cells.assign(std::size_t(l.cols) * std::size_t(l.rows), SymbolCell{});
  send.assign(cells.size(), 0);
  known = false;
}

// The cells whose pixels in the picture changed since the last one drawn: all of them
// after a change of the DAC or when the terminal's cells are not known.
void Encoder::Impl::FindDirtyCells(const Picture& picture) {
  dirty.clear();
  const bool all = !known || picture.dac != last_dac || last_pixels.size() != picture.pixels.size();
  const std::uint8_t* now = picture.pixels.data();
  const std::uint8_t* was = last_pixels.data();
  for (int r = 0; r < layout.rows; ++r) {
    const int y0 = ys[std::size_t(r) * kCellPixels], y1 = ys[std::size_t(r + 1) * kCellPixels - 1];
    if (!all && std::memcmp(now + std::size_t(y0) * std::size_t(width),
                            was + std::size_t(y0) * std::size_t(width),
                            std::size_t(y1 - y0 + 1) * std::size_t(width)) == 0)
      continue;
    for (int c = 0; c < layout.cols; ++c) {
      bool changed = all;
      const int x0 = xs[std::size_t(c) * kCellPixels],
                x1 = xs[std::size_t(c + 1) * kCellPixels - 1];
      for (int y = y0; y <= y1 && !changed; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x0);
        changed = std::memcmp(now + at, was + at, std::size_t(x1 - x0 + 1)) != 0;
      }
      if (changed) dirty.push_back(r * layout.cols + c);
    }
  }
}

// A cell's 8x8 pixels, each the picture's pixel nearest it, into `block` of `stride` words.
void Encoder::Impl::Block(const Picture& picture, const std::uint32_t (&lut)[256], int cell,
                          std::uint32_t* block, std::size_t stride) const {
  const int r = cell / layout.cols, c = cell % layout.cols;
  const int* x = &xs[std::size_t(c) * kCellPixels];
  for (int y = 0; y < kCellPixels; ++y) {
    const std::uint8_t* row =
        picture.pixels.data() +
        std::size_t(ys[std::size_t(r) * kCellPixels + std::size_t(y)]) * std::size_t(width);
    std::uint32_t* to = block + std::size_t(y) * stride;
    for (int i = 0; i < kCellPixels; ++i) to[i] = lut[row[x[i]]];
  }
}

// A cell as it looks: one colour is a space on its background, whatever chafa chose for it.
SymbolCell Encoder::Impl::Cell(gunichar ch, std::int32_t fg, std::int32_t bg) const {
  if (ch == kFullBlock) bg = fg;
  if (ch == kFullBlock || fg == bg) ch = ' ';
  if (ch == ' ') fg = bg;
  return {ch, fg, bg};
}

// The form's colour of chafa's 24-bit one (24-bit, or the nearest of the 16).
std::int32_t Encoder::Impl::FormColour(std::uint32_t colour) {
  colour &= 0xffffffu;
  if (form == Form::k16) return Nearest16(colour, nearest16);
  if (form == Form::k256) return Index256(colour);
  return std::int32_t(colour);
}

// The cells of more than one colour, drawn by chafa side by side on a canvas of their own:
// a cell's symbol depends on its own pixels alone.
void Encoder::Impl::DrawMixedCells() {
  const int n = int(mixed.size());
  const int rows = (n + kStripCells - 1) / kStripCells;
  if (canvas == nullptr || canvas_rows != rows) {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    canvas = MakeCanvas(form, kStripCells, rows);
    canvas_rows = rows;
  }
  const std::size_t stride = std::size_t(kStripCells) * kCellPixels;
  strip.assign(stride * std::size_t(rows) * kCellPixels, 0xff000000u);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t* from = &blocks[std::size_t(i) * kCellPixels * kCellPixels];
    std::uint32_t* to = &strip[std::size_t(i / kStripCells) * kCellPixels * stride +
                               std::size_t(i % kStripCells) * kCellPixels];
    for (int y = 0; y < kCellPixels; ++y)
      std::copy_n(from + y * kCellPixels, kCellPixels, to + std::size_t(y) * stride);
  }
  // 0xAARRGGBB words lie in memory as B, G, R, A on this little-endian machine.
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED,
                               reinterpret_cast<const guint8*>(strip.data()), int(stride),
                               rows * kCellPixels, int(stride * 4));
  for (int i = 0; i < n; ++i) {
    const int x = i % kStripCells, y = i / kStripCells;
    const gunichar ch = chafa_canvas_get_char_at(canvas, x, y);
    gint fg = 0, bg = 0;
    if (form == Form::k256) {
      chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
    } else {
      chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
      fg = FormColour(std::uint32_t(fg));
      bg = FormColour(std::uint32_t(bg));
    }
    fresh[std::size_t(mixed[std::size_t(i)])] = Cell(ch, fg, bg);
  }
}

// The colours of `cell` that differ from those set (`fg`, `bg`), as one SGR sequence.
void Encoder::Impl::AppendColours(const SymbolCell& cell, std::int32_t& fg, std::int32_t& bg,
                                  std::string& out) const {
  char sgr[64];
  int n = 0;
  const auto add = [&](bool fore, std::int32_t v) {
    const int room = int(sizeof sgr) - n;
    const char* semi = n == 0 ? "" : ";";
    if (form == Form::kSymbols)
      n += std::snprintf(sgr + n, std::size_t(room), "%s%d;2;%d;%d;%d", semi, fore ? 38 : 48,
                         v >> 16 & 0xff, v >> 8 & 0xff, v & 0xff);
    else if (form == Form::k256)
      n += std::snprintf(sgr + n, std::size_t(room), "%s%d;5;%d", semi, fore ? 38 : 48, v);
    else
      n += std::snprintf(sgr + n, std::size_t(room), "%s%d", semi,
                         (fore ? 30 : 40) + (v < 8 ? v : 60 + v - 8));
  };
  if (cell.ch != ' ' && cell.fg != fg) {
    add(true, cell.fg);
    fg = cell.fg;
  }
  if (cell.bg != bg) {
    add(false, cell.bg);
    bg = cell.bg;
  }
  if (n == 0) return;
  out += "\x1b[";
  out.append(sgr, std::size_t(n));
  out += 'm';
}

// The cells marked to send, row by row, each run from a cursor move; unchanged cells
// between two changed ones are written again where that is shorter than a move.
void Encoder::Impl::WriteChangedCells(std::string& out) const {
  constexpr int kGap = 3;
  std::int32_t fg = -1, bg = -1;  // as set: not known (no colour is -1)
  bool any = false;
  for (int r = 0; r < layout.rows; ++r) {
    const std::uint8_t* row = &send[std::size_t(r) * std::size_t(layout.cols)];
    for (int c = 0; c < layout.cols;) {
      if (row[c] == 0) {
        ++c;
        continue;
      }
      int end = c + 1;
      for (;;) {
        int next = end;
        while (next < layout.cols && row[next] == 0 && next - end < kGap) ++next;
        if (next >= layout.cols || row[next] == 0) break;
        end = next + 1;
      }
      MoveTo(out, layout.row + r, layout.col + c);
      any = true;
      for (; c < end; ++c) {
        const SymbolCell& cell = cells[std::size_t(r) * std::size_t(layout.cols) + std::size_t(c)];
        AppendColours(cell, fg, bg, out);
        char utf8[8];
        out.append(utf8, std::size_t(g_unichar_to_utf8(cell.ch, utf8)));
      }
    }
  }
  if (any) out += "\x1b[0m";
}

// The cells that changed: those of one colour written as they are, the others as chafa
// draws them.
void Encoder::Impl::EncodeSymbols(const Picture& picture, const Layout& l, std::string& out) {
  if (!(l == layout) || cells.empty() || display::Width(picture) != width ||
      display::Height(picture) != height)
    Restart(picture, l);
  std::uint32_t lut[256];
  FormColours(picture.dac, lut);
  FindDirtyCells(picture);
  fresh.resize(cells.size());
  mixed.clear();
  blocks.resize(dirty.size() * kCellPixels * kCellPixels);
  for (const int cell : dirty) {
    std::uint32_t* block = &blocks[mixed.size() * kCellPixels * kCellPixels];
    Block(picture, lut, cell, block, kCellPixels);
    if (std::all_of(block, block + kCellPixels * kCellPixels,
                    [&](std::uint32_t p) { return p == block[0]; })) {
      const std::int32_t colour = FormColour(block[0]);
      fresh[std::size_t(cell)] = {' ', colour, colour};
    } else {
      mixed.push_back(cell);
    }
  }
  if (!mixed.empty()) DrawMixedCells();
  std::fill(send.begin(), send.end(), std::uint8_t(0));
  for (const int cell : dirty) {
    const std::size_t i = std::size_t(cell);
    if (!known || !(fresh[i] == cells[i])) {
      send[i] = 1;
      cells[i] = fresh[i];
    }
  }
  WriteChangedCells(out);
  last_pixels = picture.pixels;
  last_dac = picture.dac;
  known = true;
}

void Encoder::Forget() { impl_->known = false; }

void Encoder::Encode(const Picture& picture, const Layout& layout, std::string& out) {
  Impl& m = *impl_;
  if (!display::Complete(picture) || layout.cols <= 0 || layout.rows <= 0) return;
  if (IsPixels(m.form)) {
    MoveTo(out, layout.row, layout.col);
    m.EncodePixels(picture, layout, out);
    return;
  }
  m.EncodeSymbols(picture, layout, out);
}

}  // namespace termdisplay

namespace {

using display::kRefresh;
using termdisplay::Form;
using tty::Clock;

// The screen borrowed: the alternate screen, the cursor hidden. Given back: colours
// reset, the cursor shown, the user's screen back.
constexpr std::string_view kBorrow = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?25h\x1b[?1049l";

std::atomic<int> g_resized{0};
void OnResize(int) { g_resized.store(1); }

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The screen cleared to the black of the bars beside the picture, in the form's colours.
std::string_view ClearToBlack(Form form) {
  if (form == Form::k16) return "\x1b[0;40m\x1b[2J";
  if (form == Form::k256) return "\x1b[0;48;5;16m\x1b[2J";
  return "\x1b[0;48;2;0;0;0m\x1b[2J";
}

class TerminalDisplay final : public Backend {
 public:
  // Asks the terminal what it takes: the keyboard it owns reads the answer, and keeps
  // the keys typed meanwhile.
  TerminalDisplay() : form_(Choose(keyboard_)) {
    if (form_ == Form::kSixels) {
      limit_ = LargestSixels(keyboard_);
      cell_ = CellSize(keyboard_);
    }
    keyboard_.SetDisplayKeys(&TerminalDisplay::TakeKey, this);
    keyboard_.Engage();
    struct sigaction sa {};
    sa.sa_handler = OnResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    thread_ = tty::StartHelperThread([this] { Draw(); });
  }

  ~TerminalDisplay() override { Shutdown(); }

  static Form Choose(tty::Keyboard& keyboard);
  static termdisplay::Size LargestSixels(tty::Keyboard& keyboard);
  static termdisplay::Size CellSize(tty::Keyboard& keyboard);

  void ModeSet(std::uint8_t mode) override {
    pc::ThrowIfStopped();
    const bool graphics = mode != kModeText;
    if (graphics && !borrowed_) {
      pc::SetScreenRestore(kGiveBack);  // first, so that no way out misses it
      {
        std::lock_guard lock(mutex_);
        screen_borrowed_ = true;  // what the captures say is held from now on
      }
      const std::string borrow = std::string(kBorrow) + std::string(ClearToBlack(form_));
      std::fwrite(borrow.data(), 1, borrow.size(), stdout);
      std::fflush(stdout);
      borrowed_ = true;
    }
    Request(graphics);
    if (!graphics) GiveBack();
  }

  void FrameCopied(std::size_t bytes) override {
    pc::ThrowIfStopped();
    PaceCopy(bus_, bytes, controls_.EffectiveSpeed());
  }

  bool KeyWaiting() override { return keyboard_.Waiting(); }
  Key WaitKey() override { return keyboard_.Wait(); }

  void WriteLine(std::string_view line) override {
    pc::ThrowIfStopped();
    if (borrowed_)
      held_lines_.emplace_back(line);
    else
      tty::WriteLine(line);
  }

  std::uint32_t TimeOfDaySeed() override { return ClockSeed(); }

  void Shutdown() override {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        quit_ = true;
      }
      writer_.Cancel();
      changed_.notify_all();
      thread_.join();
    }
    GiveBack();
    keyboard_.Release();
  }

 private:
  // The user's screen back, with the lines written while it was borrowed, and what the
  // captures said meanwhile on standard error.
  void GiveBack() {
    if (borrowed_) pc::GiveBackScreen();
    borrowed_ = false;
    std::vector<std::string> lines;
    lines.swap(held_lines_);
    for (const std::string& line : lines) tty::WriteLine(line);
    std::lock_guard lock(mutex_);
    for (const std::string& note : notes_) std::fprintf(stderr, "%s\n", note.c_str());
    notes_.clear();
    screen_borrowed_ = false;
  }

  // What the captures say (on the drawing thread): at once on the user's screen, held
  // while it is borrowed, where it would be lost.
  void Say(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (screen_borrowed_)
      notes_.push_back(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }

  // A display key among the terminal's sequences (on the thread that reads the keys):
  // speed at once, captures by the drawing thread, which has the picture shown.
  static bool TakeKey(void* context, std::string_view seq) {
    auto* self = static_cast<TerminalDisplay*>(context);
    const auto key = termdisplay::ParseModifiedKey(seq);
    if (!key) return false;
    const hotkeys::Action action = hotkeys::Decide(key->trigger, key->mods);
    switch (action) {
      case hotkeys::Action::kNone: return false;
      case hotkeys::Action::kFastForward:
        // No terminal reports the release: the key turns host speed on and off.
        if (self->controls_.FastForward())
          self->controls_.EndFastForward();
        else
          self->controls_.Apply(action);
        return true;
      case hotkeys::Action::kScreenshot:
      case hotkeys::Action::kRecord: {
        std::lock_guard lock(self->mutex_);
        ++(action == hotkeys::Action::kScreenshot ? self->screenshots_ : self->record_toggles_);
        self->changed_.notify_all();
        return true;
      }
      default: self->controls_.Apply(action); return true;
    }
  }

  // Tells the drawing thread to draw (or to stop) and waits until it has seen it: when
  // this returns after a switch to text mode, no picture is being written.
  void Request(bool graphics) {
    std::unique_lock lock(mutex_);
    if (!graphics)
      writer_.Cancel();
    else
      writer_.Resume();
    graphics_ = graphics;
    const std::uint64_t request = ++requests_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_ >= request; });
  }

  termdisplay::Layout Measure(int picture_rows) const {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
      ws.ws_col = 80;
      ws.ws_row = 24;
    }
    const int cw = ws.ws_xpixel > 0 ? ws.ws_xpixel / ws.ws_col : cell_.w;
    const int ch = ws.ws_ypixel > 0 ? ws.ws_ypixel / ws.ws_row : cell_.h;
    if (form_ == Form::kSixels)
      return termdisplay::PlaceSixels(ws.ws_col, ws.ws_row, cw, ch, limit_, picture_rows,
                                      PlatformSettings().scaling == Scaling::kInteger);
    return termdisplay::Place(ws.ws_col, ws.ws_row, cw, ch, termdisplay::IsPixels(form_));
  }

  // The drawing thread's own state, and the steps of its loop.
  struct Drawing;
  struct Work {
    bool quit = false, graphics = false, new_mode = false;
  };
  void Draw();
  Work AwaitWork(Drawing& d);
  void IdleInTextMode(Drawing& d, Clock::time_point now);
  void TakeCaptures(Drawing& d, Clock::time_point now);
  void ShowPicture(Drawing& d, Clock::time_point now);
  void Relayout(Drawing& d);
  void WritePicture(Drawing& d);

  tty::Keyboard keyboard_;     // before form_, which it is asked for
  termdisplay::Size limit_{};  // the largest sixel picture the terminal shows
  termdisplay::Size cell_{};   // a cell's pixels as asked for, when the size leaves them out
  const Form form_;
  pc::PeriodBus bus_;
  tty::ScreenWriter writer_;
  hotkeys::Controls controls_{PlatformSettings().speed_percent};
  bool borrowed_ = false;  // main thread: the alternate screen is ours
  std::vector<std::string> held_lines_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool graphics_ = false;
  bool quit_ = false;
  std::uint64_t requests_ = 0, done_ = 0;
  unsigned screenshots_ = 0, record_toggles_ = 0;  // asked for by the display's keys
  bool screen_borrowed_ = false;    // from before the screen is borrowed to after it is back
  std::vector<std::string> notes_;  // what the captures said meanwhile, for standard error
  std::thread thread_;
};

struct TerminalDisplay::Drawing {
  explicit Drawing(TerminalDisplay& display)
      : encoder(display.form_),
        captures(PlatformSettings().capture_folder, pc::ProgramName(),
                 [&display](const std::string& line) { display.Say(line); }) {}

  termdisplay::Encoder encoder;
  capture::Captures captures;  // belong to this thread, which has the picture shown
  Picture picture;             // the picture shown
  std::uint64_t shown_version = ~std::uint64_t(0);
  termdisplay::Layout layout;
  int laid_out_rows = 0;  // the picture's rows the layout was made for
  std::string out;
  bool whole = true;  // the screen is to be cleared and the picture drawn anew
  unsigned continued = pc::TimesContinued();
  Clock::time_point next = Clock::now();
  unsigned screenshots_seen = 0, toggles_seen = 0;
  unsigned screenshots = 0, toggles = 0;  // asked for, not yet taken
};

void TerminalDisplay::Draw() {
  pthread_setname_np(pthread_self(), "pc-terminal");
  Drawing d(*this);
  for (;;) {
    const Work work = AwaitWork(d);
    if (work.quit) break;
    const auto now = Clock::now();
    if (work.new_mode) {
      d.captures.FinishRecording(now);  // a recording holds one mode's pictures
      d.picture = Picture{};            // the mode before's is not shown any more
    }
    d.captures.Poll(now);
    if (!work.graphics) {
      IdleInTextMode(d, now);
      continue;
    }
    if (now < d.next) continue;  // captures asked for wait for the next picture
    ShowPicture(d, now);
    // The next picture a refresh later, or as soon as the terminal has taken this one.
    d.next = std::max(now + kRefresh, Clock::now());
  }
  d.captures.Shutdown();  // a recording going is finished, not dropped
}

// Until the next picture is due or the main thread asks for something: a mode to be
// shown (answered at once), captures, the end.
TerminalDisplay::Work TerminalDisplay::AwaitWork(Drawing& d) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, d.next, [&] {
    return quit_ || done_ != requests_ || screenshots_ != d.screenshots_seen ||
           record_toggles_ != d.toggles_seen;
  });
  Work work;
  if (quit_) {
    work.quit = true;
    return work;
  }
  d.screenshots += screenshots_ - d.screenshots_seen;
  d.toggles += record_toggles_ - d.toggles_seen;
  d.screenshots_seen = screenshots_;
  d.toggles_seen = record_toggles_;
  if (done_ != requests_) {
    done_ = requests_;
    work.new_mode = true;
    d.whole = true;
    d.shown_version = ~std::uint64_t(0);
    d.continued = pc::TimesContinued();
    d.next = Clock::now();  // draw at once, not at the end of the wait of text mode
    changed_.notify_all();
  }
  work.graphics = graphics_;
  return work;
}

// In text mode: the captures asked for taken, then nothing to do until the next request,
// or until the screenshots asked for are written.
void TerminalDisplay::IdleInTextMode(Drawing& d, Clock::time_point now) {
  TakeCaptures(d, now);
  d.next = now + (d.captures.Saving() ? std::chrono::nanoseconds(kRefresh)
                                      : std::chrono::nanoseconds(std::chrono::hours(1)));
}

// The captures asked for, of the picture about to be shown.
void TerminalDisplay::TakeCaptures(Drawing& d, Clock::time_point now) {
  for (; d.screenshots != 0; --d.screenshots) d.captures.Screenshot(d.picture);
  for (; d.toggles != 0; --d.toggles) d.captures.ToggleRecording(d.picture, now);
}

// One turn in graphics mode: the screen borrowed again after Ctrl-Z, the picture taken
// and captured, and written when it changed or the screen is to be drawn anew.
void TerminalDisplay::ShowPicture(Drawing& d, Clock::time_point now) {
  d.out.clear();
  if (const unsigned c = pc::TimesContinued(); c != d.continued) {
    d.continued = c;  // continued after Ctrl-Z: the screen is to be borrowed again
    d.out += kBorrow;
    d.whole = true;
  }
  const bool changed = TakePicture(Machine(), d.shown_version, d.picture);
  if (changed) d.captures.Frame(d.picture, now);
  TakeCaptures(d, now);
  Relayout(d);
  if ((changed || d.whole) && display::Complete(d.picture)) WritePicture(d);
}

// The picture's place measured again when the terminal or the picture's height changed;
// a new place has the screen drawn anew.
void TerminalDisplay::Relayout(Drawing& d) {
  if (g_resized.exchange(0) == 0 && d.layout.cols != 0 &&
      display::Height(d.picture) == d.laid_out_rows)
    return;
  d.laid_out_rows = display::Height(d.picture);
  const termdisplay::Layout fresh = Measure(d.laid_out_rows);
  if (!(fresh == d.layout)) d.whole = true;
  d.layout = fresh;
}

void TerminalDisplay::WritePicture(Drawing& d) {
  if (d.whole) {
    d.out += ClearToBlack(form_);
    d.encoder.Forget();
  }
  d.encoder.Encode(d.picture, d.layout, d.out);
  if (writer_.Write(d.out, d.continued)) {
    d.whole = false;
  } else {
    d.shown_version = ~std::uint64_t(0);  // cut short: draw it whole next time
    d.whole = true;
  }
}

namespace {
// Inside tmux: whether the terminal outside has 24-bit colour, which tmux passes on.
bool TmuxOuterRgb() {
  if (Env("TMUX").empty()) return false;
  FILE* p = popen("tmux display-message -p '#{client_termfeatures}' 2>/dev/null", "r");
  if (p == nullptr) return false;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  return read && termdisplay::FeaturesListRgb(line);
}
}  // namespace

// The largest sixel picture the terminal shows; one that does not say is taken to show
// what xterm shows by default.
termdisplay::Size TerminalDisplay::LargestSixels(tty::Keyboard& keyboard) {
  using namespace std::chrono_literals;
  if (const auto reply = keyboard.Ask("\x1b[?2;1;0S", "\x1b[?2;", 'S', 300ms))
    if (const auto size = termdisplay::ParseGraphicsSize(*reply)) return *size;
  return termdisplay::kDefaultGraphicsSize;
}

// A cell's pixels, asked for only when the terminal's size report leaves them out (the
// sixel picture would be guessed at, and one too large scrolls the screen).
termdisplay::Size TerminalDisplay::CellSize(tty::Keyboard& keyboard) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) return {};
  using namespace std::chrono_literals;
  if (const auto reply = keyboard.Ask("\x1b[16t", "\x1b[6;", 't', 300ms))
    if (const auto size = termdisplay::ParseCellSize(*reply)) return *size;
  return {};
}

Form TerminalDisplay::Choose(tty::Keyboard& keyboard) {
  if (const auto form = termdisplay::ParseForm(PlatformSettings().terminal_form)) return *form;
  using namespace std::chrono_literals;
  termdisplay::Identity id{Env("TERM"), Env("COLORTERM"), Env("TERM_PROGRAM")};
  Form form = termdisplay::Detect(id);
  if (form == Form::kKitty || form == Form::kIterm) return form;
  // Every terminal of the VT line answers this one; a reply that comes too late is
  // dropped by the key decoder.
  if (const auto reply = keyboard.Ask("\x1b[c", "\x1b[?", 'c', 500ms))
    id.sixels = termdisplay::AttributesListSixels(*reply);
  if (!id.sixels && (form == Form::k256 || form == Form::k16)) id.outer_rgb = TmuxOuterRgb();
  return termdisplay::Detect(id);
}

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() {
  const std::string_view term = Env("TERM");
  if (isatty(STDOUT_FILENO) != 1 || term.empty() || term == "dumb") return nullptr;
  return std::make_unique<TerminalDisplay>();
}

}  // namespace pc
