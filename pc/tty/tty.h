// tty.h - what the window, terminal and no-display backends share: the keyboard of the
// terminal the program was started from (standard input), the text screen (standard
// output), and Ctrl-C. (The period cost of a copy is pc/shared/pacing.h.)
//
// Keys from standard input:
//   - a terminal is read key by key: while the program uses the keyboard the terminal is
//     switched to no-echo, no-line-editing mode (signals stay on, so Ctrl-C still raises
//     SIGINT), and given back when a window takes the keys and at every ending (see
//     pc/core/run.h: the modes are recorded there, so pc::Run and the signal handlers give
//     them back). Escape sequences of cursor and function keys become the two-read form,
//     Enter reads as 13 and the Backspace key (DEL) as 8.
//   - a pipe or a file is read byte for byte, as it comes.
//   - end of input: Waiting() answers yes and Wait() throws Stop(kStatusInputEnded).
//
// Ctrl-Z (SIGTSTP) gives the terminal's modes back to the shell while the program is
// stopped.
//
// Signals (pc/core/run.h, pc.h): SIGINT, SIGTERM, SIGHUP and the like set a flag and wake any
// wait; the next platform call on the main thread throws Stop, which pc::Run turns into
// the ending. A second one, when the program has not come back to the platform, gives
// the terminal back and ends the program at once.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "pc/core/backend.h"
#include "pc/core/run.h"
#include "pc/shared/keymap.h"
#include "pc/shared/pacing.h"

namespace pc::tty {

using Clock = std::chrono::steady_clock;

// ---- Signals (the run's own are in pc/core/run.h) ----

// Blocks every signal on this thread but the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS); `old` gets the mask before.
void BlockAllButFaults(sigset_t& old);
// Starts a display's helper thread (drawing, rendering). The signals stay the main
// thread's, whose waits look at them; a fault on the helper is still handled as on the
// main thread: the terminal given back.
template <class Body>
std::thread StartHelperThread(Body&& body) {
  sigset_t old;
  BlockAllButFaults(old);
  std::thread thread(std::forward<Body>(body));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

// ---- Terminal bytes to PC keys ----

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
  // A display's own keys (modified function keys): each complete escape sequence is
  // offered to `take` first; one it takes (true) is no key of the program's.
  void SetDisplayKeys(bool (*take)(void*, std::string_view), void* context) {
    take_ = take;
    take_context_ = context;
  }

 private:
  bool (*take_)(void*, std::string_view) = nullptr;
  void* take_context_ = nullptr;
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
  // Called by Waiting and Wait before they look for keys, and whenever a wait is woken
  // (pc::WakeWaits): it throws the backend's own Stop (a display that went away, say).
  void SetCheck(void (*check)(void*), void* context) {
    check_ = check;
    check_context_ = context;
  }
  // See KeyDecoder::SetDisplayKeys; `take` runs on the thread that reads the keys.
  void SetDisplayKeys(bool (*take)(void*, std::string_view), void* context) {
    decoder_.SetDisplayKeys(take, context);
  }
  // Gives the terminal's modes back as they were (a window takes the keys); keys typed
  // meanwhile stay for the next Wait. At the end of the run pc::Run gives it back whole.
  void Release();
  // Switches a terminal to single keys now, so that keys typed before the first read are
  // kept and not echoed.
  void Engage();
  // Whether Ask can reach the terminal: standard input and output are the same terminal
  // and the program is in its foreground.
  bool CanAsk() const;
  // Sends `request` to the terminal and waits up to `timeout` for its answer, a control
  // sequence starting with `reply_start` and ending in `reply_final`. Keys typed meanwhile
  // are kept for the program; nothing when the terminal did not answer in time.
  std::optional<std::string> Ask(std::string_view request, std::string_view reply_start,
                                 char reply_final, std::chrono::milliseconds timeout);

 private:
  bool ReadAvailable(int timeout_ms);  // false when nothing came
  void Decode();                       // pending bytes to keys_

  void Check() {
    ThrowIfStopped();
    if (check_ != nullptr) check_(check_context_);
  }

  bool tty_;
  bool ended_ = false;
  void (*check_)(void*) = nullptr;
  void* check_context_ = nullptr;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
};

// ---- Text screen ----

// The bytes that give the screen back on every ending are registered with the run
// (pc::SetScreenRestore, pc/core/run.h).

// Standard output, flushed. A line that cannot be written throws Stop(kStatusOutputFailed).
void WriteLine(std::string_view line);

// Writes a display's pictures to the terminal on standard output, from a thread of its
// own: through a descriptor of its own that never blocks, so that a slow or stalled
// terminal holds up nobody, and never once the screen has been given back (an ending,
// Ctrl-Z): the giving back waits for a write in progress, and no byte of a picture
// follows it (pc::BeginScreenWrite).
class ScreenWriter {
 public:
  ScreenWriter();
  ~ScreenWriter();
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;
  // Writes all of `bytes`; false when it stopped early: the screen was given back, or the
  // program was continued since `continued` (TimesContinued), or Cancel was called.
  bool Write(std::string_view bytes, unsigned continued);
  // From another thread: a Write in progress, and every later one, returns false soon.
  void Cancel();
  void Resume();

 private:
  int fd_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace pc::tty
