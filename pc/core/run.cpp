// run.cpp - pc::Run and the signal handlers it installs: every way a run ends, and what
// the run borrowed from the terminal given back on each. The order of an ending is in
// docs/architecture.md ("Endings"); what is borrowed, in run.h.
//
// Two kinds of handled signals:
//   - endings (SIGINT, SIGTERM, SIGHUP, SIGPIPE, ...): the first one is only noted, and
//     wakes any wait; the main thread's next platform call throws its Stop back to
//     pc::Run, which ends the run in order and then raises the signal again. A second
//     one, the program not having come back yet, ends the process from the handler
//     (unless stops are held: then it waits for the held step like the first).
//   - fatal signals (SIGQUIT, SIGSEGV, SIGABRT, ...): from the handler at once.
// From a handler only async-signal-safe work is done: the AtFatalSignal actions, the
// terminal given back, the signal raised again.
#include "pc/core/run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio_ext.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "pc/core/backend.h"
#include "pc/pc.h"

namespace pc {
namespace {

// ---- State the handlers touch: lock-free atomics and fixed arrays only ----

std::atomic<int> g_signal{0};  // the first signal that asked the run to stop
std::atomic<int> g_hold{0};    // stops held: a pending signal is not thrown yet
int g_wake[2] = {-1, -1};      // readable once a signal arrived; never drained

termios g_found{};                 // standard input's modes as found (set while unborrowed)
termios g_keys{};                  // the modes for single keys
std::atomic<int> g_modes{0};       // 1: standard input has the modes for single keys
std::atomic<int> g_read_keys{0};   // 1: the run took keys from the terminal
std::atomic<int> g_owed_final{0};  // an answer owed: its final byte
std::atomic<long long> g_owed_until_ns{0};  // and until when (CLOCK_MONOTONIC)

// The bytes that give the screen back, in two slots: a new registration goes to the slot
// not published, so a handler never reads one half written.
char g_screen_bytes[2][kScreenRestoreMax];
std::atomic<unsigned> g_screen{0};  // 0: nothing borrowed; else slot << 16 | length
unsigned g_screen_next = 0;
std::atomic<unsigned> g_continued{0};  // times continued after Ctrl-Z
// A display's writer and the giving back (BeginScreenWrite): a write() in progress, and
// the screen given back since the last registration or continuation.
std::atomic<int> g_screen_writing{0};
std::atomic<int> g_screen_out{0};
// A description of standard output's terminal of our own that never blocks: the give-back
// is written through it with a bounded wait, so that a terminal that stopped reading
// cannot hold up an ending (-1: standard output itself).
std::atomic<int> g_screen_fd{-1};
std::atomic<int> g_stalled{0};  // 1: a bounded write gave up; the next ones do not wait

constexpr int kMaxActions = 16;
void (*g_exit_actions[kMaxActions])() = {};
int g_exit_count = 0;
std::atomic<bool> g_exit_ran{false};   // this run's AtExit actions have run
std::atomic<bool> g_skip_exit{false};  // end with _exit: exit handlers would hang
void (*g_fatal_actions[kMaxActions])() = {};
std::atomic<int> g_fatal_count{0};

struct sigaction g_previous[NSIG];  // each handled signal's action before ours

enum class Kind { kEnding, kFatal };
struct Handled {
  int sig;
  Kind kind;
  bool even_if_ignored;  // Ctrl-C and SIGTERM end the program however it was started
};
constexpr Handled kHandled[] = {
    {SIGINT, Kind::kEnding, true},   {SIGTERM, Kind::kEnding, true},
    {SIGHUP, Kind::kEnding, false},  {SIGPIPE, Kind::kEnding, false},
    {SIGALRM, Kind::kEnding, false}, {SIGUSR1, Kind::kEnding, false},
    {SIGUSR2, Kind::kEnding, false}, {SIGVTALRM, Kind::kEnding, false},
    {SIGPROF, Kind::kEnding, false}, {SIGIO, Kind::kEnding, false},
    {SIGPWR, Kind::kEnding, false},  {SIGSTKFLT, Kind::kEnding, false},
    {SIGQUIT, Kind::kFatal, false},  {SIGSEGV, Kind::kFatal, false},
    {SIGBUS, Kind::kFatal, false},   {SIGFPE, Kind::kFatal, false},
    {SIGILL, Kind::kFatal, false},   {SIGABRT, Kind::kFatal, false},
    {SIGTRAP, Kind::kFatal, false},  {SIGSYS, Kind::kFatal, false},
    {SIGXCPU, Kind::kFatal, false},  {SIGXFSZ, Kind::kFatal, false},
};

// ---- Async-signal-safe pieces ----

// Writes what it can of `p` within two seconds of waiting for a terminal that takes
// nothing (and without waiting while the last write gave up so); false when cut short.
bool WriteAll(int fd, const char* p, std::size_t n) {
  constexpr int kMostWaits = 100;  // of 20 ms
  int waits = g_stalled.load() != 0 ? kMostWaits : 0;
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= std::size_t(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN && ++waits <= kMostWaits) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 20);
    } else {
      if (w < 0 && errno == EAGAIN) g_stalled.store(1);
      return false;  // a terminal that is gone or stalled: nothing more to give back there
    }
  }
  g_stalled.store(0);  // it takes output again
  return true;
}

void Wake() {
  if (g_wake[1] < 0) return;
  const char c = 1;
  [[maybe_unused]] const ssize_t n = write(g_wake[1], &c, 1);
}

void RunFatalActions() {
  const int n = g_fatal_count.load();
  for (int i = n - 1; i >= 0; --i) g_fatal_actions[i]();
}

// Delivers `sig` now under its action in force, even from inside its own handler (where
// it is blocked).
void RaiseUnblocked(int sig) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

// The signal again, now with its default action: the process ends as that signal ends it.
[[noreturn]] void DieBy(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  RaiseUnblocked(sig);
  _exit(128 + sig);  // not reached for the signals handled here
}

[[noreturn]] void EndNow(int sig) {
  RunFatalActions();
  GiveBackTerminal();
  DieBy(sig);
}

void OnEnding(int sig) {
  const int saved_errno = errno;
  int none = 0;
  if (!g_signal.compare_exchange_strong(none, sig)) {
    // A broken pipe while the run is already ending is only the write failing; and a
    // held step (replacing a file, then saying so) waits for nothing, so it is let
    // finish: cut in two, the file would be replaced without a word.
    if (sig == SIGPIPE || g_hold.load() != 0) {
      errno = saved_errno;
      return;
    }
    EndNow(sig);  // the program has not come back to the platform since the first one
  }
  Wake();
  errno = saved_errno;
}

bool IsFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void OnFatal(int sig, siginfo_t* info, void*) {
  RunFatalActions();
  GiveBackTerminal();
  // The action the signal had before ours: the default (a core dump), or a handler that
  // was there first (a sanitizer's report).
  struct sigaction previous = g_previous[sig];
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)
    previous.sa_handler = SIG_DFL;
  sigaction(sig, &previous, nullptr);
  // A fault happens again when the handler returns, at the same place, under that action.
  if (info != nullptr && info->si_code > 0 && IsFault(sig)) return;
  RaiseUnblocked(sig);
  DieBy(sig);  // the earlier handler came back
}

// A description of `fd`'s terminal of our own that never blocks (the flag is not shared
// with the shell's); -1 when `fd` is no terminal.
int OpenNonBlocking(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

// An answer the terminal still owes is read (while the keys are still unechoed) up to its
// final byte, or until it is no longer awaited; what is read goes with the keys not read.
void WaitOutAnswer() {
  const int final = g_owed_final.exchange(0);
  if (final == 0 || g_modes.load() == 0 || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  const long long until = g_owed_until_ns.load();
  for (;;) {
    const long long left = until - MonotonicNs();
    if (left <= 0) return;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int r = poll(&in, 1, int(left / 1'000'000) + 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (in.revents & POLLIN) == 0) return;
    char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0 || std::memchr(bytes, final, std::size_t(n)) != nullptr) return;
  }
}

void WriteScreenRestore(unsigned screen) {
  // A picture being written from another thread first finishes its write (a bounded
  // wait, in case that terminal has stalled): no byte of it comes after ours.
  g_screen_out.store(1);
  for (int i = 0; i < 250 && g_screen_writing.load() != 0; ++i) {
    const timespec ms{0, 1'000'000};
    nanosleep(&ms, nullptr);
  }
  termios t;
  const int own = g_screen_fd.load();
  const int fd = own >= 0 ? own : STDOUT_FILENO;
  // CAN ends an escape sequence that a frame being written was cut off in.
  if (tcgetattr(STDOUT_FILENO, &t) == 0) WriteAll(fd, "\x18", 1);
  WriteAll(fd, g_screen_bytes[screen >> 16], screen & 0xffff);
}

// Ctrl-Z: the shell gets its terminal back (modes and screen) while we are stopped; we
// take the modes again when continued, and the display that borrowed the screen takes it
// again when it sees TimesContinued change.
void OnStop(int) {
  const int saved_errno = errno;
  const bool had = g_modes.exchange(0) != 0;
  if (const unsigned screen = g_screen.load(); screen != 0) WriteScreenRestore(screen);
  if (had) tcsetattr(STDIN_FILENO, TCSANOW, &g_found);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &action, nullptr);
  RaiseUnblocked(SIGTSTP);  // stops here until SIGCONT
  action.sa_handler = OnStop;
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
  if (had) {
    g_modes.store(1);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &g_keys) != 0) g_modes.store(0);
  }
  g_continued.fetch_add(1);  // before writers may go on: what they were drawing is stale
  g_screen_out.store(0);
  errno = saved_errno;
}

// ---- The ordinary side ----

// The names of the other ending signals, for the message (no C library call names them
// everywhere the platform is built).
constexpr std::pair<int, const char*> kOtherEndings[] = {
    {SIGALRM, "ALRM"}, {SIGUSR1, "USR1"}, {SIGUSR2, "USR2"}, {SIGVTALRM, "VTALRM"},
    {SIGPROF, "PROF"}, {SIGIO, "IO"},     {SIGPWR, "PWR"},   {SIGSTKFLT, "STKFLT"},
};

std::string SignalMessage(int sig) {
  const std::string name = ProgramName();
  switch (sig) {
    case SIGINT: return name + ": interrupted";
    case SIGTERM: return name + ": terminated";
    case SIGHUP: return name + ": hung up";
    case SIGPIPE: return "";  // as any program at the head of a pipe: silently
    default: {
      for (const auto& [number, abbrev] : kOtherEndings)
        if (number == sig) return name + ": stopped by SIG" + abbrev;
      return name + ": stopped by signal " + std::to_string(sig);
    }
  }
}

Stop StopFor(int sig) { return Stop{128 + sig, SignalMessage(sig), sig}; }

void RunExitActions() {
  if (g_exit_ran.exchange(true)) return;
  for (int i = g_exit_count - 1; i >= 0; --i) {
    try {
      g_exit_actions[i]();
    } catch (...) {
      // An action that fails must not keep the others, or the terminal, from their turn.
    }
  }
}

void AtExitEnding() {
  try {
    ShutdownBackend();
  } catch (...) {}
  RunExitActions();
  std::fflush(stdout);
  GiveBackTerminal();
}

void TooManyActions(const char* what) {
  std::fprintf(stderr, "pc: %s: more than %d actions; this one is not kept\n", what, kMaxActions);
}

#ifdef __EMSCRIPTEN__
void UseOwnSignalStack() {}  // the browser has no alternate signal stacks
#else
// A stack of its own for the fatal handlers, so that a stack overflow is handled too
// (unless someone, a sanitizer say, set one up already).
void UseOwnSignalStack() {
  static char alt_stack[64 * 1024];
  stack_t old{};
  if (sigaltstack(nullptr, &old) == 0 && (old.ss_flags & SS_DISABLE) != 0) {
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
  }
}
#endif

int Finish(Stop end) {
  try {
    ShutdownBackend();
  } catch (const Stop& s) {
    if (end.status == 0 && end.signal == 0) end = s;
  } catch (...) {}
  RunExitActions();
  if (std::fflush(stdout) != 0) {
    const int error = errno;
    __fpurge(stdout);  // nothing left to retry at exit
    if (end.status == 0 && end.signal == 0) end = OutputFailed(error);
  }
  ReleaseStops();
  GiveBackTerminal();
  if (!end.message.empty()) WriteEndingLine(STDERR_FILENO, end.message);
  // A signal that arrived while the run was ending ends it too.
  const int late = g_signal.load();
  if (end.signal == 0 && late != 0) {
    end = StopFor(late);
    if (!end.message.empty()) WriteEndingLine(STDERR_FILENO, end.message);
  }
  std::fflush(stderr);
  if (end.signal != 0) DieBy(end.signal);
  if (g_skip_exit.load()) {
    std::fflush(nullptr);
    _exit(end.status);
  }
  return end.status;
}

}  // namespace

const char* ProgramName() {
  return program_invocation_short_name != nullptr && *program_invocation_short_name != '\0'
             ? program_invocation_short_name
             : "pc";
}

Stop OutputFailed(int error) {
  return Stop{kStatusOutputFailed,
              std::string(ProgramName()) + ": cannot write to standard output: " + strerror(error)};
}

// ---- Signals ----

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
#ifndef __EMSCRIPTEN__  // the page's standard streams are its own, and no signal arrives there
  // A closed standard stream would be taken over by the next file opened (our own wake
  // pipe, say); give it /dev/null instead: closed input reads as ended input.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int nul = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (nul >= 0 && nul != fd) {
        dup2(nul, fd);
        close(nul);
      }
    }
  }
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
#endif
  // The machine state first, so that it outlives the exit handler that shuts its backend down.
  CurrentBackend();
  std::atexit(AtExitEnding);
#ifndef __EMSCRIPTEN__  // the browser's C library has no at_quick_exit (and no terminal)
  std::at_quick_exit(AtExitEnding);  // quick_exit gives the terminal back as exit does
#endif
  UseOwnSignalStack();
  for (const Handled& h : kHandled) {
    struct sigaction now {};
    if (sigaction(h.sig, nullptr, &now) != 0) continue;
    const bool ignored = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
    if (ignored && !h.even_if_ignored) continue;  // nohup, a shell's trap '' PIPE, ...
    g_previous[h.sig] = now;
    struct sigaction ours {};
    sigemptyset(&ours.sa_mask);
    if (h.kind == Kind::kEnding) {
      ours.sa_handler = OnEnding;
      ours.sa_flags = 0;  // no SA_RESTART: a blocked wait returns and looks at the flag
    } else {
      ours.sa_sigaction = OnFatal;
      ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigfillset(&ours.sa_mask);  // no ending signal cuts into the giving back
    }
    sigaction(h.sig, &ours, nullptr);
  }
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
}

void SkipExitHandlers() { g_skip_exit.store(true); }

void WriteEndingLine(int fd, std::string_view line) {
  std::FILE* stream = fd == STDOUT_FILENO ? stdout : fd == STDERR_FILENO ? stderr : nullptr;
  if (stream != nullptr) std::fflush(stream);
  std::string bytes(line);
  bytes += '\n';
  int own = fd == STDOUT_FILENO ? g_screen_fd.load() : -1;
  if (own < 0) {
    own = OpenNonBlocking(fd);
    if (fd == STDOUT_FILENO && own >= 0) g_screen_fd.store(own);
  }
  WriteAll(own >= 0 ? own : fd, bytes.data(), bytes.size());
  if (own >= 0 && fd != STDOUT_FILENO) close(own);
}

void RaiseInterrupt() { OnEnding(SIGINT); }  // a second one ends the program as in a terminal

int PendingSignal() { return g_signal.load(); }

void ThrowIfStopped() {
  const int sig = g_signal.load();
  if (sig == 0 || g_hold.load() != 0) return;
  throw StopFor(sig);
}

int WakeFd() { return g_wake[0]; }

void WakeWaits() { Wake(); }

// The signals that end the process from their handler (a crash, SIGQUIT, a kill from
// outside) are blocked while stops are held, and come when they are released; the
// other threads block them all along.
sigset_t g_hold_mask;

void HoldStops() {
  ThrowIfStopped();
  if (g_hold.load() != 0) return;
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &g_hold_mask);
  g_hold.store(1);
}

void ReleaseStops() {
  if (g_hold.exchange(0) != 0) pthread_sigmask(SIG_SETMASK, &g_hold_mask, nullptr);
}

// ---- Actions ----

void AtExit(void (*action)()) {
  if (action == nullptr) return;
  for (int i = 0; i < g_exit_count; ++i)
    if (g_exit_actions[i] == action) return;
  if (g_exit_count == kMaxActions) return TooManyActions("AtExit");
  g_exit_actions[g_exit_count++] = action;
}

void AtFatalSignal(void (*action)()) {
  if (action == nullptr) return;
  const int n = g_fatal_count.load();
  for (int i = 0; i < n; ++i)
    if (g_fatal_actions[i] == action) return;
  if (n == kMaxActions) return TooManyActions("AtFatalSignal");
  g_fatal_actions[n] = action;  // in place before it is counted: a handler sees it whole
  g_fatal_count.store(n + 1);
}

// ---- The terminal ----

void SetScreenRestore(std::string_view bytes) {
  if (bytes.size() > kScreenRestoreMax) {
    std::fprintf(stderr, "%s: a screen restore of %zu bytes refused (at most %zu)\n", ProgramName(),
                 bytes.size(), kScreenRestoreMax);
    return;
  }
  if (bytes.empty()) {
    g_screen.store(0);
    return;
  }
  if (g_screen_fd.load() < 0) g_screen_fd.store(OpenNonBlocking(STDOUT_FILENO));
  const unsigned slot = g_screen_next;
  g_screen_next ^= 1;
  std::memcpy(g_screen_bytes[slot], bytes.data(), bytes.size());
  g_screen.store(slot << 16 | unsigned(bytes.size()));
  g_screen_out.store(0);
}

void GiveBackScreen() {
  if (const unsigned screen = g_screen.exchange(0); screen != 0) WriteScreenRestore(screen);
}

bool BeginScreenWrite(unsigned continued) {
  g_screen_writing.store(1);  // before the look: a giving back from now on waits for us
  if (g_screen_out.load() == 0 && g_continued.load() == continued) return true;
  g_screen_writing.store(0);
  return false;
}

void EndScreenWrite() { g_screen_writing.store(0); }

bool BorrowKeyModes(const termios& found, const termios& keys) {
  if (g_modes.load() != 0) return true;
  g_found = found;
  g_keys = keys;
  g_modes.store(1);  // before the change: a signal right after it must find it recorded
  if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) {
    g_modes.store(0);
    return false;
  }
  g_read_keys.store(1);
  return true;
}

bool KeyModesBorrowed() { return g_modes.load() != 0; }

void OweAnswer(char final, long ms) {
  g_owed_final.store(0);
  g_owed_until_ns.store(MonotonicNs() + (long long)ms * 1'000'000);
  g_owed_final.store(static_cast<unsigned char>(final));
}

void SettleAnswer() { g_owed_final.store(0); }

unsigned TimesContinued() { return g_continued.load(); }

void GiveBackKeyModes() {
  WaitOutAnswer();  // while the keys are unechoed: the answer must not show
  if (g_modes.exchange(0) != 0) tcsetattr(STDIN_FILENO, TCSANOW, &g_found);
}

void GiveBackTerminal() {
  const int saved_errno = errno;
  // A run that went to the background still gives the modes back, without being stopped
  // for touching a terminal it does not own.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  GiveBackScreen();
  GiveBackKeyModes();
  // Keys typed beyond what the run read are not the shell's: discard them, unless the
  // shell has the terminal already (a run ended in the background).
  if (g_read_keys.exchange(0) != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp())
    tcflush(STDIN_FILENO, TCIFLUSH);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved_errno;
}

// ---- The run ----

int Run(int (*body)()) {
  InstallSignalHandlers();
  g_exit_ran.store(false);
  Stop end{0, ""};
  try {
    if (body == nullptr) throw Stop{kStatusMisuse, "pc: Run was given no program"};
    end.status = body();
    ThrowIfStopped();  // a stop asked for after the program's last platform call
  } catch (const Stop& stop) { end = stop; } catch (const std::exception& e) {
    end = Stop{kStatusMisuse, std::string(ProgramName()) + ": " + e.what()};
  } catch (...) {
    end = Stop{kStatusMisuse, "pc: the program threw an exception that is not a std::exception"};
  }
  return Finish(std::move(end));
}

}  // namespace pc
