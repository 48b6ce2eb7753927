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
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&blocked, sig);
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
    case 'P': case 'Q': case 'R': case 'S': return keymap::FunctionKey(1 + (final - 'P'));
    default: return std::nullopt;
  }
}

// The named key of a complete escape sequence (starting with ESC).
std::optional<Named> NamedFromEscapeSequence(std::string_view seq) {
  if (seq.size() < 3 || seq[0] != '\x1b') return std::nullopt;
  const char final = seq.back();
  if (seq[1] == 'O' && seq.size() == 3) {  // SS3: application cursor keys, F1-F4
    if (final == 'M') return Named::kEnter;  // keypad Enter
    return CursorOrFunctionKey(final);
  }
  if (seq[1] != '[') return std::nullopt;
  if (seq.size() == 4 && seq[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (final >= 'A' && final <= 'E') return keymap::FunctionKey(1 + (final - 'A'));
    return std::nullopt;
  }
  // CSI: parameters (digits and ';'), then the final byte; modifiers are ignored.
  const std::string_view params = seq.substr(2, seq.size() - 3);
  int first = 0;
  bool have_first = false;
  for (char c : params) {
    if (c == ';') break;
    if (c < '0' || c > '9') return std::nullopt;
    first = first * 10 + (c - '0');
    have_first = true;
    if (first > 1000) return std::nullopt;
  }
  if (final != '~') return CursorOrFunctionKey(final);
  if (!have_first) return std::nullopt;
  switch (first) {
    case 1: case 7: return Named::kHome;
    case 2: return Named::kInsert;
    case 3: return Named::kDelete;
    case 4: case 8: return Named::kEnd;
    case 5: return Named::kPageUp;
    case 6: return Named::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return keymap::FunctionKey(first - 10);
    case 17: case 18: case 19: case 20: case 21: return keymap::FunctionKey(first - 11);
    case 23: return Named::kF11;
    case 24: return Named::kF12;
    default: return std::nullopt;
  }
}
}  // namespace

std::optional<Key> KeyFromEscapeSequence(std::string_view seq) {
  if (const auto named = NamedFromEscapeSequence(seq)) return keymap::ToPc(*named);
  return std::nullopt;
}

namespace {
// Length of the escape sequence at the start of `s` (which starts with ESC), 0 when it is
// not complete yet, npos when ESC starts no sequence (a lone Esc, or Alt+key).
std::size_t SequenceLength(std::string_view s) {
  if (s.size() < 2) return 0;
  if (s[1] == 'O') return s.size() < 3 ? 0 : 3;
  if (s[1] != '[') return std::string_view::npos;
  if (s.size() >= 3 && s[2] == '[') return s.size() < 4 ? 0 : 4;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7e) return i + 1;        // final byte
    if (c < 0x20 || c > 0x3f) return i;              // broken: end it before this byte
  }
  return s.size() > 16 ? s.size() : 0;               // runaway sequences are dropped
}
}  // namespace

bool KeyDecoder::Incomplete() const {
  return translate_ && !flushed_ && !pending_.empty() && pending_[0] == '\x1b' &&
         SequenceLength(pending_) == 0;
}

std::optional<Key> KeyDecoder::Next() {
  while (!pending_.empty()) {
    const auto b = static_cast<std::uint8_t>(pending_[0]);
    if (!translate_) {
      pending_.erase(0, 1);
      return Key{b, 0};
    }
    if (b == 0x1b) {
      std::size_t len = SequenceLength(pending_);
      if (len == 0 && !flushed_) return std::nullopt;  // wait for the rest
      if (len == 0 || len == std::string_view::npos) {
        pending_.erase(0, 1);
        flushed_ = false;
        return Key{27, 0};
      }
      const std::string_view seq = std::string_view(pending_).substr(0, len);
      const bool taken = take_ != nullptr && take_(take_context_, seq);
      const auto key = taken ? std::nullopt : KeyFromEscapeSequence(seq);
      pending_.erase(0, len);
      flushed_ = false;
      if (key) return key;
      continue;  // a sequence for no PC key: dropped whole, not typed as garbage
    }
    pending_.erase(0, 1);
    if (b == 0x7f) return Key{8, 0};  // the Backspace key sends DEL
    return Key{b, 0};
  }
  flushed_ = false;
  return std::nullopt;
}

// ---- Keyboard ----

Keyboard::Keyboard() : tty_(isatty(STDIN_FILENO) == 1), decoder_(tty_) {
  InstallSignalHandlers();
}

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
  struct stat in {}, out {};
  if (fstat(STDIN_FILENO, &in) != 0 || fstat(STDOUT_FILENO, &out) != 0) return false;
  // In the background, reading the terminal would stop the program.
  return in.st_rdev == out.st_rdev && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

std::optional<std::string> Keyboard::Ask(std::string_view request, std::string_view reply_start,
                                         char reply_final, std::chrono::milliseconds timeout) {
  if (!CanAsk()) return std::nullopt;
  Engage();
  if (!KeyModesBorrowed()) return std::nullopt;  // the answer would be echoed
  for (std::size_t done = 0; done < request.size();) {
    const ssize_t w = write(STDOUT_FILENO, request.data() + done, request.size() - done);
    if (w > 0) done += std::size_t(w);
    else if (w < 0 && errno == EINTR) continue;
    else return std::nullopt;
  }
  // The answer: reply_start, parameter bytes, reply_final; anything else is typed keys.
  auto find_reply = [&](std::string_view raw) -> std::optional<std::pair<std::size_t, std::size_t>> {
    for (std::size_t at = raw.find(reply_start); at != std::string_view::npos;
         at = raw.find(reply_start, at + 1)) {
      for (std::size_t i = at + reply_start.size(); i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c == static_cast<unsigned char>(reply_final)) return std::pair(at, i + 1 - at);
        if (c < 0x20 || c > 0x3f) break;
      }
    }
    return std::nullopt;
  };
  std::string raw;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (const auto found = find_reply(raw)) {
      std::string reply = raw.substr(found->first, found->second);
      raw.erase(found->first, found->second);
      decoder_.Feed(raw);
      return reply;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || PendingSignal() != 0) break;
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    if (poll(p, WakeFd() >= 0 ? 2 : 1, int(left.count())) <= 0) continue;
    if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buf[256];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      raw.append(buf, std::size_t(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = true;
      break;
    }
  }
  decoder_.Feed(raw);  // a late answer is dropped by the decoder as a sequence of no key
  return std::nullopt;
}

bool Keyboard::ReadAvailable(int timeout_ms) {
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
    decoder_.Feed(std::string_view(buf, std::size_t(n)));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  ended_ = true;  // end of file, hang-up or a read error
  return false;
}

void Keyboard::Decode() {
  for (;;) {
    while (auto k = decoder_.Next()) keys_.push_back(*k);
    if (!decoder_.Incomplete()) return;
    // A terminal sends a whole sequence at once; a lone Esc has nothing behind it.
    if (!ReadAvailable(30)) decoder_.Flush();
  }
}

bool Keyboard::Waiting() {
  Check();
  Engage();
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
    ReadAvailable(-1);  // blocks until a byte, the end, or a signal
  }
}

// ---- Text screen ----

void WriteLine(std::string_view line) {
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
