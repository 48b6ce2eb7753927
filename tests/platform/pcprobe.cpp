// pcprobe - a small program on the interactive platform for the process tests: it shows
// four colour bars (or stays in text mode) and writes every key read as a line.
//
//   pcprobe bars     mode 13h, bars red, green, blue, yellow from left to right
//   pcprobe animate  the same, but the DAC changes with every frame
//   pcprobe still    the same, copied once; then only blocking key reads
//   pcprobe text     text mode only
//   pcprobe bare     bars, with no backend chosen and no pc::Run
//   pcprobe stripes  mode 13h, rows red, green, blue, yellow from top to bottom, repeating
//   pcprobe hires    mode 12h, the 16 colours as bars from left to right
//   pcprobe screen   text mode, as a display that borrowed the terminal's screen: it
//                    registers kScreenRestore as the bytes that give it back
// Each read is written as "key <value>"; 'q' ends the run with status 0, '!' by
// std::quick_exit(0), '#' by throwing an int out of the program (neither is a scan code).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/tty/tty.h"

namespace {

const char* g_what = "bars";

int Body() {
  if (std::strcmp(g_what, "screen") == 0) {
    pc::SetScreenRestore("\x1b[0m\x1b[?25h\x1b[?1049l");
    g_what = "text";
  }
  const bool graphics = std::strcmp(g_what, "text") != 0;
  const bool animate = std::strcmp(g_what, "animate") == 0;
  const bool still = std::strcmp(g_what, "still") == 0;
  const bool stripes = std::strcmp(g_what, "stripes") == 0;
  std::vector<std::uint8_t> frame(320 * 200);
  if (std::strcmp(g_what, "hires") == 0) {
    pc::SetVideoMode(pc::kMode12h);
    frame.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) frame[std::size_t(y * 640 + x)] = std::uint8_t(x / 40);
  } else if (graphics) {
    pc::SetVideoMode(pc::kMode13h);
    pc::SetDacRegister(1, 255, 0, 0);
    pc::SetDacRegister(2, 0, 255, 0);
    pc::SetDacRegister(3, 0, 0, 255);
    pc::SetDacRegister(4, 255, 255, 0);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        frame[std::size_t(y * 320 + x)] = std::uint8_t(1 + (stripes ? y % 4 : x / 80));
  }
  pc::WriteLine("ready");
  if (still) pc::CopyToVideoMemory(frame.data(), frame.size());
  for (unsigned n = 0;; ++n) {
    if (graphics && !still) {
      if (animate) pc::SetDacRegister(1, std::uint8_t(n), 0, 0);
      pc::CopyToVideoMemory(frame.data(), frame.size());
      if (!pc::KeyPressed()) continue;
    }
    const std::uint8_t k = pc::ReadKey();
    pc::WriteLine("key " + std::to_string(k));
    if (k == 'q') break;
    if (k == '!') std::quick_exit(0);
    if (k == '#') throw 42;
  }
  if (graphics) pc::SetVideoMode(pc::kModeText);
  pc::WriteLine("done");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_what = argv[1];
  // "bare": the bars, as a program that chooses no backend and calls the platform outside
  // pc::Run would.
  if (std::strcmp(g_what, "bare") == 0) {
    g_what = "bars";
    return Body();
  }
  pc::UseInteractiveBackend();
  return pc::Run(Body);
}
