// tty.cpp - standard input as the keyboard, standard output as the text screen,
// Ctrl-C; see tty.h.
#include "pc/tty/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <stdio_ext.h>

#include <algorithm>

#include <cstdio>

namespace pc::tty {

void BlockAllButFaults(sigset_t& old) {
  sigset_t blocked;
  sigfillset(&blocked);
  // SIGTRAP and SIGSYS too: a library's breakpoint (GLib's g_error) or a refused system
  // call ends the process at once when blocked, without the give-back.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
    sigdelset(&blocked, sig);
  pthread_sigmask(SIG_BLOCK, &blocked, &old);
}

// ---- Escape sequences ----

namespace {
using keymap::Named;
// The final byte that names a cursor key or F1-F4 in both SS3 and CSI sequences.
std::optional<Named> CursorOrFunctionKey(char final) {
  switch (final) {
    case 'A': return Named::kUp;
    case 'B': return Named::kDown;
    case 'C': return Named::kRight;
    case 'D': return Named::kLeft;
    case 'H': return Named::kHome;
    case 'F': return Named::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return keymap::FunctionKey(1 + (final - 'P'));
    default: return std::nullopt;
  }
}

// The key of ESC [ number ~ (VT220 editing keys, F5-F12).
std::optional<Named> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return Named::kHome;
    case 2: return Named::kInsert;
    case 3: return Named::kDelete;
    case 4:
    case 8: return Named::kEnd;
    case 5: return Named::kPageUp;
    case 6: return Named::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return keymap::FunctionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return keymap::FunctionKey(number - 11);
    case 23: return Named::kF11;
    case 24: return Named::kF12;
    default: return std::nullopt;
  }
}

// A CSI sequence's first parameter (0 when there is none); nothing when a parameter
// before the first ';' is not a number or is out of any key's reach.
std::optional<int> FirstParameter(std::string_view params) {
  int first = 0;
  for (char c : params) {
    if (c == ';') break;
    if (c < '0' || c > '9') return std::nullopt;
    first = first * 10 + (c - '0');
    if (first > 1000) return std::nullopt;
  }
  return first;
}

// SS3: application cursor keys, F1-F4, keypad Enter.
std::optional<Named> Ss3Key(char final) {
  if (final == 'M') return Named::kEnter;
  return CursorOrFunctionKey(final);
}

// Linux console F1-F5: ESC [ [ A..E.
std::optional<Named> LinuxConsoleKey(char final) {
  if (final >= 'A' && final <= 'E') return keymap::FunctionKey(1 + (final - 'A'));
  return std::nullopt;
}

// The named key of a complete escape sequence (starting with ESC).
std::optional<Named> NamedFromEscapeSequence(std::string_view seq) {
  if (seq.size() < 3 || seq[0] != '\x1b') return std::nullopt;
  const char final = seq.back();
  if (seq[1] == 'O' && seq.size() == 3) return Ss3Key(final);
  if (seq[1] != '[') return std::nullopt;
  if (seq.size() == 4 && seq[2] == '[') return LinuxConsoleKey(final);
  // CSI: parameters (digits and ';'), then the final byte; modifiers are ignored. A
  // missing first parameter reads as 0, which no key has.
  const auto first = FirstParameter(seq.substr(2, seq.size() - 3));
  if (!first) return std::nullopt;
  if (final != '~') return CursorOrFunctionKey(final);
  return TildeKey(*first);
}
}  // namespace

std::optional<Key> KeyFromEscapeSequence(std::string_view seq) {
  if (const auto named = NamedFromEscapeSequence(seq)) return keymap::ToPc(*named);
  return std::nullopt;
}

namespace {
constexpr char kEsc = '\x1b';

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7e; }
// Parameter and intermediate bytes of a control sequence.
bool IsInner(unsigned char c) { return c >= 0x20 && c <= 0x3f; }
bool IntroducesString(char c) { return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_'; }

constexpr std::size_t kRunaway = std::string_view::npos;

// Where the control sequence at the start of `s` (ESC [ ...) ends: its length once its
// final byte is there, or cut before a byte that cannot be in one (a broken sequence);
// kRunaway once it is longer than any key's; 0 while it may still be arriving.
std::size_t ControlSequenceLength(std::string_view s) {
  constexpr std::size_t kEnd = 2 + KeyDecoder::kLongestKeySequence;
  for (std::size_t i = 2; i < s.size() && i < kEnd; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsFinal(c)) return i + 1;
    if (!IsInner(c)) return i;
  }
  return s.size() >= kEnd ? kRunaway : 0;
}
}  // namespace

std::optional<Span> FindReply(std::string_view typed, std::string_view reply_start,
                              char reply_final) {
  if (reply_start.empty()) return std::nullopt;
  for (std::size_t at = typed.find(reply_start); at != std::string_view::npos;
       at = typed.find(reply_start, at + 1)) {
    for (std::size_t i = at + reply_start.size(); i < typed.size(); ++i) {
      const auto c = static_cast<unsigned char>(typed[i]);
      if (c == static_cast<unsigned char>(reply_final)) return Span{at, i + 1 - at};
      if (!IsInner(c)) break;
    }
  }
  return std::nullopt;
}

void KeyDecoder::ExpectAnswer(std::string_view reply_start, char reply_final) {
  constexpr std::size_t kMostOwed = 8;  // a terminal that never answers is asked again
  if (owed_.size() == kMostOwed) owed_.pop_front();
  owed_.push_back({std::string(reply_start), reply_final});
}

bool KeyDecoder::EndsAnOwedAnswer(std::string_view seq) {
  for (auto it = owed_.begin(); it != owed_.end(); ++it) {
    if (seq.size() > it->start.size() && seq.substr(0, it->start.size()) == it->start &&
        seq.back() == it->final) {
      owed_.erase(it);
      return true;
    }
  }
  return false;
}

bool KeyDecoder::SkipControl() {
  while (!pending_.empty()) {
    const auto c = static_cast<unsigned char>(pending_[0]);
    if (!IsInner(c) && !IsFinal(c)) return true;  // broken: the byte is not the sequence's
    Drop(1);
    if (IsFinal(c)) {
      EndsAnOwedAnswer(skipped_head_ + char(c));
      return true;
    }
  }
  return false;
}

// A string ends with ST (ESC \), or BEL for OSC; CAN and SUB cancel it; any other ESC
// ends it and begins what follows.
bool KeyDecoder::SkipString() {
  while (!pending_.empty()) {
    const auto c = static_cast<unsigned char>(pending_[0]);
    if (c == 0x18 || c == 0x1a || (c == 0x07 && skip_ == Skip::kOsc)) {
      Drop(1);
      return true;
    }
    if (c == 0x1b) {
      if (pending_.size() < 2) return false;  // ST, or what follows the string?
      if (pending_[1] == '\\') Drop(2);
      return true;
    }
    Drop(1);
  }
  return false;
}

bool KeyDecoder::FinishSkipping() {
  if (skip_ == Skip::kNone) return true;
  if (skip_ == Skip::kControl ? SkipControl() : SkipString()) {
    skip_ = Skip::kNone;
    return true;
  }
  if (!flushed_) return false;  // it goes on in the next read
  // Cut off for good: what came of it is dropped (an ESC that began no ST too).
  skip_ = Skip::kNone;
  Drop(pending_.size());
  return true;
}

KeyDecoder::Wait KeyDecoder::Incomplete() const {
  if (!translate_ || flushed_) return Wait::kNothing;
  if (skip_ != Skip::kNone) return Wait::kSequence;
  if (pending_.empty() || pending_[0] != kEsc) return Wait::kNothing;
  const std::size_t n = pending_.size();
  const char second = n > 1 ? pending_[1] : '\0';
  // ESC or ESC [ alone: a key typed alone, or an answer owed beginning.
  if (n == 1 || (n == 2 && second == '[')) return owed_.empty() ? Wait::kKey : Wait::kSequence;
  if (second == 'O' || (second == '[' && pending_[2] == '['))
    return n < (second == 'O' ? 3u : 4u) ? Wait::kKey : Wait::kNothing;
  if (second != '[') return Wait::kNothing;
  return ControlSequenceLength(pending_) == 0 ? Wait::kSequence : Wait::kNothing;
}

std::optional<Key> KeyDecoder::Next() {
  for (;;) {
    if (!FinishSkipping()) return std::nullopt;
    if (pending_.empty()) {
      flushed_ = false;
      return std::nullopt;
    }
    const auto b = static_cast<std::uint8_t>(pending_[0]);
    if (!translate_ || b != 0x1b) {
      Drop(1);
      if (translate_ && b == 0x7f) return Key{8, 0};  // the Backspace key sends DEL
      return Key{b, 0};
    }
    if (Incomplete() != Wait::kNothing) return std::nullopt;
    if (const auto key = EscapeAtFront()) return key;
    // Else it was dropped: a sequence or string for no PC key, not typed as garbage.
  }
}

std::optional<Key> KeyDecoder::EscapeAtFront() {
  const std::size_t n = pending_.size();
  const char second = n > 1 ? pending_[1] : '\0';
  if (IntroducesString(second)) {
    Drop(2);
    skip_ = second == ']' ? Skip::kOsc : Skip::kString;
    return std::nullopt;
  }
  if (second == 'O' && n > 2) return TakeSequence(3);
  if (second == '[' && n > 2) {
    if (pending_[2] == '[') return TakeSequence(std::min<std::size_t>(4, n));  // Linux console
    return ControlSequence();
  }
  Drop(1);  // the Esc key alone (or as Alt+key): Esc, then what follows as typed
  return Key{27, 0};
}

std::optional<Key> KeyDecoder::ControlSequence() {
  const std::size_t len = ControlSequenceLength(pending_);
  if (len == kRunaway) {
    // Longer than any key: no key, dropped up to its final byte, in whatever reads.
    skipped_head_ = pending_.substr(0, 2 + kLongestKeySequence);
    Drop(skipped_head_.size());
    skip_ = Skip::kControl;
    return std::nullopt;
  }
  if (len == 0) {  // cut off for good (flushed): no key
    Drop(pending_.size());
    return std::nullopt;
  }
  return TakeSequence(len);
}

std::optional<Key> KeyDecoder::TakeSequence(std::size_t len) {
  const std::string_view seq = std::string_view(pending_).substr(0, len);
  // An answer owed, or a display's own key: no key of the program's.
  const bool taken = EndsAnOwedAnswer(seq) || (take_ != nullptr && take_(take_context_, seq));
  const auto key = taken ? std::nullopt : KeyFromEscapeSequence(seq);
  Drop(len);
  return key;
}

// ---- Keyboard ----

Keyboard::Keyboard() : tty_(isatty(STDIN_FILENO) == 1), decoder_(tty_) { InstallSignalHandlers(); }

Keyboard::~Keyboard() { Release(); }

void Keyboard::Engage() {
  if (!tty_ || KeyModesBorrowed()) return;
  termios found{};
  if (tcgetattr(STDIN_FILENO, &found) != 0) return;
  termios t = found;
  t.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl-C is still SIGINT
  t.c_iflag &= ~tcflag_t(ICRNL | INLCR | IXON);    // Enter reads as 13, Ctrl-S/Q as keys
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  BorrowKeyModes(found, t);
}

void Keyboard::Release() { GiveBackKeyModes(); }

bool Keyboard::CanAsk() const {
  if (!tty_ || isatty(STDOUT_FILENO) != 1) return false;
  struct stat in {
  }, out{};
  if (fstat(STDIN_FILENO, &in) != 0 || fstat(STDOUT_FILENO, &out) != 0) return false;
  // In the background, reading the terminal would stop the program.
  return in.st_rdev == out.st_rdev && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

namespace {
// The bytes of a request, whole; false when the terminal is gone.
bool WriteRequest(std::string_view request) {
  for (std::size_t done = 0; done < request.size();) {
    const ssize_t w = write(STDOUT_FILENO, request.data() + done, request.size() - done);
    if (w > 0)
      done += std::size_t(w);
    else if (w < 0 && errno == EINTR)
      continue;
    else
      return false;
  }
  return true;
}

long MillisecondsUntil(Clock::time_point t) {
  return long(std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count());
}
}  // namespace

std::optional<std::string> Keyboard::Ask(std::string_view request, std::string_view reply_start,
                                         char reply_final, std::chrono::milliseconds timeout) {
  if (!CanAsk()) return std::nullopt;
  Engage();
  if (!KeyModesBorrowed()) return std::nullopt;  // the answer would be echoed
  // Owed from now: an ending that comes before it waits it out, and it is not left for
  // the shell. An answer later than the wait is still owed for as long again.
  const auto deadline = Clock::now() + timeout;
  OweAnswer(reply_final, long(2 * timeout.count()));
  if (!WriteRequest(request)) {
    SettleAnswer();
    return std::nullopt;
  }
  std::string typed;
  auto reply = AwaitReply(typed, reply_start, reply_final, deadline);
  if (reply) {
    SettleAnswer();
  } else {
    decoder_.ExpectAnswer(reply_start, reply_final);
    answers_until_ = deadline + timeout;
  }
  decoder_.Feed(typed);  // the keys typed meanwhile, and any part of a late answer
  return reply;
}

std::optional<std::string> Keyboard::AwaitReply(std::string& typed, std::string_view reply_start,
                                                char reply_final, Clock::time_point deadline) {
  for (;;) {
    if (const auto found = FindReply(typed, reply_start, reply_final)) {
      std::string reply = typed.substr(found->at, found->length);
      typed.erase(found->at, found->length);
      return reply;
    }
    const long left = MillisecondsUntil(deadline);
    if (left <= 0 || PendingSignal() != 0 || ended_) return std::nullopt;
    ReadBytes(int(left), typed);
  }
}

bool Keyboard::ReadBytes(int timeout_ms, std::string& into) {
  if (ended_) return false;
  pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  const int r = poll(p, WakeFd() >= 0 ? 2 : 1, timeout_ms);
  if (r < 0) {
    if (errno == EINTR) return false;
    ended_ = true;
    return false;
  }
  if (p[0].revents & POLLNVAL) {  // no standard input at all
    ended_ = true;
    return false;
  }
  if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
  // A pipe or file is read one byte at a time, so that input the program does not ask for
  // is left to whoever reads it next (the next program of a script, say).
  char buf[256];
  const ssize_t n = read(STDIN_FILENO, buf, tty_ ? sizeof buf : 1);
  if (n > 0) {
    into.append(buf, std::size_t(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  ended_ = true;  // end of file, hang-up or a read error
  return false;
}

bool Keyboard::ReadAvailable(int timeout_ms) {
  std::string bytes;
  if (!ReadBytes(timeout_ms, bytes)) return false;
  decoder_.Feed(bytes);
  return true;
}

Clock::time_point Keyboard::HoldEnds(KeyDecoder::Wait waits) const {
  // A terminal sends a key's sequence whole: a lone Esc has nothing behind it within a
  // few ms. The rest of an answer or a string may take a slow link's time.
  constexpr auto kKeyWait = std::chrono::milliseconds(30);
  constexpr auto kSequenceWait = std::chrono::milliseconds(500);
  if (waits == KeyDecoder::Wait::kKey) return held_since_ + kKeyWait;
  return std::max(held_since_ + kSequenceWait,
                  decoder_.AnswerOwed() ? answers_until_ : Clock::time_point{});
}

void Keyboard::SettleAnswers() {
  if (decoder_.AnswerOwed() && Clock::now() >= answers_until_) decoder_.ForgetAnswers();
  if (!decoder_.AnswerOwed()) SettleAnswer();
}

Clock::time_point Keyboard::Hold(KeyDecoder::Wait waits) {
  if (!holding_ || held_at_ != decoder_.Consumed()) {  // bytes held anew
    holding_ = true;
    held_at_ = decoder_.Consumed();
    held_since_ = Clock::now();
  }
  return HoldEnds(waits);
}

void Keyboard::Decode() {
  for (;;) {
    while (auto k = decoder_.Next()) keys_.push_back(*k);
    SettleAnswers();
    const auto waits = decoder_.Incomplete();
    if (waits == KeyDecoder::Wait::kNothing) {
      holding_ = false;
      return;
    }
    const auto ends = Hold(waits);
    if (ended_ || Clock::now() >= ends) {
      decoder_.Flush();
      continue;
    }
    // The short wait is waited here; the long one by Wait (Waiting never blocks on it).
    if (waits == KeyDecoder::Wait::kSequence) return;
    if (!ReadAvailable(int(std::max(0L, MillisecondsUntil(ends))))) decoder_.Flush();
  }
}

int Keyboard::HoldLeftMs() const {
  if (!holding_) return -1;
  return int(std::max(0L, MillisecondsUntil(HoldEnds(decoder_.Incomplete()))));
}

bool Keyboard::Waiting() {
  Check();
  Engage();
  Decode();
  while (keys_.empty() && ReadAvailable(0)) Decode();
  return !keys_.empty() || ended_;
}

Key Keyboard::Wait() {
  Engage();
  for (;;) {
    Check();
    Decode();
    if (!keys_.empty()) {
      const Key k = keys_.front();
      keys_.pop_front();
      return k;
    }
    if (ended_) {
      throw Stop{kStatusInputEnded, std::string(ProgramName()) + ": keyboard input ended"};
    }
    ReadAvailable(HoldLeftMs());  // until a byte, the end, a signal, or a held sequence's time
  }
}

// ---- Text screen ----

void WriteLine(std::string_view line) {
  if (PendingSignal() != 0 && __fpending(stdout) == 0) {
    // The run is ending: a terminal that stopped reading must not hold it up.
    WriteEndingLine(STDOUT_FILENO, line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  if (std::fflush(stdout) == 0) return;
  const int error = errno;
  __fpurge(stdout);  // the lost line is not tried again at exit
  clearerr(stdout);
  ThrowIfStopped();  // a broken pipe's signal says it better
  throw OutputFailed(error);
}

ScreenWriter::ScreenWriter() : fd_(-1) {
  // A description of its own, non-blocking, on the same terminal: the flag would
  // otherwise be shared with the shell that started us.
  char name[256];
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) == 0)
    fd_ = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
}

ScreenWriter::~ScreenWriter() {
  if (fd_ >= 0) close(fd_);
}

void ScreenWriter::Cancel() { cancelled_ = true; }
void ScreenWriter::Resume() { cancelled_ = false; }

bool ScreenWriter::Write(std::string_view bytes, unsigned continued) {
  constexpr std::size_t kChunk = 16384;
  for (std::size_t done = 0; done < bytes.size();) {
    if (cancelled_ || fd_ < 0) return false;
    if (!BeginScreenWrite(continued)) return false;
    const ssize_t w = write(fd_, bytes.data() + done, std::min(kChunk, bytes.size() - done));
    EndScreenWrite();
    if (w > 0) {
      done += std::size_t(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 20);  // short, so that Cancel and the restore are seen soon
    } else {
      return false;  // the terminal is gone
    }
  }
  return true;
}

}  // namespace pc::tty
