// fire - flames rising from the bottom of the screen: a field of heat, cooled as it
// rises, shown through a palette of its own in the 40 free registers.
//
//   fire                     (Esc ends)
#include <algorithm>
#include <array>

#include "graphlib/graphlib.h"
#include "graphlib/pc/pc.h"

namespace {

constexpr int kW = 160, kH = 100;  // the heat field; each cell is 2 x 2 pixels
constexpr int kFirst = 216;        // registers 216..255: 40 steps of heat

// Register 216 + i is selected with SetColor(6, i / 6, i % 6): r*36 + g*6 + b, mod 256.
void UseRegister(int reg) {
  const int i = reg - kFirst;
  graph::SetColor(6, std::uint8_t(i / 6), std::uint8_t(i % 6));
}

int Burn() {
  graph::StartGraphics();
  // Black, through red and orange, to yellow and white.
  std::array<pc::Rgb, 40> palette{};
  for (int i = 0; i < 40; ++i) {
    auto ramp = [&](int from, int to) {
      return std::uint8_t(i < from ? 0 : i >= to ? 255 : (i - from) * 255 / (to - from));
    };
    palette[i] = {ramp(0, 16), ramp(12, 30), ramp(28, 40)};
  }
  pc::SetDacRegisters(kFirst, palette);

  std::array<std::array<int, kW>, kH + 1> heat{};  // 0 cold .. 39 white hot
  graph::SetFill(true);
  for (;;) {
    // New heat along the bottom row, at random.
    for (int x = 0; x < kW; ++x) heat[kH][x] = pc::Random(3) == 0 ? 39 : pc::Random(20);
    // Each cell takes the average of the cells below it, a little cooler.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int left = heat[y + 1][(x + kW - 1) % kW], right = heat[y + 1][(x + 1) % kW];
        const int sum = left + heat[y + 1][x] + right + heat[std::min(y + 2, kH)][x];
        heat[y][x] = std::max(0, sum / 4 - (pc::Random(4) == 0 ? 1 : 0));
      }
    // Draw each cell as a 2 x 2 filled rectangle: corners (x, y) and (x + 1, y + 2), since
    // a filled rectangle covers its rows from the first up to but not including the last.
    graph::ClearBuffer();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (heat[y][x] > 0) {
          UseRegister(kFirst + heat[y][x]);
          graph::Rectangle(2 * x, 2 * y, 2 * x + 1, 2 * y + 2);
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
  return pc::Run(Burn);
}
