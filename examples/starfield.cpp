// starfield - flying through stars: points in three dimensions, brought to the screen by
// dividing by their distance, brighter as they come closer.
//
//   starfield                (Esc ends)
#include <array>

#include "graphlib/graphlib.h"
#include "graphlib/pc/pc.h"

namespace {

struct Star {
  double x, y, z;  // x and y around the centre of view, z the distance ahead
};

// A star far ahead, at distance z. pc::Random(n) gives 0..n-1.
Star NewStar(double z) {
  return {double(pc::Random(2000) - 1000), double(pc::Random(1400) - 700), z};
}

int Fly() {
  pc::Randomize();  // seeded from the time of day: a different sky each run
  graph::StartGraphics();
  std::array<Star, 300> stars;
  for (Star& s : stars) s = NewStar(10 + pc::Random(990));  // the sky at the start

  for (;;) {
    graph::ClearBuffer();
    for (Star& s : stars) {
      s.z -= 8;  // everything comes closer
      // Where the star is on the screen: further away, closer to the centre.
      const double sx = 160 + s.x * 100 / s.z;
      const double sy = 100 + s.y * 100 / s.z;
      if (s.z < 10 || sx < 1 || sx > 319 || sy < 1 || sy > 199) {
        s = NewStar(1000);  // gone past, or off the side: a new one far ahead
        continue;
      }
      // Grey levels 1 (far) to 5 (near); close stars are two pixels wide.
      const auto level = std::uint8_t(s.z > 800   ? 1
                                      : s.z > 600 ? 2
                                      : s.z > 400 ? 3
                                      : s.z > 200 ? 4
                                                  : 5);
      graph::SetColor(level, level, level);
      graph::PutPixel(sx, sy);
      if (level == 5) graph::PutPixel(sx + 1, sy);
    }
    graph::ShowBuffer();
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
  return pc::Run(Fly);
}
