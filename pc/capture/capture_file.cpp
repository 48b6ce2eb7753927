// capture_file.cpp - temporary files and their final names; see pc/capture_file.h.
#include "pc/capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pc/pc.h"

namespace pc::capture {
namespace {

mode_t ProcessUmask() {
  static const mode_t mask = [] {
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      unsigned value = 0;
      while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
          std::fclose(f);
          return mode_t(value);
        }
      }
      std::fclose(f);
    }
    return mode_t(022);
  }();
  return mask;
}

// The temporary files that exist now, where a signal handler can reach them: the endings
// that run nothing but the handler (a crash, SIGQUIT, a second Ctrl-C) remove them too.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a path
  char path[PATH_MAX];
};
constexpr int kSlots = 32;  // a recording and the screenshots being written
Slot g_slots[kSlots];

// Async-signal-safe.
int RemoveTemporaries() {
  int removed = 0;
  for (Slot& slot : g_slots)
    if (slot.state.load() == 2 && ::unlink(slot.path) == 0) ++removed;
  return removed;
}

void RemoveTemporariesAction() { RemoveTemporaries(); }

int Remember(const std::string& path) {
  static const bool installed = (pc::AtFatalSignal(RemoveTemporariesAction), true);
  (void)installed;
  if (path.size() >= PATH_MAX) return -1;  // mkstemps took it, so it will not happen
  for (int i = 0; i < kSlots; ++i) {
    int free = 0;
    if (!g_slots[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].state.store(2);
    return i;
  }
  return -1;  // more at once than there are slots: that one only goes at the ordinary endings
}

void Forget(int slot) {
  if (slot >= 0) g_slots[slot].state.store(0);
}

}  // namespace

mode_t NewFileMode() { return 0666 & ~ProcessUmask(); }

int TempFile::RemoveAllUnnamed() { return RemoveTemporaries(); }

std::optional<TempFile> TempFile::Create(const std::string& folder, std::string& error) {
  std::string pattern = (folder.empty() ? std::string(".") : folder) + "/.capture-XXXXXX.tmp";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = mkstemps(buf.data(), 4);  // O_CREAT | O_EXCL: never an existing file
  if (fd < 0) {
    error = "cannot write into " + folder + ": " + std::strerror(errno);
    return std::nullopt;
  }
  ::fchmod(fd, NewFileMode());  // mkstemp's 0600 is for secrets, not pictures
  TempFile file(std::string(buf.data()), fd);
  file.slot_ = Remember(file.path_);
  return file;
}

TempFile::TempFile(TempFile&& o) noexcept
    : path_(std::move(o.path_)), fd_(o.fd_), stream_(o.stream_), named_(o.named_), slot_(o.slot_) {
  o.fd_ = -1;
  o.stream_ = nullptr;
  o.named_ = true;  // nothing left for the moved-from one to remove
  o.slot_ = -1;
}

TempFile& TempFile::operator=(TempFile&& o) noexcept {
  if (this != &o) {
    Close();
    if (!named_) ::unlink(path_.c_str());
    Forget(slot_);
    path_ = std::move(o.path_);
    fd_ = o.fd_;
    stream_ = o.stream_;
    named_ = o.named_;
    slot_ = o.slot_;
    o.fd_ = -1;
    o.stream_ = nullptr;
    o.named_ = true;
    o.slot_ = -1;
  }
  return *this;
}

TempFile::~TempFile() {
  Close();
  if (!named_) ::unlink(path_.c_str());
  Forget(slot_);
}

std::FILE* TempFile::Stream() {
  if (stream_ == nullptr && fd_ >= 0) {
    stream_ = ::fdopen(fd_, "wb");
    if (stream_ != nullptr) fd_ = -1;
  }
  return stream_;
}

int TempFile::TakeDescriptor() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool TempFile::Close() {
  bool ok = true;
  if (stream_ != nullptr) {
    ok = std::ferror(stream_) == 0;
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
  }
  if (fd_ >= 0) {
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
  }
  return ok;
}

bool TempFile::ReplaceAs(const std::string& path) {
  if (::rename(path_.c_str(), path.c_str()) != 0) return false;
  named_ = true;
  return true;
}

namespace {
#if defined(RENAME_NOREPLACE)
bool RenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}
#else
// A system without that rename (WebAssembly's): no way to name a file without the risk
// of replacing another.
bool RenameNoReplace(const char*, const char*) {
  errno = ENOSYS;
  return false;
}
#endif
}  // namespace

void TempFile::Unname(const std::string& path) {
  // Back under the temporary name, which nobody else takes (mkstemps chose it at random).
  if (::rename(path.c_str(), path_.c_str()) == 0) named_ = false;
}

bool TempFile::LinkAsNew(const std::string& path) {
  // link() never replaces and never follows a symlink at the new name.
  if (::link(path_.c_str(), path.c_str()) == 0) {
    ::unlink(path_.c_str());
    named_ = true;
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
  // A file system without hard links: the rename that refuses to replace.
  if (!RenameNoReplace(path_.c_str(), path.c_str())) return false;
  named_ = true;
  return true;
}

bool MakeFolder(const std::string& folder, std::string& error) {
  // Only the calls that answer with an error code: a folder that cannot even be looked at
  // (a loop of symlinks, a name too long, a parent the user may not enter) is a message
  // for the user, never an exception out of a display's thread.
  std::error_code made, looked;
  std::filesystem::create_directories(folder, made);
  if (std::filesystem::is_directory(folder, looked)) return true;
  const std::error_code& why = made ? made : looked;
  error = "cannot make the capture folder " + folder +
          (why ? ": " + why.message() : std::string(": not a folder"));
  return false;
}

std::string NumberedName(const std::string& program, int n, const std::string& suffix) {
  char number[16];
  std::snprintf(number, sizeof number, "-%04d", n);
  return program + number + suffix;
}

int NameWithNextNumber(TempFile& file, const std::string& folder, const std::string& program,
                       const std::string& suffix, std::string& error) {
  return NameWithNextNumber({{&file, suffix}}, folder, program, error);
}

int NameWithNextNumber(std::initializer_list<Numbered> files, const std::string& folder,
                       const std::string& program, std::string& error) {
  constexpr int kLast = 99999;
  for (int n = 1; n <= kLast; ++n) {
    std::vector<std::string> named;  // this number's names taken so far
    int failed = 0;
    for (const Numbered& f : files) {
      std::string path = folder + "/" + NumberedName(program, n, f.suffix);
      if (!f.file->LinkAsNew(path)) {
        failed = errno;
        break;
      }
      named.push_back(std::move(path));
    }
    if (failed == 0) return n;
    // A number is taken whole or not at all: the names given so far go back.
    auto file = files.begin();
    for (const std::string& path : named) (file++)->file->Unname(path);
    if (failed != EEXIST) {
      error = "cannot name a capture in " + folder + ": " + std::strerror(failed);
      return 0;
    }
  }
  error = "the capture folder " + folder + " has no free number left";
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace pc::capture
