// machine.cpp - the machine state shared by all backends, the two-read key split, the
// generator, and the choice of backend at first use. pc::Run is in run.cpp.
#include "pc/pc.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <random>
#include <string>

#include "pc/core/backend.h"
#include "pc/core/replay.h"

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
    } catch (...) {
    }
  }
  const std::terminate_handler previous = S().previous_terminate;
  if (previous != nullptr) previous();
  std::abort();
}

void Ignoring(const char* name, const char* v, const char* expected) {
  std::fprintf(stderr, "pc: ignoring %s=%s (%s)\n", name, v, expected);
}

// A setting that is one word of a list; the first word is the default, which unset and
// empty read as too.
template <typename T>
struct Word {
  const char* word;
  T value;
};

template <typename T, std::size_t N>
T ParseWord(const char* name, const char* v, const Word<T> (&words)[N], const char* expected) {
  if (v == nullptr || *v == '\0') return words[0].value;
  for (const Word<T>& w : words)
    if (std::strcmp(v, w.word) == 0) return w.value;
  Ignoring(name, v, expected);
  return words[0].value;
}

constexpr Word<DisplayChoice> kDisplays[] = {{"auto", DisplayChoice::kAuto},
                                             {"window", DisplayChoice::kWindow},
                                             {"terminal", DisplayChoice::kTerminal},
                                             {"none", DisplayChoice::kNone}};
constexpr Word<bool> kFullscreen[] = {{"no", false}, {"yes", true}};
constexpr Word<Scaling> kScalings[] = {{"fit", Scaling::kFit}, {"integer", Scaling::kInteger}};

// period (100%), host, or a percentage of period speed such as 50 or 200%.
int ParseSpeed(const char* v) {
  if (v == nullptr || *v == '\0' || std::strcmp(v, "period") == 0) return 100;
  if (std::strcmp(v, "host") == 0) return speed::kHostSpeed;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(v, &end, 10);
  if (end != v && errno == 0 && (*end == '\0' || (end[0] == '%' && end[1] == '\0')) && n >= 1 &&
      n <= 10000)
    return int(n);
  Ignoring("PCSIM_SPEED", v, "period, host or a percentage 1 to 10000");
  return 100;
}

std::optional<std::uint32_t> ParseSeed(const char* v) {
  if (v == nullptr || *v == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(v, &end, 10);
  if (*v >= '0' && *v <= '9' && *end == '\0' && errno == 0 && n <= 0xFFFFFFFFull)
    return std::uint32_t(n);
  Ignoring("PCSIM_SEED", v, "a number 0 to 4294967295");
  return std::nullopt;
}

// A call the program must not make: checked in every build, it ends the run through
// pc::Run like any other stop, with a line that names the call.
[[noreturn]] void Misuse(const std::string& what) { throw Stop{kStatusMisuse, "pc: " + what}; }

std::string Count(std::size_t n) { return std::to_string(n); }

}  // namespace

namespace speed {

int Slower(int percent) {
  if (percent == kHostSpeed) return kSteps[std::size(kSteps) - 1];
  int next = kSteps[0];
  for (int step : kSteps)
    if (step < percent) next = step;
  return std::min(next, percent);
}

int Faster(int percent) {
  if (percent == kHostSpeed) return kHostSpeed;
  for (int step : kSteps)
    if (step > percent) return step;
  return kHostSpeed;
}

std::string Name(int percent) {
  return percent == kHostSpeed ? "host speed" : std::to_string(percent) + "%";
}

}  // namespace speed

Settings ParseSettings(const char* (*get)(const char*)) {
  Settings s;
  s.display = ParseWord("PCSIM_DISPLAY", get("PCSIM_DISPLAY"), kDisplays,
                        "auto, window, terminal or none");
  s.speed_percent = ParseSpeed(get("PCSIM_SPEED"));
  s.period_speed = s.speed_percent != speed::kHostSpeed;
  s.fullscreen = ParseWord("PCSIM_FULLSCREEN", get("PCSIM_FULLSCREEN"), kFullscreen, "yes or no");
  s.scaling = ParseWord("PCSIM_SCALE", get("PCSIM_SCALE"), kScalings, "fit or integer");
  if (const char* folder = get("PCSIM_CAPTURE"); folder != nullptr && *folder != '\0')
    s.capture_folder = folder;
  s.seed = ParseSeed(get("PCSIM_SEED"));
  if (const char* path = get("PCSIM_RECORD")) s.record = path;
  if (const char* path = get("PCSIM_REPLAY")) s.replay = path;
  return s;
}

const Settings& PlatformSettings() {
  static const Settings settings = ParseSettings([](const char* name) -> const char* {
    return std::getenv(name);
  });
  return settings;
}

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

int ModeWidth(std::uint8_t mode) {
  return mode == kMode13h ? 320 : mode == kMode12h ? 640 : 0;
}
int ModeHeight(std::uint8_t mode) {
  return mode == kMode13h ? 200 : mode == kMode12h ? 480 : 0;
}

Palette DefaultPalette(std::uint8_t mode) {
  // The 16 text colours: bit 2 red, bit 1 green, bit 0 blue, bit 3 bright; colour 6 is
  // brown rather than dark yellow, as on the old monitors.
  Palette p{};
  for (int i = 0; i < 16; ++i) {
    const int lo = (i & 8) ? 85 : 0;
    const int hi = (i & 8) ? 255 : 170;
    p[i] = {std::uint8_t((i & 4) ? hi : lo), std::uint8_t((i & 2) ? hi : lo),
            std::uint8_t((i & 1) ? hi : lo)};
  }
  p[6] = {170, 85, 0};
  if (mode == kMode13h) {
    for (int i = 16; i < 256; ++i) {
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
