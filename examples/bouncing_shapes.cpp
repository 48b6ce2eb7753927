// bouncing_shapes - a ball and a box bouncing off the edges of the screen, and a
// triangle turning in the middle: the frame loop every animation is made of.
//
//   bouncing_shapes          (Esc ends)
#include <cmath>

#include "graphlib/graphlib.h"
#include "graphlib/pc/pc.h"

namespace {

// Something that moves: where it is, and how far it goes each frame.
struct Mover {
  double x, y, dx, dy;
  // One frame's step; at an edge the step turns round. `size` keeps the whole shape on
  // the screen: columns 1..319 and rows 1..199 (column 0 and row 0 are never drawn).
  void Step(double size) {
    x += dx;
    y += dy;
    if (x - size < 1 || x + size > 319) dx = -dx;
    if (y - size < 1 || y + size > 199) dy = -dy;
  }
};

int Bounce() {
  graph::StartGraphics();
  Mover ball{60, 50, 1.7, 1.2};
  Mover box{200, 120, -1.1, 1.5};
  double angle = 0;

  for (;;) {
    // 1. Draw the whole frame into the back buffer, starting from black.
    graph::ClearBuffer();
    graph::SetFill(true);
    graph::SetColor(5, 1, 0);           // levels 0..5 of red, green and blue
    graph::Circle(ball.x, ball.y, 12);  // a VGA pixel is taller than wide: circles look tall
    graph::SetColor(0, 3, 5);
    graph::Rectangle(box.x - 15, box.y - 15, box.x + 15, box.y + 15);
    graph::SetFill(false);
    graph::SetColor(5, 5, 0);
    const double third = 2.0943951;  // 120 degrees, in radians
    graph::Triangle(160 + 30 * std::cos(angle), 100 + 30 * std::sin(angle),
                    160 + 30 * std::cos(angle + third), 100 + 30 * std::sin(angle + third),
                    160 + 30 * std::cos(angle - third), 100 + 30 * std::sin(angle - third));
    graph::SetColor(5, 5, 5);
    graph::Rectangle(1, 1, 319, 199);  // the frame around the playing field

    // 2. Show it: the copy to video memory takes as long as on the old machine (about
    // 14 ms), which is what paces the loop at some 70 frames a second.
    graph::ShowBuffer();

    // 3. Move everything for the next frame.
    ball.Step(12);
    box.Step(15);
    angle += 0.03;

    // 4. Look at the keyboard without waiting: Esc ends, other keys are skipped.
    while (pc::KeyPressed())
      if (pc::ReadKey() == pc::key::kEsc) {
        graph::StopGraphics();
        return 0;
      }
  }
}

}  // namespace

int main() {
  pc::UseInteractiveBackend();  // a window, the terminal, or no display
  return pc::Run(Bounce);       // ends the run cleanly, however it ends
}
