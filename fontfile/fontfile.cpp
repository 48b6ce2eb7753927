// fontfile.cpp - reading and writing font.dat.
#include "fontfile/fontfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fontfile {

void ApplyBytes(std::span<const std::uint8_t> bytes, FontTable& table) {
  const std::size_t n = bytes.size() < kFileBytes ? bytes.size() : kFileBytes;
  for (std::size_t i = 0; i < n; ++i) {
    // A glyph takes 128 bytes, a column 16 and a word 2. Byte 155 gives glyph 1, column 9 % 8 = 1,
    // row 77 % 8 = 5, and being odd it is that word's high byte.
    std::uint16_t& word = table[i / 128][(i / 16) % 8][(i / 2) % 8];
    if (i % 2 == 0)
      word = std::uint16_t((word & 0xFF00u) | bytes[i]);
    else
      word = std::uint16_t((word & 0x00FFu) | (unsigned(bytes[i]) << 8));
  }
}

std::vector<std::uint8_t> ToBytes(const FontTable& table) {
  std::vector<std::uint8_t> out(kFileBytes);
  for (std::size_t i = 0; i < kFileBytes; i += 2) {
    // The inverse of ApplyBytes; shifting rather than copying memory keeps the file little-endian
    // on any host.
    const std::uint16_t word = table[i / 128][(i / 16) % 8][(i / 2) % 8];
    out[i] = std::uint8_t(word & 0xFF);
    out[i + 1] = std::uint8_t(word >> 8);
  }
  return out;
}

ReadResult ReadFile(const std::string& path, FontTable& table) {
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ReadResult::kNotOpened;
  struct stat st {};
  // Checked on the open descriptor, not the path, so the answer is about the very file that will
  // be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadResult::kNotOpened;
  }
  std::vector<std::uint8_t> bytes(kFileBytes);
  std::size_t got = 0;
  // read may return less than asked for, so it is repeated until the table's size is reached or
  // the data ends.
  while (got < kFileBytes) {
    const ssize_t n = ::read(fd, bytes.data() + got, kFileBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file, or a read error: a short file
    got += std::size_t(n);
  }
  ::close(fd);
  // Without this cut, the buffer's zeros after a short read would overwrite table words that must
  // keep their contents.
  bytes.resize(got);
  ApplyBytes(bytes, table);
  // Even an empty file counts as read, which stops ReadProgramFont from going on to a fallback.
  return ReadResult::kRead;
}

bool WriteFile(const std::string& path, const FontTable& table) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const auto bytes = ToBytes(table);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so the file is closed even after a failed write; it also flushes, so a late
  // write error shows up here.
  return (std::fclose(f) == 0) && ok;
}

namespace {
// A function's own static: a helper's generated source names fallbacks while statics
// are made, in whatever order.
std::vector<std::string>& Fallbacks() {
  static std::vector<std::string> paths;
  return paths;
}
}  // namespace

void AddFallback(std::string path) { Fallbacks().push_back(std::move(path)); }
void ClearFallbacks() { Fallbacks().clear(); }

ReadResult ReadProgramFont(FontTable& table) {
  if (ReadFile(kFileName, table) == ReadResult::kRead) return ReadResult::kRead;
  // BesideProgram may return an empty path, which is skipped here, so its result can be added
  // unchecked.
  for (const auto& path : Fallbacks())
    if (!path.empty() && ReadFile(path, table) == ReadResult::kRead) return ReadResult::kRead;
  return ReadResult::kNotOpened;
}

std::string BesideProgram(const std::string& name) {
  std::error_code ec;
  // The link names the running executable on Linux; with ec passed, a failure is reported there
  // instead of thrown.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return (exe.parent_path() / name).string();
}

}  // namespace fontfile
