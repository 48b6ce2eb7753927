// terminal.h - what the window and no-display backends share: the keyboard of the
// terminal the program was started from (standard input), the text screen (standard
// output), Ctrl-C, and the period cost of a copy to video memory (pc/pacing.h).
//
// Keys from standard input:
//   - a terminal is read key by key: while the program uses the keyboard the terminal is
//     switched to no-echo, no-line-editing mode (signals stay on, so Ctrl-C still raises
//     SIGINT), and restored when the keyboard is released, at shutdown, at exit and on a
//     second Ctrl-C. Escape sequences of cursor and function keys become the two-read form,
//     Enter reads as 13 and the Backspace key (DEL) as 8.
//   - a pipe or a file is read byte for byte, as it comes.
//   - end of input: Waiting() answers yes and Wait() throws Stop(kStatusInputEnded).
//
// Ctrl-Z (SIGTSTP) gives the terminal back to the shell while the program is stopped.
//
// Signals: SIGINT and SIGTERM set a flag and wake any wait; the next platform call on the
// main thread throws Stop with status 128 + signal. A second one, when the program has not
// come back to the platform, restores the terminal and exits at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pc/backend.h"
#include "pc/keymap.h"
#include "pc/pacing.h"

namespace pc::term {

using Clock = std::chrono::steady_clock;

// The name the program was started as ("graphdemo"), for messages.
const char* ProgramName();

// ---- Ctrl-C and friends ----

void InstallSignalHandlers();  // idempotent
// Ctrl-C typed into the window: the same as SIGINT (a second one ends the program at once).
void RaiseInterrupt();
int PendingSignal();           // 0, or the signal that asked the program to stop
void ThrowIfStopped();         // throws Stop(128 + signal) once a signal arrived
// Sleeps until `deadline`, waking early (and throwing) when a signal arrives.
void SleepUntil(Clock::time_point deadline);

// ---- Terminal bytes to PC keys ----

namespace scan = keymap::scan;

// Turns the bytes a terminal sends into keys. With `translate` off (pipes, files) every
// byte is one key as it stands.
class KeyDecoder {
 public:
  explicit KeyDecoder(bool translate) : translate_(translate) {}
  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next key, if the bytes so far make one. An escape sequence that may still be
  // arriving yields nothing until more bytes come or Flush() says none will.
  std::optional<Key> Next();
  // An ESC (or the start of a sequence) waits at the end for bytes that may follow.
  bool Incomplete() const;
  // No more bytes will follow the pending ones soon: take them as they are.
  void Flush() { flushed_ = true; }
  bool Empty() const { return pending_.empty(); }

 private:
  bool translate_;
  bool flushed_ = false;
  std::string pending_;
};

// Maps a complete escape sequence (starting with ESC) to a key; nothing for sequences
// that stand for no PC key.
std::optional<Key> KeyFromEscapeSequence(std::string_view seq);

// ---- Standard input as the keyboard ----

class Keyboard {
 public:
  Keyboard();
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  bool Waiting();  // never blocks (beyond a few ms to complete an escape sequence)
  Key Wait();      // throws Stop when input has ended or a signal arrived
  // Gives the terminal back as it was (when a window takes the keys, and at shutdown).
  void Release();

 private:
  void Engage();
  bool ReadAvailable(int timeout_ms);  // false when nothing came
  void Decode();                       // pending bytes to keys_

  bool tty_;
  bool ended_ = false;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
};

// ---- Text screen ----

// Bytes that give the terminal's screen back (leave the alternate screen, show the
// cursor, reset colours), registered by a display that borrowed the screen and written to
// standard output, whole, wherever the terminal is restored; empty to forget them. At
// most 64 bytes (longer ones are a programming error and are not registered).
void SetScreenRestore(std::string_view bytes);

void WriteLine(std::string_view line);  // standard output, flushed

// ---- Period speed ----

using PeriodBus = pc::PeriodBus;  // pc/pacing.h

}  // namespace pc::term
