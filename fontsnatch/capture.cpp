// capture.cpp - the capture run and its output file.
#include "fontsnatch/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bgi/bgi.h"
#include "fontfile/fontfile.h"
#include "pc/pc.h"

namespace fontsnatch {
namespace {

// The temporary file's name, kept where a signal handler can reach it.
char TempPath[] = "font.dat.XXXXXX";
volatile std::sig_atomic_t TempExists = 0;

// Signals that would end the program without unwinding (abort included): remove the
// temporary file, then end as the signal would have.
constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ, SIGABRT};
constexpr int kSignalCount = int(sizeof kFatalSignals / sizeof kFatalSignals[0]);

extern "C" void RemoveTempAndDie(int sig) {
  if (TempExists) ::unlink(TempPath);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// And for a std::exit from deeper down, which does not unwind either.
void RemoveTempAtExit() {
  if (TempExists) ::unlink(TempPath);
}

[[noreturn]] void Fatal(int error, const char* operation) {
  pc::WriteLine("Runtime error " + std::to_string(error) + " at " + operation + "(" +
                fontfile::kFileName + ").");
  throw pc::Stop{error, ""};
}

// font.dat being written: a temporary file that becomes font.dat only in Commit and is
// removed on every other way out.
class Output {
 public:
  Output() {
    static const bool at_exit = std::atexit(RemoveTempAtExit) == 0;
    (void)at_exit;
    std::strcpy(TempPath, "font.dat.XXXXXX");
    GuardSignals();
    fd_ = ::mkstemp(TempPath);
    if (fd_ < 0) {
      const int error = errno;
      UnguardSignals();
      Fatal(error, "Rewrite");
    }
    TempExists = 1;
    // mkstemp makes the file private; give it the mode a newly created font.dat gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) {
      const int error = errno;
      Discard();  // no destructor runs for a constructor that throws
      Fatal(error, "Rewrite");
    }
  }

  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  ~Output() { Discard(); }

  // One record: a 16-bit word, low byte first.
  void Write(std::uint16_t word) {
    const std::uint8_t record[2] = {std::uint8_t(word & 0xff), std::uint8_t(word >> 8)};
    ssize_t n;
    do n = ::write(fd_, record, sizeof record);
    while (n < 0 && errno == EINTR);
    if (n < 0) Fatal(errno, "Write");
    if (std::size_t(n) < sizeof record) Fatal(kShortWrite, "Write");
  }

  void Commit() {
    if (::fsync(fd_) != 0 && errno != EINVAL) Fatal(errno, "Close");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fatal(errno, "Close");
    // rename replaces whatever is named font.dat (a symlink too) in one step.
    if (::rename(TempPath, fontfile::kFileName) != 0) Fatal(errno, "Rename");
    TempExists = 0;
  }

 private:
  void Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (TempExists) ::unlink(TempPath);
    TempExists = 0;
    UnguardSignals();
  }

  void GuardSignals() {
    for (int i = 0; i < kSignalCount; ++i) {
      struct sigaction now{};
      guarded_[i] = false;
      if (::sigaction(kFatalSignals[i], nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
      struct sigaction guard{};
      guard.sa_handler = RemoveTempAndDie;
      sigemptyset(&guard.sa_mask);
      guarded_[i] = ::sigaction(kFatalSignals[i], &guard, nullptr) == 0;
    }
  }

  void UnguardSignals() {
    for (int i = 0; i < kSignalCount; ++i) {
      if (!guarded_[i]) continue;
      struct sigaction plain{};
      plain.sa_handler = SIG_DFL;
      sigemptyset(&plain.sa_mask);
      ::sigaction(kFatalSignals[i], &plain, nullptr);
      guarded_[i] = false;
    }
  }

  int fd_ = -1;
  bool guarded_[kSignalCount] = {};
};

}  // namespace

int RunCapture() {
  {
    Output out;
    int driver = bgi::Detect;
    int mode = 0;
    bgi::InitGraph(driver, mode, "");  // a failure shows at the first drawing call
    bgi::SetColor(1);
    bgi::SetFillStyle(bgi::SolidFill, 0);
    for (int c = 0; c <= 255; ++c) {
      const char text[1] = {static_cast<char>(c)};
      bgi::OutTextXY(0, 0, std::string_view(text, 1));
      for (int x = 0; x <= 7; ++x)
        for (int y = 0; y <= 7; ++y) out.Write(bgi::GetPixel(x, y));
      bgi::Bar(0, 0, 10, 10);  // the cell and a margin, so nothing survives into the next
    }
    out.Commit();
  }
  bgi::CloseGraph();
  pc::WriteLine("Font Snaching complete...");
  pc::ReadKey();
  return 0;
}

}  // namespace fontsnatch
