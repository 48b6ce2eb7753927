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
//     Enter reads as 13 and the Backspace key (DEL) as 8. What the terminal says of
//     itself (answers, string sequences) is dropped, never read as keys (KeyDecoder).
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
//
// What the terminal sends that is not typing never becomes keys, wherever the reads
// happen to cut it (the keys depend on the bytes alone, not on how they were split):
//   - a control sequence (ESC [ ...) that names no PC key is dropped whole; one whose
//     parameters run longer than any key's (kLongestKeySequence) is no key either, and
//     is dropped up to its final byte however many reads that takes;
//   - string sequences (DCS ESC P, SOS ESC X, OSC ESC ], PM ESC ^, APC ESC _) are dropped
//     whole, up to ST (ESC \), or BEL for OSC; CAN or SUB cuts one short;
//   - answers the terminal still owes (ExpectAnswer) are dropped when they come.
// Time is the caller's: Incomplete() says what the bytes so far wait for, and Flush()
// says the wait is over.
class KeyDecoder {
 public:
  // Bytes between ESC [ and the final byte of the longest key sequence, and more.
  static constexpr std::size_t kLongestKeySequence = 16;

  // What the pending bytes wait for before they can be decoded.
  enum class Wait {
    kNothing,   // every pending byte is decoded
    kKey,       // ESC, ESC [ or ESC O at the end: a key typed alone (Esc, Alt+[) or the
                // start of a sequence; a terminal sends a sequence whole, so a short wait
    kSequence,  // a sequence or string under way (or an answer the terminal owes may be
                // starting): the rest may come over a slow link, so a longer wait
  };

  explicit KeyDecoder(bool translate) : translate_(translate) {}
  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next key, if the bytes so far make one.
  std::optional<Key> Next();
  Wait Incomplete() const;
  // No more bytes will follow the pending ones soon: an ESC, ESC [ or ESC O reads as the
  // keys typed; a sequence or string cut off is dropped.
  void Flush() { flushed_ = true; }
  bool Empty() const { return pending_.empty() && skip_ == Skip::kNone; }
  // Bytes held back (bounded, whatever is fed: what is being dropped is not kept).
  std::size_t Held() const { return pending_.size(); }
  // Bytes decided on so far (keys, and bytes dropped): it moves when a wait should start
  // anew.
  std::uint64_t Consumed() const { return consumed_; }

  // The terminal owes an answer to a question (Keyboard::Ask gave up waiting): a control
  // sequence starting with `reply_start` and ending in `reply_final`. While one is owed,
  // an ESC or ESC [ at the end waits as a sequence would; the answer, when it comes, is
  // dropped and no longer owed.
  void ExpectAnswer(std::string_view reply_start, char reply_final);
  bool AnswerOwed() const { return !owed_.empty(); }
  void ForgetAnswers() { owed_.clear(); }
  // A display's own keys (modified function keys): each complete escape sequence is
  // offered to `take` first; one it takes (true) is no key of the program's.
  void SetDisplayKeys(bool (*take)(void*, std::string_view), void* context) {
    take_ = take;
    take_context_ = context;
  }

 private:
  bool (*take_)(void*, std::string_view) = nullptr;
  void* take_context_ = nullptr;
  enum class Skip { kNone, kControl, kString, kOsc };
  struct Owed {
    std::string start;
    char final;
  };
  void Drop(std::size_t n) {
    pending_.erase(0, n);
    consumed_ += n;
  }
  // Drop what is being skipped; false while it goes on.
  bool FinishSkipping();
  bool SkipControl();
  bool SkipString();
  // The ESC at the front, its sequence complete (or flushed): its key, or nothing when it
  // was dropped (or begins a string to drop).
  std::optional<Key> EscapeAtFront();
  std::optional<Key> ControlSequence();
  std::optional<Key> TakeSequence(std::size_t len);
  bool EndsAnOwedAnswer(std::string_view seq);

  bool translate_;
  bool flushed_ = false;
  Skip skip_ = Skip::kNone;
  std::string pending_;
  std::string skipped_head_;  // the start of a long control sequence being dropped
  std::uint64_t consumed_ = 0;
  std::deque<Owed> owed_;
};

// Where the terminal's answer is among bytes typed around it: the first `reply_start`
// followed by parameter bytes (0x20-0x3f) and `reply_final`. Nothing when no whole
// answer is there yet.
struct Span {
  std::size_t at, length;
  bool operator==(const Span&) const = default;
};
std::optional<Span> FindReply(std::string_view typed, std::string_view reply_start,
                              char reply_final);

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
  // are kept for the program; nothing when the terminal did not answer in time. An answer
  // later than that (up to `timeout` later again) is dropped when it comes, and an ending
  // before it waits it out, so that it is never read as keys nor left for the shell.
  std::optional<std::string> Ask(std::string_view request, std::string_view reply_start,
                                 char reply_final, std::chrono::milliseconds timeout);

 private:
  bool ReadBytes(int timeout_ms, std::string& into);  // false when nothing came
  bool ReadAvailable(int timeout_ms);                 // into the decoder
  // Reads until `typed` holds the answer (taken out of it) or the deadline passes.
  std::optional<std::string> AwaitReply(std::string& typed, std::string_view reply_start,
                                        char reply_final, Clock::time_point deadline);
  void Decode();  // pending bytes to keys_
  // When the bytes the decoder holds back are taken as they are (Hold notes when they
  // began to be held).
  Clock::time_point HoldEnds(KeyDecoder::Wait waits) const;
  Clock::time_point Hold(KeyDecoder::Wait waits);
  void SettleAnswers();    // answers owed that came, or whose time is over
  int HoldLeftMs() const;  // -1: nothing held

  void Check() {
    ThrowIfStopped();
    if (check_ != nullptr) check_(check_context_);
  }

  bool tty_;
  bool ended_ = false;
  void (*check_)(void*) = nullptr;
  void* check_context_ = nullptr;
  KeyDecoder decoder_;
  bool holding_ = false;       // the decoder holds bytes back
  std::uint64_t held_at_ = 0;  // since it had decided this many
  Clock::time_point held_since_;
  Clock::time_point answers_until_;  // answers owed are dropped until then
  std::deque<Key> keys_;
};

// ---- Text screen ----

// The bytes that give the screen back on every ending are registered with the run
// (pc::SetScreenRestore, pc/core/run.h).

// Standard output, flushed. A line that cannot be written throws Stop(kStatusOutputFailed).
// Once a signal has asked the run to end, a terminal is waited for only a bounded while
// (pc::WriteEndingLine).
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
