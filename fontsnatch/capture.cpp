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
#include "pc/capture_file.h"
#include "pc/pc.h"

namespace fontsnatch {
namespace {

// The temporary file's name, kept where a signal handler can reach it.
char TempPath[] = "font.dat.XXXXXX";
volatile std::sig_atomic_t TempExists = 0;

// For the endings that do not unwind: std::exit from deeper down, a second Ctrl-C, a
// crash. Async-signal-safe.
void RemoveTemp() {
  if (TempExists) ::unlink(TempPath);
}

[[noreturn]] void Fatal(int error, const char* operation) {
  pc::WriteLine("Runtime error " + std::to_string(error) + " at " + operation + "(" +
                fontfile::kFileName + ").");
  throw pc::Stop{error, ""};
}

// Stops held for a step that must be done whole (see pc::HoldStops), let go on every way out.
struct StopsHeld {
  StopsHeld() { pc::HoldStops(); }
  ~StopsHeld() { pc::ReleaseStops(); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;
};

// font.dat being written: a temporary file that becomes font.dat only in Commit and is
// removed on every other way out.
class Output {
 public:
  Output() {
    pc::AtExit(RemoveTemp);
    pc::AtFatalSignal(RemoveTemp);
    std::strcpy(TempPath, "font.dat.XXXXXX");
    {
      // No signal between the file's creation and its being known to RemoveTemp.
      const StopsHeld held;
      fd_ = ::mkstemp(TempPath);
      if (fd_ >= 0) TempExists = 1;
    }
    if (fd_ < 0) Fatal(errno, "Rewrite");
    // mkstemp makes the file private; give it the mode a newly created font.dat gets.
    if (::fchmod(fd_, pc::capture::NewFileMode()) != 0) {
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

  // Flushed and closed: complete on the disk, still under its temporary name.
  void Close() {
    if (::fsync(fd_) != 0 && errno != EINVAL) Fatal(errno, "Close");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fatal(errno, "Close");
  }

  // rename replaces whatever is named font.dat (a symlink too) in one step.
  void Commit() {
    if (::rename(TempPath, fontfile::kFileName) != 0) Fatal(errno, "Rename");
    TempExists = 0;
  }

 private:
  void Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (TempExists) ::unlink(TempPath);
    TempExists = 0;
  }

  int fd_ = -1;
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
    out.Close();
    bgi::CloseGraph();
    // A run interrupted before this point leaves the earlier font.dat as it was; one
    // interrupted after it has said the capture is complete, and the file is in place.
    const StopsHeld held;
    out.Commit();
    pc::WriteLine("Font Snaching complete...");
  }
  pc::ReadKey();
  return 0;
}

}  // namespace fontsnatch
