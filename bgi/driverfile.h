// driverfile.h - the driver file pcvga.drv and the text art it is built from.
//
// pcvga.drv, 2063 bytes, all numbers little-endian:
//   0..7      magic "PCVGADRV"
//   8         format version, 1
//   9..10     glyph count, 256
//   11..2058  the 8x8 font: 256 glyphs x 8 row bytes, top row first; bit 7 of a row
//             byte is the leftmost column, a set bit is ink
//   2059..2062  CRC-32 (zlib's crc32) of bytes 0..2058
// A file of any other size, magic, version, count or checksum is refused whole.
//
// font8x8.txt, the source of the font: lines starting with '#' between glyphs are
// comments, blank lines are ignored; each glyph is a header "=== <code> [description]"
// followed by 8 rows of 8 characters, '#' ink and '.' background, top row first. All 256
// codes appear once, in increasing order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bgi::driverfile {

inline constexpr char kFileName[] = "pcvga.drv";
inline constexpr char kMagic[8] = {'P', 'C', 'V', 'G', 'A', 'D', 'R', 'V'};
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kGlyphCount = 256;
inline constexpr std::size_t kRows = 8;
inline constexpr std::size_t kHeaderBytes = 11;
inline constexpr std::size_t kFontBytes = kGlyphCount * kRows;
inline constexpr std::size_t kFileBytes = kHeaderBytes + kFontBytes + 4;

// [code][row]; bit 7 of a row is column 0.
using GlyphRows = std::array<std::array<std::uint8_t, kRows>, kGlyphCount>;

constexpr bool Ink(const GlyphRows& font, int code, int x, int y) {
  return (font[std::size_t(code)][std::size_t(y)] >> (7 - x)) & 1;
}

// Why a driver file was refused.
enum class Fault {
  kNone,
  kUnreadable,
  kWrongSize,
  kBadMagic,
  kBadVersion,
  kBadGlyphCount,
  kBadChecksum
};
const char* Describe(Fault fault);

std::vector<std::uint8_t> Encode(const GlyphRows& font);
// Checks the whole image; the font is written only when the answer is kNone.
Fault Decode(std::span<const std::uint8_t> image, GlyphRows& font);
// Reads and decodes a file. Anything but a readable regular file is kUnreadable (a FIFO
// or a directory of that name never blocks).
Fault Load(const std::string& path, GlyphRows& font);

// Parses font8x8.txt. On failure returns false and sets error to "line N: what is wrong".
bool ParseFontText(std::string_view text, GlyphRows& font, std::string& error);

}  // namespace bgi::driverfile
