// random_values.h - a deterministic source of awkward real numbers for differential and
// robustness tests: the values where rounding and the screen test are easiest to get
// wrong. The same seed gives the same sequence on every platform (no std distributions).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace rv {

class NastyReals {
 public:
  explicit NastyReals(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  std::uint64_t Bits() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform integer in lo..hi, both included.
  int Int(int lo, int hi) { return lo + int(Bits() % std::uint64_t(std::int64_t(hi) - lo + 1)); }
  double Unit() { return double(Bits() >> 11) * 0x1.0p-53; }  // [0, 1)
  bool Chance(int percent) { return Int(0, 99) < percent; }

  // A finite coordinate on an axis whose screen bound is `bound` (320 for x, 200 for y):
  // whole numbers, exact halves, values in (0, 0.5], values next to bound - 0.5 and
  // bound, negatives, values well off the screen and plain fractions.
  double Coord(int bound) {
    switch (Int(0, 9)) {
      case 0: return Int(-20, bound + 20);
      case 1: return Int(-20, bound + 20) + 0.5;
      case 2: {
        const double v = 0.5 * (1.0 - Unit());  // (0, 0.5]
        return Chance(30) ? 0.5 : v;
      }
      case 3: return Around(bound - 0.5);
      case 4: return Around(bound);
      case 5: return Around(Int(0, 1) == 0 ? 0.0 : 0.5);
      case 6: return -50.0 * Unit() - (Chance(50) ? 0.0 : Int(0, 3));
      case 7: return Chance(50) ? -double(Int(bound, 2000)) : double(Int(bound, 2000));
      case 8: return -5.0 + (bound + 10.0) * Unit();
      default: return Int(1, bound - 1) + Unit();
    }
  }
  double X() { return Coord(320); }
  double Y() { return Coord(200); }

  // A value tied to v: v itself (equal corners, equal y values) or a near neighbour.
  double Near(double v) {
    switch (Int(0, 5)) {
      case 0:
      case 1: return v;
      case 2: return v + 0.5;
      case 3: return v - 0.5;
      case 4: return std::nextafter(v, std::numeric_limits<double>::infinity());
      default: return v + Int(-3, 3);
    }
  }
  // A coordinate that is often equal or close to `other`.
  double CoordLike(int bound, double other) { return Chance(30) ? Near(other) : Coord(bound); }

  // The values no caller should send but every call must survive: NaN, the infinities,
  // huge magnitudes, values whose rounding leaves the 16-bit or the 32-bit range, the
  // edges of those ranges, tiny and negative zero.
  double Extreme() {
    // clang-format off
    static constexpr double kValues[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        1e300, -1e300, 1e19, -1e19, 4294967296.5, -4294967296.5,
        2147483647.5, -2147483648.5, 2147483648.0, -2147483649.0,
        65536.0, -65536.0, 40000.25, -40000.25,
        32767.0, 32767.5, 32768.0, -32768.0, -32768.5, -32769.0, 32766.5,
        9007199254740993.0, -9007199254740993.0,
        std::numeric_limits<double>::denorm_min(), -0.0,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
    };
    // clang-format on
    return kValues[Int(0, int(sizeof kValues / sizeof kValues[0]) - 1)];
  }
  // Mostly ordinary coordinates, now and then an extreme one.
  double Wild(int bound) { return Chance(25) ? Extreme() : Coord(bound); }

 private:
  double Around(double v) {
    static constexpr double kOffsets[] = {-1.0, -0.5, -0.25, -1e-9, 0.0, 1e-9, 0.25, 0.5, 1.0};
    const double w = v + kOffsets[Int(0, 8)];
    switch (Int(0, 3)) {
      case 0: return std::nextafter(w, -std::numeric_limits<double>::infinity());
      case 1: return std::nextafter(w, std::numeric_limits<double>::infinity());
      default: return w;
    }
  }

  std::uint64_t state_;
};

}  // namespace rv
