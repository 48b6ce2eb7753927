// frame_diff.h - the one report of how two frames of palette indices differ, for every
// test that compares frames: the first differing pixel as (x, y) with both indices, and
// how many differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace frames {

struct Difference {
  std::size_t count = 0;  // pixels that differ; 0: the frames are equal
  std::size_t first = 0;  // the first of them, in row-major order
};

// Compares `size` pixels of two frames.
inline Difference Compare(const std::uint8_t* actual, const std::uint8_t* expected,
                          std::size_t size) {
  Difference d;
  for (std::size_t i = 0; i < size; ++i) {
    if (actual[i] == expected[i]) continue;
    if (d.count++ == 0) d.first = i;
  }
  return d;
}

// "first difference at (x, y): <actual_name> a, <expected_name> e; n pixels differ"
inline std::string Describe(const Difference& d, const std::uint8_t* actual,
                            const std::uint8_t* expected, int width,
                            const char* actual_name = "actual",
                            const char* expected_name = "expected") {
  std::ostringstream out;
  const std::size_t w = static_cast<std::size_t>(width);
  out << "first difference at (" << d.first % w << ", " << d.first / w << "): " << actual_name
      << " " << int(actual[d.first]) << ", " << expected_name << " " << int(expected[d.first])
      << "; " << d.count << " pixels differ";
  return out.str();
}

}  // namespace frames
