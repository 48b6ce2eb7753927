// capture_file.h - how a capture reaches the disk: complete or not at all, and never in
// place of a file that is already there.
//
// A capture (a screenshot, a recording) is written under a temporary name of its own in
// the folder it ends up in, made with O_EXCL, so a planted symlink is never followed.
// Only when the file is whole does it take its name: by rename for a path the caller
// chose (a tool's output, which replaces what was there), or by link for the numbered
// names of a capture folder (`graphdemo-0001.png`), which fails rather than replace, so
// two programs saving into one folder at once each get a number of their own. A
// temporary file that is never named is removed, also by the endings that run only a
// signal handler (pc::AtFatalSignal).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

namespace pc::capture {

class TempFile {
 public:
  // A new empty file in `folder` (which must exist); nothing, with `error` set, on failure.
  static std::optional<TempFile> Create(const std::string& folder, std::string& error);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  ~TempFile();  // removes the file unless it was named

  const std::string& path() const { return path_; }
  // The open file as a stream (made once); the stream owns the descriptor from then on.
  std::FILE* Stream();
  // Hands the descriptor to a writer that closes it itself.
  int TakeDescriptor();
  // Flushes and closes what is still open here; false when anything failed to write.
  bool Close();
  // Gives the closed file its name: replacing whatever was there / only if no file of
  // that name exists (false with errno EEXIST then).
  bool ReplaceAs(const std::string& path);
  bool LinkAsNew(const std::string& path);
  // Takes back the name `path` that LinkAsNew gave: the file is temporary again.
  void Unname(const std::string& path);

  // Removes every temporary file of the process that has no name yet, now; answers how
  // many there were. For an ending that leaves a thread writing one behind
  // (async-signal-safe).
  static int RemoveAllUnnamed();

 private:
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  bool named_ = false;
  int slot_ = -1;  // where the signal handlers find the path
};

// The mode a newly made file gets: 0666 less the process's file mode mask, read without
// changing the mask (umask() would change it, for a moment, for every thread).
mode_t NewFileMode();

// Makes the capture folder (and its parents) when it is not there yet.
bool MakeFolder(const std::string& folder, std::string& error);

// "<program>-0001<suffix>": the name of capture number n.
std::string NumberedName(const std::string& program, int n, const std::string& suffix);

// Names a closed temporary file with the first free number in its folder; answers the
// number (0 with `error` set on failure).
int NameWithNextNumber(TempFile& file, const std::string& folder, const std::string& program,
                       const std::string& suffix, std::string& error);
// The same for files that share one number, each with its own suffix: the first number
// whose names are all free; no name is left taken when any of them cannot be.
struct Numbered {
  TempFile* file;
  std::string suffix;
};
int NameWithNextNumber(std::initializer_list<Numbered> files, const std::string& folder,
                       const std::string& program, std::string& error);

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);

}  // namespace pc::capture
