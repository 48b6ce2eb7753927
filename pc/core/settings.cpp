// settings.cpp - the platform settings; see settings.h.
#include "pc/core/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "pc/pc.h"

namespace pc {
namespace {

void Ignoring(const char* name, const char* v, const char* expected) {
  std::fprintf(stderr, "%s: ignoring %s=%s (%s)\n", ProgramName(), name, Escaped(v).c_str(),
               expected);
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

// Digits only, as the two numeric settings take them: no sign, no blanks, no other base.
// Answers where the digits end, or null when there are none or the value passes `max`.
const char* Digits(const char* v, unsigned long long max, unsigned long long& n) {
  n = 0;
  const char* p = v;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + unsigned(*p - '0');
    if (n > max) return nullptr;
  }
  return p == v ? nullptr : p;
}

// period (100%), host, or a percentage of period speed such as 50 or 200%.
int ParseSpeed(const char* v) {
  if (v == nullptr || *v == '\0' || std::strcmp(v, "period") == 0) return 100;
  if (std::strcmp(v, "host") == 0) return speed::kHostSpeed;
  unsigned long long n = 0;
  const char* end = Digits(v, 10000, n);
  if (end != nullptr && (*end == '\0' || std::strcmp(end, "%") == 0) && n >= 1) return int(n);
  Ignoring("PCSIM_SPEED", v, "period, host or a percentage 1 to 10000");
  return 100;
}

std::optional<std::uint32_t> ParseSeed(const char* v) {
  if (v == nullptr || *v == '\0') return std::nullopt;
  unsigned long long n = 0;
  const char* end = Digits(v, 0xFFFFFFFFull, n);
  if (end != nullptr && *end == '\0') return std::uint32_t(n);
  Ignoring("PCSIM_SEED", v, "a number 0 to 4294967295");
  return std::nullopt;
}

std::string ParseTerminalForm(const char* v) {
  if (v == nullptr || *v == '\0') return {};
  if (std::find(std::begin(kTerminalForms), std::end(kTerminalForms), v) !=
      std::end(kTerminalForms))
    return v;
  Ignoring("PCSIM_TERMINAL", v, "sixels, kitty, iterm, symbols, 256 or 16");
  return {};
}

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

std::string Escaped(std::string_view value) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

Settings ParseSettings(const char* (*get)(const char*)) {
  Settings s;
  s.display =
      ParseWord("PCSIM_DISPLAY", get("PCSIM_DISPLAY"), kDisplays, "auto, window, terminal or none");
  s.speed_percent = ParseSpeed(get("PCSIM_SPEED"));
  s.period_speed = s.speed_percent != speed::kHostSpeed;
  s.fullscreen = ParseWord("PCSIM_FULLSCREEN", get("PCSIM_FULLSCREEN"), kFullscreen, "yes or no");
  s.scaling = ParseWord("PCSIM_SCALE", get("PCSIM_SCALE"), kScalings, "fit or integer");
  if (const char* folder = get("PCSIM_CAPTURE"); folder != nullptr && *folder != '\0')
    s.capture_folder = folder;
  s.seed = ParseSeed(get("PCSIM_SEED"));
  s.terminal_form = ParseTerminalForm(get("PCSIM_TERMINAL"));
  if (const char* path = get("PCSIM_RECORD")) s.record = path;
  if (const char* path = get("PCSIM_REPLAY")) s.replay = path;
  return s;
}

const Settings& PlatformSettings() {
  static const Settings settings =
      ParseSettings([](const char* name) -> const char* { return std::getenv(name); });
  return settings;
}

}  // namespace pc
