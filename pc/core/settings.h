// settings.h - the platform settings: every PCSIM_* variable, read once from the
// environment, here and nowhere else. A bad value is named on standard error (escaped,
// with the valid ones), and the default is used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Period speed in percent of the old machine's: a copy to video memory costs 100/percent
// times its period time. kHostSpeed: copies cost nothing more than they take.
namespace speed {
inline constexpr int kHostSpeed = 0;
inline constexpr int kSteps[] = {25, 50, 75, 100, 150, 200, 400};  // then host speed
// The next step down or up from any speed (host speed is above the last step; the
// slowest step and host speed stay where they are).
int Slower(int percent);
int Faster(int percent);
// "100%", "host speed".
std::string Name(int percent);
}  // namespace speed

// PCSIM_DISPLAY; which display each choice opens, and the order auto tries them in, is
// the table of displays (displays.cpp).
enum class DisplayChoice { kAuto, kWindow, kTerminal, kNone };
enum class Scaling { kFit, kInteger };

// The words PCSIM_TERMINAL takes, one for each form of the terminal display's pictures
// (the terminal display's own names, which a test holds to these).
inline constexpr std::string_view kTerminalForms[] = {"sixels",  "kitty", "iterm",
                                                      "symbols", "256",   "16"};

struct Settings {
  DisplayChoice display = DisplayChoice::kAuto;  // PCSIM_DISPLAY
  bool period_speed = true;         // a 64000-byte block copy costs about 14 ms, as on an ISA card
  int speed_percent = 100;          // PCSIM_SPEED; speed::kHostSpeed when !period_speed
  bool fullscreen = false;          // PCSIM_FULLSCREEN: the window starts fullscreen
  Scaling scaling = Scaling::kFit;  // PCSIM_SCALE
  std::string capture_folder = "capture";  // PCSIM_CAPTURE: screenshots and recordings
  // PCSIM_SEED: what the time-of-day seed reads as, in place of the clock (repeatable runs).
  std::optional<std::uint32_t> seed;
  // PCSIM_TERMINAL: one of kTerminalForms, or empty: the terminal display detects its form.
  std::string terminal_form;
  // PCSIM_RECORD, PCSIM_REPLAY: the run recorded into / replayed from this file (replay.h).
  std::string record, replay;
};
const Settings& PlatformSettings();
// The settings as given by `get` (a getenv), for tests.
Settings ParseSettings(const char* (*get)(const char* name));

// A value as it may be shown on a terminal: printable ASCII as it is, a backslash doubled,
// every other byte (escape sequences, control codes, bytes of other characters) as \xNN.
std::string Escaped(std::string_view value);

}  // namespace pc
