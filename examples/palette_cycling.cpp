// palette_cycling - a picture drawn once, set in motion by changing only the colours:
// the 40 palette registers the colour cube leaves free (216..255) turned round each frame.
//
//   palette_cycling          (Esc ends)
#include <algorithm>
#include <array>
#include <cmath>

#include "graphlib/graphlib.h"
#include "graphlib/pc/pc.h"

namespace {

constexpr int kFirst = 216;  // the colour cube takes registers 0..215
constexpr int kCount = 40;   // 216..255

// SetColor(r, g, b) selects index r*36 + g*6 + b, modulo 256. With r = 6 that is
// 216 + 6*g + b: the free registers, which the cube's levels 0..5 never reach.
void UseRegister(int reg) {
  const int i = reg - kFirst;
  graph::SetColor(6, std::uint8_t(i / 6), std::uint8_t(i % 6));
}

int Cycle() {
  graph::StartGraphics();

  // A band of colour from blue through white to red and back: 40 entries, one a register.
  std::array<pc::Rgb, kCount> colours{};
  for (int i = 0; i < kCount; ++i) {
    const double t = 0.5 - 0.5 * std::cos(i * 2 * 3.14159265 / kCount);  // 0 -> 1 -> 0
    colours[i] = {std::uint8_t(255 * t), std::uint8_t(200 * t * t), std::uint8_t(255 * (1 - t))};
  }
  pc::SetDacRegisters(kFirst, colours);  // all 40 registers in one call

  // The picture, drawn once: rings from the outside in, each one register further on.
  graph::ClearBuffer();
  graph::SetFill(true);
  for (int r = 120; r > 0; r -= 4) {
    UseRegister(kFirst + (r / 4) % kCount);
    graph::Circle(160, 100, r);
  }

  for (int frame = 0;; ++frame) {
    // Every other frame, turn the band by one register: every ring takes the colour of
    // the ring outside it, so the rings seem to flow inwards.
    if (frame % 2 == 1) {
      std::rotate(colours.begin(), colours.begin() + 1, colours.end());
      pc::SetDacRegisters(kFirst, colours);
    }
    // The buffer never changes; showing it again keeps the pace (about 70 a second).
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
  return pc::Run(Cycle);
}
