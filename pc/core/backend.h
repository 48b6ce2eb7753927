// backend.h - the one interface every display implements (window, terminal display, web
// page, headless, no display). machine.cpp calls it from the program's thread, always the
// main thread; what a backend does on threads of its own is its business. The machine
// state it shows is machine.h, the settings settings.h; which display a program gets is
// the table in displays.cpp. To add a display, copy backends/nodisplay/nodisplay.cpp
// (docs/architecture.md lists the places a new display touches).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/core/machine.h"

namespace pc {

class Backend {
 public:
  virtual ~Backend() = default;
  // After a switch to `mode`; Machine() already holds it, with its palette and cleared
  // memory. May throw Stop (the display could not show the mode, or went away).
  virtual void ModeSet(std::uint8_t mode) = 0;
  // After a block copy of `bytes` into video memory (Machine() already holds it): show
  // it, record it, and pace it (the program waits here for the copy's period cost, and
  // while paused: pc/shared/pacing.h). May throw Stop.
  virtual void FrameCopied(std::size_t bytes) = 0;
  // A key is waiting; never waits for one. Also true once input has ended, so the next
  // WaitKey can say so. May throw Stop (window closed, Ctrl-C).
  virtual bool KeyWaiting() = 0;
  // Waits for the next key. Throws Stop when input has ended or the program was stopped.
  virtual Key WaitKey() = 0;
  // Every read the program made, both halves of a two-read key (for recording).
  virtual void KeyRead(std::uint8_t /*value*/) {}
  // One line of the text screen. May throw Stop (standard output failed).
  virtual void WriteLine(std::string_view line) = 0;
  // What the program's Randomize reads as the time of day (ClockSeed on a real machine).
  virtual std::uint32_t TimeOfDaySeed() = 0;
  // The time since the program started, for pc::Ticks and pc::Milliseconds: the wall
  // clock by default; the headless backend answers its frames' period time.
  virtual std::chrono::nanoseconds SinceStart();
  // Stop threads, close windows, finish files (a recording, a capture): the first step of
  // every ending that unwinds (docs/architecture.md, "Endings"). Also called when another
  // backend is installed, and it may be called more than once. It is not called for the
  // endings that cannot unwind (a second signal, a signal that dumps core): what must be
  // undone then goes to pc::AtFatalSignal, async-signal-safe. The terminal is not the
  // backend's to restore: modes, screen (pc::SetScreenRestore) and unread input are given
  // back by the run, in one place (run.h). Shutdown may throw Stop (a file that could not
  // be finished); the run then ends with it unless it was ending otherwise already.
  virtual void Shutdown() {}
};

}  // namespace pc
