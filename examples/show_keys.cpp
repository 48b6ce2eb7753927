// show_keys - a program with a window: it shows a panel whose colour follows the keys
// typed and prints each key read; Esc or q ends it. Where no window can be opened it runs
// just the same with no display, reading the keys from the terminal or a pipe.
//
//   show_keys
//
// What an outside program needs for that: pc::UseInteractiveBackend() first (the window,
// or no display), then its body inside pc::Run, which closes the window, restores the
// terminal and turns the platform's endings (window closed, Ctrl-C, input used up) into
// a message and an exit status.
#include <cstdint>
#include <string>

#include "graphlib/graphlib.h"
#include "graphlib/pc/pc.h"

namespace {

int ShowKeys() {
  graph::StartGraphics();  // without a font.dat in the current directory: a message and a key
  int keys = 0;
  std::uint8_t level = 0;
  for (;;) {
    graph::ClearBuffer();
    graph::SetFill(true);
    graph::SetColor(level, std::uint8_t(5 - level), 2);
    graph::Rectangle(40, 40, 280, 160);
    graph::SetFill(false);
    graph::SetColor(5, 5, 5);
    graph::Rectangle(40, 40, 280, 160);
    graph::OutTextXY(112, 96, "Esc or q ends");
    graph::ShowBuffer();

    const std::uint8_t key =
        pc::ReadKey();  // a key without a character code reads as 0, then its scan code
    ++keys;
    pc::WriteLine("key " + std::to_string(key));
    if (key == 27 || key == 'q') break;
    level = std::uint8_t((level + 1) % 6);
  }
  graph::StopGraphics();
  pc::WriteLine("show_keys: " + std::to_string(keys) + " keys read");
  return 0;
}

}  // namespace

int main() {
  pc::UseInteractiveBackend();
  return pc::Run(ShowKeys);
}
