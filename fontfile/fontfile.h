// fontfile.h - the font file shared by the capture tool (writer) and the graphics
// library (reader).
//
// font.dat: 256 glyphs x 8 columns x 8 rows of 16-bit words, little-endian, no header.
// The word for character c, column x, row y is at byte 128*c + 16*x + 2*y. A word equal
// to 1 is ink; any other value is background. 32768 bytes in all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fontfile {

inline constexpr std::size_t kGlyphs = 256;
inline constexpr std::size_t kFileBytes = 256 * 8 * 8 * 2;
inline constexpr const char* kFileName = "font.dat";

// [character code][x][y]; its bytes are the file's bytes in the same order.
using Glyph = std::array<std::array<std::uint16_t, 8>, 8>;
using FontTable = std::array<Glyph, kGlyphs>;

constexpr std::size_t ByteOffset(int c, int x, int y) {
  return 128u * unsigned(c) + 16u * unsigned(x) + 2u * unsigned(y);
}
constexpr std::size_t RecordNumber(int c, int x, int y) {
  return 64u * unsigned(c) + 8u * unsigned(x) + unsigned(y);
}

// Copies file bytes over the table from its start, as far as they go: a final odd byte
// sets only the low byte of its word, words beyond the end keep their contents, bytes
// past 32768 are ignored.
void ApplyBytes(std::span<const std::uint8_t> bytes, FontTable& table);
// The file image of a table: 32768 bytes.
std::vector<std::uint8_t> ToBytes(const FontTable& table);

enum class ReadResult { kRead, kNotOpened };
// Opens path for reading only and applies its bytes to the table. A path that cannot be
// opened, or that is not a regular file (a directory, a FIFO, a device), is kNotOpened
// and leaves the table as it was. Never blocks on a FIFO.
ReadResult ReadFile(const std::string& path, FontTable& table);

// Writes the whole table to path (for tests and tools; the capture tool writes its own
// records). Returns false on any error.
bool WriteFile(const std::string& path, const FontTable& table);

// Where a program's font comes from. The graphics library reads kFileName in the current
// directory, and nowhere else, unless the program names fallbacks: places tried in the
// order named, only when the current directory has no font.dat that can be read. graphdemo
// names none. A program built with the package's CMake helper (graphlib_add_program) names
// the font.dat beside itself and then the installed one, before main.
void AddFallback(std::string path);
void ClearFallbacks();
// kFileName in the current directory, else the first fallback that can be read.
ReadResult ReadProgramFont(FontTable& table);
// `name` in the folder of the running program's executable; "" where that cannot be told.
std::string BesideProgram(const std::string& name);

}  // namespace fontfile
