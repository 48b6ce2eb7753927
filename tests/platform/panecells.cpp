// panecells - what a terminal pane shows, cell by cell, for the process tests: reads the
// pane's text with its colour sequences (tmux capture-pane -p -e) on standard input and
// writes one line per row, one letter per cell, naming the colour the cell shows: the
// background of a blank cell, the foreground of a full block, '?' for a cell of two
// colours (another symbol).
//   K black  R red  G green  B blue  Y yellow  W white  c another colour
//   . the terminal's default colour
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};
using Colour = std::optional<Rgb>;  // nothing: the terminal's default

Rgb FromIndex(int n) {
  static const Rgb kBase[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  if (n < 16) return kBase[n];
  if (n >= 232) return {8 + 10 * (n - 232), 8 + 10 * (n - 232), 8 + 10 * (n - 232)};
  n -= 16;
  auto level = [](int v) { return v == 0 ? 0 : 55 + 40 * v; };
  return {level(n / 36), level(n / 6 % 6), level(n % 6)};
}

char Name(const Colour& c) {
  if (!c) return '.';
  auto hi = [](int v) { return v >= 190; };
  auto lo = [](int v) { return v <= 60; };
  const Rgb& x = *c;
  if (lo(x.r) && lo(x.g) && lo(x.b)) return 'K';
  if (hi(x.r) && lo(x.g) && lo(x.b)) return 'R';
  if (lo(x.r) && hi(x.g) && lo(x.b)) return 'G';
  if (lo(x.r) && lo(x.g) && hi(x.b)) return 'B';
  if (hi(x.r) && hi(x.g) && lo(x.b)) return 'Y';
  if (hi(x.r) && hi(x.g) && hi(x.b)) return 'W';
  return 'c';
}

// Applies the parameters of one SGR sequence.
void Sgr(const std::vector<int>& p, Colour& fg, Colour& bg, bool& reverse) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0)
      fg = bg = std::nullopt, reverse = false;
    else if (v == 7)
      reverse = true;
    else if (v == 27)
      reverse = false;
    else if (v >= 30 && v <= 37)
      fg = FromIndex(v - 30);
    else if (v >= 40 && v <= 47)
      bg = FromIndex(v - 40);
    else if (v >= 90 && v <= 97)
      fg = FromIndex(v - 90 + 8);
    else if (v >= 100 && v <= 107)
      bg = FromIndex(v - 100 + 8);
    else if (v == 39)
      fg = std::nullopt;
    else if (v == 49)
      bg = std::nullopt;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? fg : bg) = FromIndex(p[i + 2] & 255);
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      (v == 38 ? fg : bg) = Rgb{p[i + 2], p[i + 3], p[i + 4]};
      i += 4;
    }
  }
}

}  // namespace

int main() {
  std::string line;
  Colour fg, bg;
  bool reverse = false;
  while (std::getline(std::cin, line)) {
    std::string cells;
    for (std::size_t i = 0; i < line.size();) {
      const auto c = static_cast<unsigned char>(line[i]);
      if (c == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t j = i + 2;
        std::vector<int> params(1, 0);
        while (j < line.size() &&
               ((line[j] >= '0' && line[j] <= '9') || line[j] == ';' || line[j] == ':')) {
          if (line[j] == ';' || line[j] == ':')
            params.push_back(0);
          else
            params.back() = params.back() * 10 + (line[j] - '0');
          ++j;
        }
        if (j < line.size() && line[j] == 'm') Sgr(params, fg, bg, reverse);
        i = j + 1;
        continue;
      }
      // One cell per character; a UTF-8 sequence is one character.
      std::size_t len = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      const std::string ch = line.substr(i, len);
      i += len;
      const Colour& shown_fg = reverse ? bg : fg;
      const Colour& shown_bg = reverse ? fg : bg;
      if (ch == " ")
        cells += Name(shown_bg);
      else if (ch == "\u2588")
        cells += Name(shown_fg);  // full block
      else
        cells += Name(shown_fg) == Name(shown_bg) ? Name(shown_fg) : '?';
    }
    std::cout << cells << '\n';
  }
  return 0;
}
