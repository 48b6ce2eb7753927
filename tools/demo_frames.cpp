// demo_frames - the frames graphdemo shows in a whole run on the headless machine, with
// keys that arrive after chosen frames: what another display (the web page) must show
// for the same seed, keys and font.
//
//   demo_frames --seed N --keys SCHEDULE --frame N [--frame N ...] --out DIR
//
// SCHEDULE: comma-separated keys, each FRAMES:ASCII or FRAMES:0:SCAN, waiting once that
// many frames have been copied in all (0: at once). font.dat is read from the current
// directory, as the program reads it. Each chosen frame (counted from 1) is written as
// DIR/frame-N.dac (the 256 DAC registers, 768 bytes of red, green, blue) and
// DIR/frame-N.idx (the video memory, one palette index per pixel). Status 0 when the run
// reached every chosen frame; a key read past the schedule's end ends the run, as it
// ends a headless run.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "graphdemo/demo.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "cli/cli.h"

namespace {

constexpr cli::Program kProgram{
    "demo_frames", "demo_frames --seed N --keys SCHEDULE --frame N [--frame N ...] --out DIR",
    "The frames graphdemo shows in a whole run on the headless machine, with keys that\n"
    "arrive after chosen frames. SCHEDULE: comma-separated keys, each FRAMES:ASCII or\n"
    "FRAMES:0:SCAN, waiting once that many frames have been copied in all (0: at once).\n"
    "font.dat is read from the current directory. Each chosen frame (counted from 1) is\n"
    "written as DIR/frame-N.dac (the 256 DAC registers, 768 bytes of red, green, blue)\n"
    "and DIR/frame-N.idx (the video memory, one palette index per pixel).\n"};

struct Scheduled {
  unsigned long frames, ascii, scan;
};

bool ParseNumber(std::string_view text, unsigned long max, unsigned long& out) {
  const std::string s(text);
  char* end = nullptr;
  out = std::strtoul(s.c_str(), &end, 10);
  return !s.empty() && s[0] != '-' && *end == '\0' && out <= max;
}

bool ParseSchedule(std::string_view text, std::vector<Scheduled>& keys) {
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    std::vector<std::string_view> parts;
    for (std::size_t colon; (colon = item.find(':')) != std::string_view::npos;) {
      parts.push_back(item.substr(0, colon));
      item = item.substr(colon + 1);
    }
    parts.push_back(item);
    Scheduled k{0, 0, 0};
    if (parts.size() < 2 || parts.size() > 3 || !ParseNumber(parts[0], 100000000, k.frames) ||
        !ParseNumber(parts[1], 255, k.ascii) ||
        (parts.size() == 3 && (k.ascii != 0 || !ParseNumber(parts[2], 255, k.scan))))
      return false;
    keys.push_back(k);
  }
  return true;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(out);
}

int Usage(const std::string& why) { return cli::Usage(kProgram, why); }

}  // namespace

int main(int argc, char** argv) {
  unsigned long seed = 1;
  std::vector<Scheduled> keys;
  std::vector<unsigned long> wanted;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (const auto status = cli::Standard(kProgram, arg)) return *status;
    if (i + 1 >= argc) return Usage("an option without its value");
    const std::string_view value = argv[++i];
    unsigned long n = 0;
    if (arg == "--seed" && ParseNumber(value, 0xFFFFFFFFul, n))
      seed = n;
    else if (arg == "--keys" && ParseSchedule(value, keys))
      continue;
    else if (arg == "--frame" && ParseNumber(value, 100000000, n) && n > 0)
      wanted.push_back(n);
    else if (arg == "--out")
      out = value;
    else
      return Usage("bad option or value: " + std::string(arg));
  }
  if (wanted.empty() || out.empty()) return Usage("--frame and --out are needed");

  unsigned long last = 0;
  for (unsigned long n : wanted) last = n > last ? n : last;
  pc::headless::Options options;
  options.seed = std::uint32_t(seed);
  options.keep_frames = last;
  options.keep_last_frame = false;
  pc::headless::Install(options);
  for (const Scheduled& k : keys)
    pc::headless::QueueKeyAfterFrame(k.frames, std::uint8_t(k.ascii), std::uint8_t(k.scan));
  const int status = pc::Run(demo::RunDemo);
  std::fprintf(stderr, "demo_frames: graphdemo ended with status %d\n", status);

  const auto& frames = pc::headless::Recorded().frames;
  int missing = 0;
  for (unsigned long n : wanted) {
    if (n > frames.size()) {
      std::fprintf(stderr, "demo_frames: the run showed %zu frames, not %lu\n", frames.size(), n);
      ++missing;
      continue;
    }
    const pc::headless::Frame& f = frames[n - 1];
    const std::string base = out + "/frame-" + std::to_string(n);
    if (!WriteFile(base + ".dac", f.dac.data(), sizeof f.dac) ||
        !WriteFile(base + ".idx", f.pixels.data(), f.pixels.size())) {
      std::fprintf(stderr, "demo_frames: cannot write %s.*\n", base.c_str());
      return 1;
    }
  }
  return missing == 0 ? 0 : 1;
}
