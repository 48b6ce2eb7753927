// move_with_keys - steer a box with the arrow keys to catch the gems, against the clock:
// keys read in two parts, and movement measured in time rather than in frames.
//
//   move_with_keys           (arrows steer, Space stops, Esc ends; the game lasts 30 s)
#include <algorithm>
#include <string>

#include "graphlib/graphlib.h"
#include "graphlib/pc/pc.h"

namespace {

constexpr double kSpeed = 90;  // pixels a second, whatever the frame rate

int Game() {
  pc::Randomize();
  graph::StartGraphics();
  double x = 160, y = 100, dx = 0, dy = 0;  // the box's centre, and its direction
  double gem_x = 60, gem_y = 60;
  int score = 0;
  const std::int64_t start = pc::Milliseconds();
  std::int64_t last = start;

  for (;;) {
    // The keys typed since the last frame. A key without a character code (the arrows,
    // F1..F12, Home...) reads as 0 first, then its scan code.
    bool quit = false;
    while (!quit && pc::KeyPressed()) {
      const std::uint8_t k = pc::ReadKey();
      if (k == pc::key::kEsc) quit = true;
      if (k == pc::key::kSpace) dx = dy = 0;
      if (k != pc::key::kExtended) continue;
      switch (pc::ReadKey()) {
        case pc::key::kLeft: dx = -1, dy = 0; break;
        case pc::key::kRight: dx = 1, dy = 0; break;
        case pc::key::kUp: dx = 0, dy = -1; break;
        case pc::key::kDown: dx = 0, dy = 1; break;
        default: break;  // some other key: F1, Home, ...
      }
    }
    const std::int64_t now = pc::Milliseconds();
    const std::int64_t left = 30 - (now - start) / 1000;  // whole seconds to go
    if (quit || left <= 0) break;

    // Move by the time that has passed: the same speed at 70 frames a second or at 700.
    const double seconds = double(now - last) / 1000;
    last = now;
    x = std::min(305.0, std::max(15.0, x + dx * kSpeed * seconds));
    y = std::min(185.0, std::max(25.0, y + dy * kSpeed * seconds));
    if (x - 10 < gem_x && gem_x < x + 10 && y - 10 < gem_y && gem_y < y + 10) {
      ++score;  // caught: the gem goes somewhere else
      gem_x = 20 + pc::Random(280);
      gem_y = 30 + pc::Random(150);
    }

    graph::ClearBuffer();
    graph::SetFill(true);
    graph::SetColor(0, 5, 1);
    graph::Rectangle(x - 8, y - 8, x + 8, y + 8);
    graph::SetColor(5, 0, 5);
    graph::Circle(gem_x, gem_y, 4);
    graph::SetColor(5, 5, 5);
    graph::OutTextXY(8, 6, "gems " + std::to_string(score) + "   time " + std::to_string(left));
    graph::SetFill(false);
    graph::Rectangle(1, 18, 319, 199);
    graph::ShowBuffer();
  }
  graph::StopGraphics();
  pc::WriteLine("move_with_keys: gems caught: " + std::to_string(score));
  return 0;
}

}  // namespace

int main() {
  pc::UseInteractiveBackend();
  return pc::Run(Game);
}
