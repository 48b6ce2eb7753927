// terminal_display.h - the parts of the terminal display that can be checked without a
// terminal: which form of picture a terminal takes, where the picture goes on it, and the
// bytes that draw one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/picture.h"
#include "pc/shared/hotkeys.h"

namespace pc::termdisplay {

// The forms of picture a terminal may take, best first.
enum class Form {
  kSixels,   // DEC sixel graphics
  kKitty,    // the kitty graphics protocol
  kIterm,    // iTerm2's inline images
  kSymbols,  // 24-bit colour with block and sextant symbols
  k256,      // 256 colours with block symbols
  k16,       // 16 colours with block symbols
};

// The name PCSIM_TERMINAL takes for a form: sixels, kitty, iterm, symbols, 256, 16.
std::string_view FormName(Form form);
std::optional<Form> ParseForm(std::string_view name);
inline constexpr std::string_view kFormNames = "sixels, kitty, iterm, symbols, 256 or 16";
bool IsPixels(Form form);

// What a terminal says it is.
struct Identity {
  std::string_view term;          // TERM
  std::string_view colorterm;     // COLORTERM
  std::string_view term_program;  // TERM_PROGRAM
  bool sixels = false;            // its device attributes list sixel graphics
  bool outer_rgb = false;         // inside tmux: the terminal outside has 24-bit colour
};
Form Detect(const Identity& id);

// Whether the answer to Primary Device Attributes (ESC [ ? class ; attributes... c) lists
// sixel graphics (attribute 4).
bool AttributesListSixels(std::string_view reply);

// A size in pixels; 0 for a side that is not known.
struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};
// The largest picture a terminal shows in sixel graphics, from its answer to XTSMGRAPHICS
// (ESC [ ? 2 ; 0 ; width ; height S); nothing for an error or anything else.
std::optional<Size> ParseGraphicsSize(std::string_view reply);
// A cell's size in pixels from the answer to XTWINOPS 16 (ESC [ 6 ; height ; width t),
// for terminals whose size report leaves the pixels out; nothing for anything else.
std::optional<Size> ParseCellSize(std::string_view reply);
// The size assumed for a sixel terminal that does not say: xterm's default.
inline constexpr Size kDefaultGraphicsSize{1000, 1000};
// The largest sixel picture drawn whatever the terminal says (seven pixels of the glass
// per row of 320x200): more costs bytes and shows nothing more of the mode.
inline constexpr Size kMaxSixelPicture{1920, 1440};
// The most cells a picture of symbols takes: one cell per pixel of the mode.
inline constexpr int kMaxSymbolCols = 320, kMaxSymbolRows = 200;
// Whether tmux's list of its client's terminal features (#{client_termfeatures}, comma
// separated) has 24-bit colour.
bool FeaturesListRgb(std::string_view features);

// Where the picture goes: its top-left cell (0-based), its size in cells, and, for the
// pixel forms, the size of one cell in pixels that it is drawn with; for sixels the
// picture's own size in pixels (within the cells, which it may not fill to the last pixel).
struct Layout {
  int col = 0, row = 0, cols = 0, rows = 0;
  int cell_w = 0, cell_h = 0;
  int width = 0, height = 0;
  bool operator==(const Layout&) const = default;
};
// The largest 4:3 picture on a terminal of `cols` x `rows` cells whose cells are
// `cell_w` x `cell_h` pixels (0 when the terminal does not say; a typical 1:2 cell is
// taken then), centred. Pixel pictures keep the last row free: a terminal scrolls when a
// picture ends on it.
// Pictures of symbols take at most kMaxSymbolCols x kMaxSymbolRows cells.
Layout Place(int cols, int rows, int cell_w, int cell_h, bool pixels);
// A sixel picture of `picture_rows` rows within the cells but the last row, within `limit`
// (the terminal's largest picture; 0 when unknown) and kMaxSixelPicture, centred to the
// cell: the largest 4:3 picture, or the largest with every row the same whole number of
// the terminal's pixel rows when `integer` (PCSIM_SCALE) asks for it or when that one is
// at least 7/8 as tall. Cells beyond 256 pixels count as unknown.
Layout PlaceSixels(int cols, int rows, int cell_w, int cell_h, Size limit, int picture_rows,
                   bool integer);

// The terminal's own palettes, as xterm defines them: 0-15 the system colours, 16-231 the
// 6x6x6 cube, 232-255 the greys.
std::array<std::uint32_t, 256> TerminalPalette();  // 0xRRGGBB each
// For each DAC colour, the nearest terminal colour by CIE Lab distance: among 16-255
// for 256 colours (the system colours vary between terminals), among 0-15 for 16.
std::array<std::uint8_t, 256> NearestColours(const Palette& dac, bool sixteen);
// The CIE Lab distance (delta E 1976) between two 0xRRGGBB colours.
double LabDistance(std::uint32_t a, std::uint32_t b);

// A function key with modifiers as xterm-style terminals report it (ESC [ code ; 1+mods ~,
// mods 1 Shift, 2 Alt, 4 Ctrl): F5, F11 and F12, the keys of the display's own; nothing
// for any other sequence or for a key without modifiers.
struct ModifiedKey {
  hotkeys::Trigger trigger;
  hotkeys::Mods mods;
};
std::optional<ModifiedKey> ParseModifiedKey(std::string_view seq);

// Turns pictures into the bytes that draw them in one form, at one layout; keeps the
// converter between frames.
class Encoder {
 public:
  explicit Encoder(Form form);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  // `out` gets the bytes that draw `picture` (a complete one) at `layout`, cursor moves
  // included; the cursor is left where the picture ends. Sixels: the DAC colours in use
  // as the palette, one entry per pixel, scaled by nearest pixel to layout.width x
  // layout.height. kitty: the mode's own pixels as zlib-compressed RGB, scaled by the
  // terminal to the cells, no answer asked. iTerm2: a paletted PNG of the mode's pixels.
  // Symbols: chafa's, with each DAC colour first mapped to its nearest terminal colour
  // for 256 and 16 colours, each cell's pixels the picture's nearest; only the cells that
  // changed since the last picture, none when nothing did.
  void Encode(const Picture& picture, const Layout& layout, std::string& out);
  // The terminal no longer shows the last picture (its screen cleared, a write cut short):
  // the next is drawn whole.
  void Forget();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace pc::termdisplay
