// driverfile.cpp - encoding, checking and parsing of the driver file and its font source.
#include "bgi/driverfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace bgi::driverfile {
namespace {

// Encode and Decode both take their checksum from here, so writer and reader agree; the inner
// crc32 call with Z_NULL yields zlib's starting value.
std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
  return std::uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())));
}

// Dropping '\r' lets files with CRLF line ends parse. Leading blanks stay, so an indented row or
// header is still refused.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string Quote(std::string_view s) {
  constexpr std::size_t kMax = 40;
  std::string q(1, '"');
  q += s.substr(0, kMax);
  if (s.size() > kMax) q += "...";
  return q + "\"";
}

// "=== <code> [description]" -> code, or -1 when the line is no header.
int HeaderCode(std::string_view line, std::string& why) {
  if (line.substr(0, 3) != "===") {
    why = "expected a glyph header \"=== <code>\", found " + Quote(line);
    return -1;
  }
  std::string_view rest = line.substr(3);
  if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')) {
    why = "expected a space and a code after \"===\", found " + Quote(line);
    return -1;
  }
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  // At most three digits keeps the sum below at 999 or less, so it cannot overflow. "=== 65 A"
  // passes; "=== 65A" and "=== 0065" do not.
  if (digits == 0 || digits > 3 ||
      (digits < rest.size() && rest[digits] != ' ' && rest[digits] != '\t')) {
    why = "expected a decimal code 0..255 after \"===\", found " + Quote(line);
    return -1;
  }
  int code = 0;
  for (std::size_t i = 0; i < digits; ++i) code = code * 10 + (rest[i] - '0');
  if (code > 255) {
    why = "code " + std::to_string(code) + " is out of range 0..255";
    return -1;
  }
  return code;
}

}  // namespace

const char* Describe(Fault fault) {
  switch (fault) {
    case Fault::kNone: return "ok";
    case Fault::kUnreadable: return "cannot be read";
    case Fault::kWrongSize: return "has the wrong size";
    case Fault::kBadMagic: return "is not a driver file";
    case Fault::kBadVersion: return "has an unknown format version";
    case Fault::kBadGlyphCount: return "has the wrong glyph count";
    case Fault::kBadChecksum: return "fails its checksum";
  }
  return "?";
}

std::vector<std::uint8_t> Encode(const GlyphRows& font) {
  std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
  out.push_back(kVersion);
  out.push_back(std::uint8_t(kGlyphCount & 0xff));
  out.push_back(std::uint8_t(kGlyphCount >> 8));
  for (const auto& glyph : font) out.insert(out.end(), glyph.begin(), glyph.end());
  // Taken before the four checksum bytes are appended, so it covers header and glyph rows only;
  // Decode sums the same range.
  const std::uint32_t crc = Crc(out);
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(crc >> (8 * i)));
  return out;
}

// The size test comes first because every later index relies on it. The font is written only after
// all checks pass, so a refused image leaves it untouched.
Fault Decode(std::span<const std::uint8_t> image, GlyphRows& font) {
  if (image.size() != kFileBytes) return Fault::kWrongSize;
  if (std::memcmp(image.data(), kMagic, sizeof kMagic) != 0) return Fault::kBadMagic;
  if (image[8] != kVersion) return Fault::kBadVersion;
  // Low byte first, and << binds tighter than |: bytes 0 and 1 read as 0 | 256 = 256.
  if (std::size_t(image[9] | image[10] << 8) != kGlyphCount) return Fault::kBadGlyphCount;
  const std::size_t body = kHeaderBytes + kFontBytes;
  std::uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= std::uint32_t(image[body + std::size_t(i)]) << (8 * i);
  if (stored != Crc(image.first(body))) return Fault::kBadChecksum;
  const std::uint8_t* p = image.data() + kHeaderBytes;
  for (auto& glyph : font)
    for (auto& row : glyph) row = *p++;
  return Fault::kNone;
}

Fault Load(const std::string& path, GlyphRows& font) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO; the S_ISREG
  // test then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fault::kUnreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fault::kUnreadable;
  }
  // One byte more than a driver file holds, so that a longer file shows as wrong size.
  std::vector<std::uint8_t> image(kFileBytes + 1);
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so the loop goes on until end of file or a full
  // buffer.
  while (got < image.size()) {
    const ssize_t n = ::read(fd, image.data() + got, image.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return Fault::kUnreadable;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  // Cut to the bytes really read, so a short file fails Decode's size test instead of passing as
  // zero-padded.
  image.resize(got);
  return Decode(image, font);
}

// Goes line by line, switching between awaiting a header (rows_due is 0) and reading that glyph's
// eight rows. Codes must run 0 to 255 without gaps, and the caller's font changes only on success.
bool ParseFontText(std::string_view text, GlyphRows& font, std::string& error) {
  GlyphRows parsed{};
  int expected = 0;  // the next code that must follow
  int rows_due = 0;  // rows still to come for the glyph being read
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = TrimRight(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    // Blank lines are skipped even inside a glyph, so an empty row has to be written as
    // "........".
    if (line.empty()) continue;
    if (rows_due > 0) {
      // Inside a glyph every line is a row: a row may well start with '#'.
      if (line.size() != 8 || line.find_first_not_of("#.") != std::string_view::npos)
        return fail("expected a row of 8 characters '#' or '.' for code " +
                    std::to_string(expected - 1) + ", found " + Quote(line));
      std::uint8_t bits = 0;
      // The leftmost character ends up in the highest bit: "#.#....." gives 0xA0.
      for (char ch : line) bits = std::uint8_t(bits << 1 | (ch == '#'));
      // The header has already advanced expected, hence the - 1; rows_due falls from 8 to 1 while
      // the row index climbs from 0 to 7.
      parsed[std::size_t(expected - 1)][std::size_t(8 - rows_due)] = bits;
      --rows_due;
      continue;
    }
    if (line.front() == '#') continue;
    std::string why;
    const int code = HeaderCode(line, why);
    if (code < 0) return fail(why);
    // Tested before the order check, so expected never passes 256 and the glyph index stays within
    // 0..255.
    if (expected > 255) return fail("code " + std::to_string(code) + " after the last code 255");
    if (code != expected)
      return fail("expected code " + std::to_string(expected) + ", found " + std::to_string(code));
    ++expected;
    rows_due = 8;
  }
  // Errors at end of file are reported one line past the last line read.
  ++line_no;
  if (rows_due > 0)
    return fail("end of file inside code " + std::to_string(expected - 1) + ": " +
                std::to_string(8 - rows_due) + " of 8 rows");
  if (expected != 256)
    return fail("end of file after " + std::to_string(expected) + " of 256 glyphs (code " +
                std::to_string(expected) + " missing)");
  font = parsed;
  return true;
}

}  // namespace bgi::driverfile
