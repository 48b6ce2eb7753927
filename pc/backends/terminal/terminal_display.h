// terminal_display.h - the parts of the terminal display that can be checked without a
// terminal: which form of picture a terminal takes, where the picture goes on it, and the
// bytes that draw one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/picture.h"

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
};
Form Detect(const Identity& id);

// Whether the answer to Primary Device Attributes (ESC [ ? class ; attributes... c) lists
// sixel graphics (attribute 4).
bool AttributesListSixels(std::string_view reply);

// Where the picture goes: its top-left cell (0-based), its size in cells, and, for the
// pixel forms, the size of one cell in pixels that it is drawn with.
struct Layout {
  int col = 0, row = 0, cols = 0, rows = 0;
  int cell_w = 0, cell_h = 0;
  bool operator==(const Layout&) const = default;
};
// The largest 4:3 picture on a terminal of `cols` x `rows` cells whose cells are
// `cell_w` x `cell_h` pixels (0 when the terminal does not say; a typical 1:2 cell is
// taken then), centred. Pixel pictures keep the last row free: a terminal scrolls when a
// picture ends on it.
Layout Place(int cols, int rows, int cell_w, int cell_h, bool pixels);

// Turns pictures into the bytes that draw them in one form, at one layout; keeps the
// converter between frames.
class Encoder {
 public:
  explicit Encoder(Form form);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  // `out` gets the bytes that draw `picture` (a complete one) at `layout`, cursor moves
  // included; the cursor is left where the picture ends.
  void Encode(const Picture& picture, const Layout& layout, std::string& out);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace pc::termdisplay
