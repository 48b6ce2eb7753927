// terminal_bench - what the terminal display costs in the terminal it runs in (not a test:
// run it by hand, in the terminal to measure):
//   terminal_bench FORM [SECONDS]     FORM: sixels, kitty, iterm, symbols, 256, 16
// Draws scene 6 (filled rectangles) on the alternate screen as fast as the terminal takes
// it, the display's way (converted with its encoder, written through its screen writer),
// alternating two frames of the scene so that every frame changes, then gives the screen
// back and writes bytes per frame, frames per second and the share of that time spent
// converting on standard error.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/backends/terminal/terminal_display.h"
#include "pc/tty/tty.h"
#include "scene_shots/scene_shots.h"

int main(int argc, char** argv) {
  const auto form = argc > 1 ? pc::termdisplay::ParseForm(argv[1]) : std::nullopt;
  if (!form) {
    std::fprintf(stderr, "usage: terminal_bench FORM [SECONDS]  (FORM: %s)\n",
                 pc::termdisplay::kFormNames.data());
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
  const pc::Picture frames[2] = {shots::RenderScene(6, 40, 1, shots::PatternFont()),
                                 shots::RenderScene(6, 80, 1, shots::PatternFont())};
  winsize ws{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  const int cw = ws.ws_xpixel > 0 ? ws.ws_xpixel / ws.ws_col : 0;
  const int ch = ws.ws_ypixel > 0 ? ws.ws_ypixel / ws.ws_row : 0;
  const auto layout =
      pc::termdisplay::Place(ws.ws_col, ws.ws_row, cw, ch, pc::termdisplay::IsPixels(*form));

  pc::InstallSignalHandlers();
  pc::SetScreenRestore("\x1b[0m\x1b[?25h\x1b[?1049l");
  std::fputs("\x1b[?1049h\x1b[?25l\x1b[2J", stdout);
  std::fflush(stdout);
  pc::termdisplay::Encoder encoder(*form);
  pc::tty::ScreenWriter writer;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  Clock::duration converting{};
  long frames_drawn = 0, bytes = 0;
  std::string out;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    out.clear();
    const auto t0 = Clock::now();
    encoder.Encode(frames[frames_drawn % 2], layout, out);
    converting += Clock::now() - t0;
    if (!writer.Write(out, pc::TimesContinued())) break;
    ++frames_drawn;
    bytes += long(out.size());
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  pc::GiveBackScreen();
  std::fprintf(stderr, "%s: %dx%d cells (cells %dx%d px): %ld bytes/frame, %.1f frames/s, %.0f%% of it converting\n",
              argv[1], ws.ws_col, ws.ws_row, cw, ch, frames_drawn ? bytes / frames_drawn : 0,
              frames_drawn / elapsed,
              100.0 * std::chrono::duration<double>(converting).count() / elapsed);
  return 0;
}
