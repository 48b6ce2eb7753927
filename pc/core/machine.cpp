// machine.cpp - the machine state shared by all backends, the two-read key split, the
// generator, and the choice of backend at first use. pc::Run is in run.cpp.
#include "pc/pc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <random>
#include <string>

#include "pc/core/backend.h"
#include "pc/core/displays.h"
#include "pc/core/machine.h"
#include "pc/core/replay.h"
#include "pc/core/settings.h"

namespace pc {
namespace {

[[noreturn]] void EndOnUncaughtStop();

struct State {
  // A program that calls the platform outside pc::Run still ends as pc::Run would end it.
  State() : previous_terminate(std::set_terminate(EndOnUncaughtStop)) {}
  std::terminate_handler previous_terminate;
  Vga vga;
  std::unique_ptr<Backend> backend;
  std::optional<std::uint8_t> pending_scan;  // second read of a key without a character code
  std::mt19937 rng{0};
};

State& S() {
  static State state;
  return state;
}

Backend& Current() {
  State& s = S();
  if (!s.backend) s.backend = MakeFallbackBackend();
  replay::StartFromSettings();
  return *s.backend;
}

[[noreturn]] void EndOnUncaughtStop() {
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const Stop& stop) {
      // Thrown again inside pc::Run, which ends the run as it ends every run.
      static Stop uncaught;
      uncaught = stop;
      std::exit(Run([]() -> int { throw uncaught; }));
    } catch (...) {}
  }
  const std::terminate_handler previous = S().previous_terminate;
  if (previous != nullptr) previous();
  std::abort();
}

// A call the program must not make: checked in every build, it ends the run through
// pc::Run like any other stop, with a line that names the call.
[[noreturn]] void Misuse(const std::string& what) { throw Stop{kStatusMisuse, "pc: " + what}; }

std::string Count(std::size_t n) { return std::to_string(n); }

}  // namespace

Vga& Machine() { return S().vga; }

Backend* CurrentBackend() { return S().backend.get(); }

void ShutdownBackend() {
  if (Backend* b = S().backend.get()) b->Shutdown();
  replay::RunEnded();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  State& s = S();
  if (s.backend) s.backend->Shutdown();
  {
    std::lock_guard lock(s.vga.mutex);
    s.vga.mode = kModeText;
    s.vga.dac = DefaultPalette(kModeText);
    s.vga.memory.clear();
    ++s.vga.version;
  }
  s.pending_scan.reset();
  s.rng.seed(0);
  s.backend = std::move(backend);
}

int ModeWidth(std::uint8_t mode) { return mode == kMode13h ? 320 : mode == kMode12h ? 640 : 0; }
int ModeHeight(std::uint8_t mode) { return mode == kMode13h ? 200 : mode == kMode12h ? 480 : 0; }

Palette DefaultPalette(std::uint8_t mode) {
  // The 16 text colours: bit 2 red, bit 1 green, bit 0 blue, bit 3 bright; colour 6 is
  // brown rather than dark yellow, as on the old monitors.
  Palette p{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int lo = (i & 8) ? 85 : 0;
    const int hi = (i & 8) ? 255 : 170;
    p[i] = {std::uint8_t((i & 4) ? hi : lo), std::uint8_t((i & 2) ? hi : lo),
            std::uint8_t((i & 1) ? hi : lo)};
  }
  p[6] = {170, 85, 0};
  if (mode == kMode13h) {
    for (std::size_t i = 16; i < 256; ++i) {
      const auto v = std::uint8_t((i - 16) * 255 / 239);
      p[i] = {v, v, v};
    }
  }
  return p;
}

void SetVideoMode(std::uint8_t mode) {
  if (mode != kModeText && mode != kMode13h && mode != kMode12h) {
    static const char* hex = "0123456789ABCDEF";
    Misuse(std::string("SetVideoMode: no video mode ") + hex[mode >> 4] + hex[mode & 15] + "h");
  }
  Backend& b = Current();
  Vga& vga = S().vga;
  replay::ModeLeaving(vga);
  {
    std::lock_guard lock(vga.mutex);
    vga.mode = mode;
    vga.dac = DefaultPalette(mode);
    vga.memory.assign(std::size_t(ModeWidth(mode)) * std::size_t(ModeHeight(mode)), 0);
    ++vga.version;
  }
  replay::ModeSet(b, vga);
}

std::uint8_t VideoMode() {
  Vga& vga = S().vga;
  std::lock_guard lock(vga.mutex);
  return vga.mode;
}

void SetDacRegister(std::uint8_t reg, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  Vga& vga = S().vga;
  std::lock_guard lock(vga.mutex);
  vga.dac[reg] = {red, green, blue};
  ++vga.version;
}

void CopyToVideoMemory(const std::uint8_t* src, std::size_t bytes) {
  Backend& b = Current();
  Vga& vga = S().vga;
  {
    std::lock_guard lock(vga.mutex);
    if (bytes > vga.memory.size())
      Misuse("CopyToVideoMemory: " + Count(bytes) + " bytes into " + Count(vga.memory.size()) +
             " bytes of video memory" + (vga.mode == kModeText ? " (text mode has none)" : ""));
    if (bytes > 0 && src == nullptr) Misuse("CopyToVideoMemory: no source");
    if (bytes > 0) std::memcpy(vga.memory.data(), src, bytes);
    ++vga.version;
  }
  replay::FrameCopied(b, vga, bytes);
}

void WriteVideoMemory(std::size_t offset, const std::uint8_t* src, std::size_t bytes) {
  Vga& vga = S().vga;
  std::lock_guard lock(vga.mutex);
  if (offset > vga.memory.size() || bytes > vga.memory.size() - offset)
    Misuse("WriteVideoMemory: " + Count(bytes) + " bytes at offset " + Count(offset) + " of " +
           Count(vga.memory.size()) + " bytes of video memory");
  if (bytes > 0 && src == nullptr) Misuse("WriteVideoMemory: no source");
  if (bytes > 0) std::memcpy(vga.memory.data() + offset, src, bytes);
  ++vga.version;
}

std::uint8_t ReadVideoMemory(std::size_t offset) {
  Vga& vga = S().vga;
  std::lock_guard lock(vga.mutex);
  if (offset >= vga.memory.size())
    Misuse("ReadVideoMemory: offset " + Count(offset) + " of " + Count(vga.memory.size()) +
           " bytes of video memory");
  return vga.memory[offset];
}

bool KeyPressed() {
  if (S().pending_scan) return true;
  return replay::KeyWaiting(Current());
}

std::uint8_t ReadKey() {
  State& s = S();
  Backend& b = Current();
  std::uint8_t value;
  if (s.pending_scan) {
    value = *s.pending_scan;
    s.pending_scan.reset();
  } else {
    const Key k = replay::WaitKey(b);
    if (k.ascii == 0) s.pending_scan = k.scan;
    value = k.ascii;
  }
  b.KeyRead(value);
  return value;
}

void WriteLine(std::string_view line) { replay::WriteLine(Current(), line); }

void Randomize() { S().rng.seed(replay::TimeOfDaySeed(Current())); }

std::uint32_t ClockSeed() {
  if (const std::optional<std::uint32_t> fixed = PlatformSettings().seed) return *fixed;
  return std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count());
}

int Random(int n) {
  if (n <= 0) return 0;
  // Multiply-shift keeps the draw to one generator step and is exact to define.
  return int((std::uint64_t(S().rng()) * std::uint64_t(n)) >> 32);
}

}  // namespace pc
