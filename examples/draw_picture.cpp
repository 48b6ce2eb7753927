// draw_picture - draws one frame with the library and saves it as a PNG, without a
// window: the headless backend records what ShowBuffer copies to video memory.
//
//   draw_picture [out.png]
#include <cstdio>

#include "graphlib/graphlib.h"
#include "graphlib/pc/headless.h"
#include "graphlib/pc/png.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "picture.png";

  pc::headless::Install();
  pc::headless::QueueKeys(" ");  // without a font.dat the library waits for one key
  graph::StartGraphics();
  graph::ClearBuffer();

  // A dark blue panel with a white border.
  graph::SetFill(true);
  graph::SetColor(0, 0, 1);
  graph::Rectangle(10, 10, 310, 190);
  graph::SetFill(false);
  graph::SetColor(5, 5, 5);
  graph::Rectangle(10, 10, 310, 190);

  // A fan of lines running through the colour cube.
  for (int i = 0; i <= 30; ++i) {
    graph::SetColor(5, i / 6, 5 - i / 6);
    graph::Line(20, 180, 20 + i * 9.5, 20);
  }
  // Filled squares, one per red level.
  graph::SetFill(true);
  for (int r = 0; r <= 5; ++r) {
    graph::SetColor(std::uint8_t(r), 5 - r, 0);
    graph::Rectangle(200 + r * 16, 150, 212 + r * 16, 178);
  }
  graph::ShowBuffer();

  const bool saved =
      pc::headless::SavePng(pc::headless::Screen(), path, {.scale = 2, .four_by_three = true});
  graph::StopGraphics();
  if (!saved) {
    std::fprintf(stderr, "draw_picture: cannot write %s\n", path);
    return 1;
  }
  std::printf("wrote %s\n", path);
  return 0;
}
