// text_scroller - a line of text gliding across the screen on a wave, under a title:
// the library's 8 x 8 text, drawn one character at a time.
//
//   text_scroller            (Esc ends)
#include <cmath>
#include <string_view>

#include "graphlib/graphlib.h"
#include "graphlib/pc/pc.h"

namespace {

constexpr std::string_view kMessage =
    "Hello from the VGA era!  320 x 200 pixels, 256 colours, 8 x 8 text...  ";

int Scroll() {
  graph::StartGraphics();  // reads the font from font.dat
  int offset = 0;          // how far the message has moved, in pixels

  for (;;) {
    graph::ClearBuffer();
    // Text is transparent: only the glyphs' ink is drawn, so a shadow is the same text
    // in a dark colour one pixel down and to the right, drawn first.
    graph::SetColor(1, 1, 1);
    graph::OutTextXY(73, 31, "THE TEXT SCROLLER");
    graph::SetColor(5, 5, 0);
    graph::OutTextXY(72, 30, "THE TEXT SCROLLER");

    // Each character is 8 pixels wide; the message repeats end to end.
    const int length = int(kMessage.size()) * 8;
    for (int i = 0; i < int(kMessage.size()) * 2; ++i) {
      const int x = i * 8 - offset % length;
      if (x < -8 || x > 320) continue;  // off the screen (clipping would skip it anyway)
      const int y = 100 + int(std::lround(20 * std::sin((x + offset * 0.5) / 30.0)));
      graph::SetColor(std::uint8_t(2 + (i / 3) % 4), 3, 5);
      graph::OutTextXY(std::int16_t(x), std::int16_t(y), kMessage.substr(i % kMessage.size(), 1));
    }
    graph::SetColor(2, 2, 2);
    graph::OutTextXY(124, 180, "Esc ends");
    graph::ShowBuffer();
    offset += 2;

    while (pc::KeyPressed())
      if (pc::ReadKey() == pc::key::kEsc) {
        graph::StopGraphics();
        return 0;
      }
  }
}

}  // namespace

int main() {
  pc::UseInteractiveBackend();
  return pc::Run(Scroll);
}
