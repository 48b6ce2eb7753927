// terminal_bench - what the terminal display costs (not a test: run by hand, or by
// tools/bench-terminal.sh):
//   terminal_bench [--pty COLSxROWS:CWxCH] [--scene N] [--seconds S] [--paced] FORM...
//   FORM: sixels, kitty, iterm, symbols, 256, 16, or all
//   terminal_bench --colours   the 256- and 16-colour mappings' errors for the 216 colours
//                              of the cube of levels 0, 51, ... 255 (docs/terminal-colours.md)
// Draws a scene (default 6, filled rectangles) the display's way (converted with its
// encoder, written through its screen writer), alternating two frames of the scene so that
// every frame changes. With --pty, into a pseudo-terminal of that many cells of that many
// pixels whose other side the benchmark drains (the cost of the display alone); else on
// the alternate screen of the terminal it runs in. Unpaced, frames follow each other as
// fast as they are taken; --paced draws at most 70 a second, as the display does.
// Writes, per form: bytes per frame, frames per second, and the process's processor time
// (the drawing thread and any helper threads of the converter) as a share of one core.
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pc/backends/terminal/terminal_display.h"
#include "pc/tty/tty.h"
#include "scene_shots/scene_shots.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  long frames = 0, bytes = 0;
  double seconds = 0, cpu = 0;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Draws on standard output, which is the terminal measured.
Result Draw(pc::termdisplay::Form form, int scene, double seconds, bool paced) {
  const pc::Picture frames[2] = {shots::RenderScene(scene, 40, 1, shots::PatternFont()),
                                 shots::RenderScene(scene, 80, 1, shots::PatternFont())};
  winsize ws{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  const int cw = ws.ws_xpixel > 0 && ws.ws_col > 0 ? ws.ws_xpixel / ws.ws_col : 0;
  const int ch = ws.ws_ypixel > 0 && ws.ws_row > 0 ? ws.ws_ypixel / ws.ws_row : 0;
  const auto layout =
      form == pc::termdisplay::Form::kSixels
          ? pc::termdisplay::PlaceSixels(ws.ws_col, ws.ws_row, cw, ch,
                                         pc::termdisplay::kDefaultGraphicsSize,
                                         pc::display::Height(frames[0]), false)
          : pc::termdisplay::Place(ws.ws_col, ws.ws_row, cw, ch, pc::termdisplay::IsPixels(form));
  pc::termdisplay::Encoder encoder(form);
  pc::tty::ScreenWriter writer;
  Result r;
  std::string out;
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  auto next = start;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    if (paced) {
      std::this_thread::sleep_until(next);
      next += pc::display::kRefresh;
    }
    out.clear();
    encoder.Encode(frames[r.frames % 2], layout, out);
    if (!writer.Write(out, pc::TimesContinued())) break;
    ++r.frames;
    r.bytes += long(out.size());
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.cpu = CpuSeconds() - cpu0;
  return r;
}

// Draws in a child whose terminal is a new pseudo-terminal of that size, draining it here.
Result DrawInPty(pc::termdisplay::Form form, int scene, double seconds, bool paced,
                 const winsize& ws) {
  int report[2];
  if (pipe(report) != 0) return {};
  int master = -1;
  winsize size = ws;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return {};
  if (child == 0) {
    close(report[0]);
    const Result r = Draw(form, scene, seconds, paced);
    [[maybe_unused]] const ssize_t n = write(report[1], &r, sizeof r);
    _exit(0);
  }
  close(report[1]);
  std::vector<char> sink(1 << 16);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 1000) < 0) break;
    if (read(master, sink.data(), sink.size()) <= 0) break;  // EIO: the child has gone
  }
  Result r;
  if (read(report[0], &r, sizeof r) != ssize_t(sizeof r)) r = {};
  close(report[0]);
  close(master);
  waitpid(child, nullptr, 0);
  return r;
}

// The mapping's error (CIE Lab delta E 1976) over the cube, worst and mean, and the worst
// colour's place in each.
int Colours() {
  const auto terminal = pc::termdisplay::TerminalPalette();
  std::printf(
      "| terminal colours | worst error (delta E) | worst colour -> terminal colour | mean error "
      "|\n|---|---|---|---|\n");
  for (bool sixteen : {false, true}) {
    pc::Palette dac{};
    for (int i = 0; i < 216; ++i)
      dac[std::size_t(i)] = {std::uint8_t(i / 36 * 51), std::uint8_t(i / 6 % 6 * 51),
                             std::uint8_t(i % 6 * 51)};
    const auto nearest = pc::termdisplay::NearestColours(dac, sixteen);
    double worst = 0, sum = 0;
    int worst_at = 0;
    for (int i = 0; i < 216; ++i) {
      const pc::Rgb c = dac[std::size_t(i)];
      const double e =
          pc::termdisplay::LabDistance(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b,
                                       terminal[nearest[std::size_t(i)]]);
      sum += e;
      if (e > worst) {
        worst = e;
        worst_at = i;
      }
    }
    const pc::Rgb w = dac[std::size_t(worst_at)];
    const std::uint32_t t = terminal[nearest[std::size_t(worst_at)]];
    std::printf("| %s | %.1f | (%d,%d,%d) -> %d (%u,%u,%u) | %.1f |\n", sixteen ? "16" : "256",
                worst, w.r, w.g, w.b, nearest[std::size_t(worst_at)], t >> 16, t >> 8 & 0xff,
                t & 0xff, sum / 216);
  }
  return 0;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: terminal_bench [--pty COLSxROWS:CWxCH] [--scene N] [--seconds S] [--paced] FORM...\n"
      "  FORM: %s, or all\n",
      pc::termdisplay::kFormNames.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<pc::termdisplay::Form> forms;
  bool pty = false, paced = false;
  winsize ws{};
  int scene = 6;
  double seconds = 5.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pty" && i + 1 < argc) {
      int cols, rows, cw, ch;
      if (std::sscanf(argv[++i], "%dx%d:%dx%d", &cols, &rows, &cw, &ch) != 4) return Usage();
      ws.ws_col = std::uint16_t(cols);
      ws.ws_row = std::uint16_t(rows);
      ws.ws_xpixel = std::uint16_t(cols * cw);
      ws.ws_ypixel = std::uint16_t(rows * ch);
      pty = true;
    } else if (a == "--scene" && i + 1 < argc) {
      scene = std::atoi(argv[++i]);
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--colours") {
      return Colours();
    } else if (a == "--paced") {
      paced = true;
    } else if (a == "all") {
      forms.insert(forms.end(), {pc::termdisplay::Form::kSixels, pc::termdisplay::Form::kKitty,
                                 pc::termdisplay::Form::kIterm, pc::termdisplay::Form::kSymbols,
                                 pc::termdisplay::Form::k256, pc::termdisplay::Form::k16});
    } else if (const auto form = pc::termdisplay::ParseForm(a)) {
      forms.push_back(*form);
    } else {
      return Usage();
    }
  }
  if (forms.empty() || scene < 1 || scene > 12 || seconds <= 0) return Usage();
  if (!pty) {
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
    pc::InstallSignalHandlers();
    pc::SetScreenRestore("\x1b[0m\x1b[?25h\x1b[?1049l");
  }
  std::fprintf(stderr, "scene %d, %dx%d cells of %dx%d pixels, %s\n", scene, ws.ws_col, ws.ws_row,
               ws.ws_col ? ws.ws_xpixel / ws.ws_col : 0, ws.ws_row ? ws.ws_ypixel / ws.ws_row : 0,
               paced ? "at most 70 frames a second" : "as fast as taken");
  std::fprintf(stderr, "%-8s %14s %12s %16s\n", "form", "bytes/frame", "frames/s",
               "share of a core");
  for (const auto form : forms) {
    Result r;
    if (pty) {
      r = DrawInPty(form, scene, seconds, paced, ws);
    } else {
      std::fputs("\x1b[?1049h\x1b[?25l\x1b[2J", stdout);
      std::fflush(stdout);
      r = Draw(form, scene, seconds, paced);
      pc::GiveBackScreen();
    }
    std::fprintf(stderr, "%-8s %14ld %12.1f %15.0f%%\n", pc::termdisplay::FormName(form).data(),
                 r.frames ? r.bytes / r.frames : 0,
                 r.seconds > 0 ? double(r.frames) / r.seconds : 0.0,
                 r.seconds > 0 ? 100.0 * r.cpu / r.seconds : 0.0);
  }
  return 0;
}
