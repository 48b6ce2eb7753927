// The window's work per refresh: the DAC into a lookup table and one frame through it.
// At 70 refreshes a second, 70 x (these times) is the share of one core it costs before
// the texture upload and scaling, which the renderer (usually the GPU) does; and the
// scaling into the window's surface, done here where only the processor could render.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pc/backends/window/window.h"
#include "pc/picture.h"

namespace {

void BM_DacAndFrame(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  pc::Palette dac{};
  for (int i = 0; i < 256; ++i) dac[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), 7};
  std::vector<std::uint8_t> memory(std::size_t(w) * std::size_t(h));
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = std::uint8_t(i * 7);
  std::vector<std::uint32_t> pixels(memory.size());
  for (auto _ : state) {
    std::uint32_t lut[256];
    pc::display::DacToArgb(dac, lut);
    pc::display::ConvertFrame(memory.data(), w, h, lut, pixels.data(), w);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(memory.size()));
}
BENCHMARK(BM_DacAndFrame)->Args({320, 200})->Args({640, 480});

// Where the window has no renderer but the processor's, the frame is scaled into the
// window's surface instead: here 320 x 200 into 960 x 720, the window's first size.
void BM_ScaleIntoSurface(benchmark::State& state) {
  const int w = 320, h = 200, sw = int(state.range(0)), sh = int(state.range(1));
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0xff000000u + std::uint32_t(i) * 0x010101u;
  std::vector<std::uint8_t> memory(std::size_t(w) * std::size_t(h));
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = std::uint8_t(i * 7);
  std::vector<std::uint32_t> pixels(std::size_t(sw) * std::size_t(sh));
  for (auto _ : state) {
    pc::display::ScaleFrame(memory.data(), w, h, lut, pc::display::Letterbox(sw, sh), pixels.data(),
                            sw);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleIntoSurface)->Args({960, 720})->Args({1920, 1080});

}  // namespace

BENCHMARK_MAIN();
