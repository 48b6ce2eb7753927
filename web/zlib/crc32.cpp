// crc32.cpp - zlib's CRC-32 (the reflected polynomial 0xEDB88320), for the web build.
#include "zlib.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

// As zlib: a null buffer answers the initial value 0, and crc continues a running one.
extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == nullptr) return 0;
  std::uint32_t c = std::uint32_t(crc) ^ 0xFFFFFFFFu;
  for (uInt i = 0; i < len; ++i) c = kTable[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
