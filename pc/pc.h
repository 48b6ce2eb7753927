// pc.h - the PC stand-in: the few services of the old machine that the programs use.
//
// Hardware facts this layer models:
//   - Video modes: 03h (80x25 colour text), 13h (320x200, 256 colours, one byte per
//     pixel, row-major, 64000 bytes), 12h (640x480, 16 colours; here one byte per
//     pixel holding the colour number 0..15, row-major, 307200 bytes).
//   - The DAC: 256 registers of red, green, blue. Our DAC is 8 bits wide, so a
//     component of n/5 of full scale is written as n*51 and shows as exactly n*51/255.
//     A mode switch loads the mode's default palette (see DefaultPalette).
//   - The keyboard: "is a key waiting" never waits; a read waits. A key without a
//     character code (arrows, F1-F12, Home, End, PgUp, PgDn, Ins, Del) arrives as two
//     reads: 0, then its scan code. Enter, Esc, Backspace and Tab read as 13, 27, 8, 9.
//   - The text screen is the terminal the program was started from (standard output).
//
// Programs call UseInteractiveBackend() first: a window when a display can be opened,
// else the frames drawn in the terminal when standard output is one, otherwise no
// display with keys from standard input. Tests and tools install the headless backend
// (pc/headless.h). With no backend chosen the platform runs with no display, keys from
// standard input, and says so at the first switch to graphics. Settings (environment,
// read by this layer only, never by the programs):
// PCSIM_DISPLAY=auto|window|terminal|none, PCSIM_SPEED=period|host|<percent>,
// PCSIM_FULLSCREEN=yes|no, PCSIM_SCALE=fit|integer, PCSIM_CAPTURE=<folder>,
// PCSIM_SEED=<0..4294967295> (the time-of-day seed reads as that number; see
// pc/core/settings.h), PCSIM_TERMINAL=sixels|kitty|iterm|symbols|256|16,
// PCSIM_RECORD=<file> and PCSIM_REPLAY=<file> (a run kept and played again: docs/replay.md).
//
// When the platform has to end the program (keyboard input ended, the window was
// closed, Ctrl-C, a signal, a lost display) it throws pc::Stop out of the call that
// noticed it; pc::Run turns that into a message on standard error and an exit status.
// A program's own catch (...) around platform calls would swallow it: catch what it
// means, or catch (const pc::Stop&) { throw; } first.
// A call the program must not make (an unknown video mode, a copy larger than the
// mode's video memory) is checked in every build and ends the run the same way, with
// kStatusMisuse and a line naming the call.
// A Stop that no pc::Run catches ends the program in the same way rather than as an
// uncaught exception.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace pc {

// ---- What the platform gives the program ----

inline constexpr std::uint8_t kModeText = 0x03;
inline constexpr std::uint8_t kMode13h = 0x13;  // 320x200x256
inline constexpr std::uint8_t kMode12h = 0x12;  // 640x480x16

// Video BIOS: set video mode (INT 10h, AH=00h). Loads the mode's default palette and
// clears its video memory. Unknown modes are a programming error.
void SetVideoMode(std::uint8_t mode);
// The video mode in force (what the last SetVideoMode set; text mode at start).
std::uint8_t VideoMode();
// Video BIOS: set one DAC register (INT 10h, AX=1010h). Components are 8-bit.
void SetDacRegister(std::uint8_t reg, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Video memory: one block copy into the start of the current mode's video memory; this is
// what a frame costs (at period speed about 14 ms for 64000 bytes).
void CopyToVideoMemory(const std::uint8_t* src, std::size_t bytes);
// Video memory byte access for a driver that draws in place (uncosted, unrecorded).
void WriteVideoMemory(std::size_t offset, const std::uint8_t* src, std::size_t bytes);
std::uint8_t ReadVideoMemory(std::size_t offset);

// Keyboard.
bool KeyPressed();       // a key (or the second half of a two-read key) is waiting
std::uint8_t ReadKey();  // waits for and consumes one read

// The names of the keys that read as a control code or as 0 and a scan code. A key
// without a character code reads twice: first kExtended (0), then its scan code:
//   std::uint8_t k = pc::ReadKey();
//   if (k == pc::key::kExtended && pc::ReadKey() == pc::key::kLeft) ...
namespace key {
inline constexpr std::uint8_t kExtended = 0;  // the first read of a two-read key
// One read: the character code.
inline constexpr std::uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
// The second read: the scan code.
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64;
inline constexpr std::uint8_t kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace key

// The clock: the time since the program started. The PC's timer ticks 1193182 / 65536
// (about 18.2) times a second; Ticks() counts those ticks, Milliseconds() the same time
// in milliseconds. On a real display it is the wall clock, whatever PCSIM_SPEED says: a
// program that moves things by the clock moves them at the same pace at any speed, in
// more or fewer frames. In the headless backend (tests, recordings) it is the period time
// of the frames copied since the backend was installed (14 ms for each 64000 bytes), so
// runs repeat exactly; a program that reads it again and again without copying a frame
// (waiting on it) sees it move on 1 ms a read after the first 100 such reads, so that the
// wait ends.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
std::int64_t Ticks();
std::int64_t Milliseconds();

// Text screen: one line at the cursor, followed by a line break.
void WriteLine(std::string_view line);

// Pseudo-random generator, seeded once from the time of day.
void Randomize();
int Random(int n);  // uniform 0..n-1; 0 when n <= 0

// ---- Ending the program ----

struct Stop {
  int status;
  std::string message;
  int signal = 0;  // the signal that asked for the stop: pc::Run ends the process with it
};

// Exit statuses of the platform's own endings. A signal ends the process with that signal
// itself (the shell shows 128 + its number: 130 for Ctrl-C, 143 for SIGTERM).
inline constexpr int kStatusInputEnded = 3;     // standard input closed or window closed
inline constexpr int kStatusDisplayLost = 4;    // the connection to the display went away
inline constexpr int kStatusOutputFailed = 5;   // a line could not be written to standard output
inline constexpr int kStatusReplayDiffers = 6;  // a replay's run went another way than recorded
inline constexpr int kStatusBadReplay = 2;      // a replay file refused, or a recording not made
inline constexpr int kStatusMisuse = 70;        // a platform call the program must not make
inline constexpr int kStatusInterrupted = 130;  // Ctrl-C (128 + SIGINT)

// The name the program was started as ("graphdemo"), for its messages.
const char* ProgramName();

// Picks the window, the terminal or no display (PCSIM_DISPLAY decides; with
// PCSIM_DISPLAY=window and no window the program ends with status 1 and the reason).
// Part of the interactive platform library (target pc, installed as graphlib::interactive,
// pkg-config graphlib-interactive); the rest is in pc_core.
void UseInteractiveBackend();

// Runs a program's body and ends the run; every way a run can end (the body's return, a
// pc::Stop, a signal, std::exit) goes through here or through the signal handlers it
// installs, so nothing borrowed is left behind. The order of the endings is stated once,
// in docs/architecture.md ("Endings"): the backend shut down, the AtExit actions, standard
// output flushed, the terminal given back, then the message and the status (or the signal).
int Run(int (*body)());
// The same for any callable: a lambda that captures, a function object, a std::function.
// A body that returns nothing counts as returning 0.
template <typename Body>
requires std::is_invocable_v<Body&> &&(!std::is_convertible_v<Body, int (*)()>)int Run(Body&& body);

// An action for every orderly ending (its second step): run once, on the main thread, after
// the backend has shut down and before the terminal is given back. Up to 16.
void AtExit(void (*action)());
// An action for the endings that cannot unwind (a second signal, a crash): it runs inside a
// signal handler, so it may only do async-signal-safe work (unlink a temporary file, say).
// Up to 16.
void AtFatalSignal(void (*action)());

// A step that a stop must not cut in two (replacing a file, then saying so). HoldStops
// throws Stop when a stop is already pending; from then on until ReleaseStops a signal
// or Ctrl-C (a second one too) is noted but acted on only at the first platform call
// after ReleaseStops, and the signals that end the process at once (SIGQUIT, SIGSEGV
// sent by kill, ...) are delivered at ReleaseStops.
// Hold stops only around steps that wait for nothing.
void HoldStops();
void ReleaseStops();

// ---- Captures the program makes ----
// The files of the display's capture keys, in the capture folder (PCSIM_CAPTURE), made at
// an exact point of the run, so that a replay of it (PCSIM_REPLAY) makes the same files.
// Screenshot: the picture now, as <program>-0001.png and its 4:3 twin <program>-0001-4x3.png
// (the next free number); answers the first one's path, or nothing, with the reason on
// standard error (text mode, a folder that cannot be written).
// StartRecording: an animated GIF from the picture now on; each frame copied after it is
// shown for its copy's period time (14 ms for 64000 bytes), whatever the speed. False, with
// the reason on standard error, in text mode. StopRecording finishes it as
// <program>-0001.gif and answers its path; a mode switch or the end of the run finishes it
// too (then said on standard error). In the platform's PNG library (pc_png, part of
// graphlib::interactive and graphlib::headless).
std::string Screenshot();
bool StartRecording();
std::string StopRecording();

// ---- Shared facts ----

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 256>;

// Video BIOS: set a block of DAC registers (INT 10h, AX=1012h): colours[i] goes to
// register first + i, in one call. More colours than registers from `first` to 255 is a
// programming error (kStatusMisuse). Braced lists work too:
// SetDacRegisters(216, {{255, 0, 0}, {0, 0, 255}}).
void SetDacRegisters(std::uint8_t first, std::span<const Rgb> colours);
void SetDacRegisters(std::uint8_t first, std::initializer_list<Rgb> colours);
// Video BIOS: read one DAC register (INT 10h, AX=1015h).
Rgb DacRegister(std::uint8_t reg);

// The palette a mode switch leaves in the DAC. Mode 13h: registers 0-15 the 16 text
// colours, 16-255 a grey ramp from black to white. Mode 12h: the 16 text colours.
Palette DefaultPalette(std::uint8_t mode);

// Width and height of a mode's screen in pixels (0, 0 for text mode).
int ModeWidth(std::uint8_t mode);
int ModeHeight(std::uint8_t mode);

inline void SetDacRegisters(std::uint8_t first, std::initializer_list<Rgb> colours) {
  SetDacRegisters(first, std::span<const Rgb>(colours.begin(), colours.size()));
}

namespace detail {
inline void* run_body = nullptr;  // the callable of the innermost Run(Body&&)
}  // namespace detail

template <typename Body>
requires std::is_invocable_v<Body&> &&
    (!std::is_convertible_v<Body, int (*)()>)int Run(Body&& body) {
  using B = std::remove_reference_t<Body>;
  if constexpr (std::is_function_v<B>) {
    B* function = &body;  // a function of another type than int(): called through a pointer
    return Run([function] { return function(); });
  } else {
    struct Restore {
      void* saved;
      ~Restore() { detail::run_body = saved; }
    } restore{detail::run_body};
    detail::run_body = const_cast<void*>(static_cast<const void*>(std::addressof(body)));
    return Run(+[]() -> int {
      B& b = *static_cast<B*>(detail::run_body);
      if constexpr (std::is_void_v<std::invoke_result_t<B&>>) {
        std::invoke(b);
        return 0;
      } else {
        return static_cast<int>(std::invoke(b));
      }
    });
  }
}

}  // namespace pc
