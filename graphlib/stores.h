// stores.h - the library's own layer between the drawing operations and the frame: the
// screen test and clipping on integers and reals, and the store of runs of pixels, as
// one drawing call's Target; the store forms of long runs and the choices the library
// makes once at start. Every shape and the text draw through it. (The rounding and
// PutPixel's rule are in putpixel.h, which graphlib.h installs with itself.)
//
//   real coordinate --RoundInt / Round16--> integer --Target's tests and clips-->
//   run of bytes on one row --Target::Store--> the frame
//
// Internal to the library and not installed: its sources, the tests and the benchmark
// include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__AVX512BW__) && defined(__BMI2__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "graphlib/graphlib.h"

// Internal functions and variables of the library stay out of its exported interface.
#if defined(__GNUC__)
#define GRAPH_INTERNAL __attribute__((visibility("hidden")))
#else
#define GRAPH_INTERNAL
#endif

// In the fast shapes' wide build, the library's inline helpers and the entries live in
// a namespace of their own (walks.h, "The two builds of the fast shapes").
#if defined(GRAPH_WIDE)
#define GRAPH_WIDE_BEGIN inline namespace wide {
#define GRAPH_WIDE_END }
#else
#define GRAPH_WIDE_BEGIN
#define GRAPH_WIDE_END
#endif

namespace graph::detail {
GRAPH_WIDE_BEGIN

// The library's rounding as a signed 16-bit integer: beyond the 16-bit range the value
// saturates to -32768 or 32767 (so do the infinities); NaN gives 0, but the drawing
// operations look for NaN before they round, so that it draws nothing.
inline std::int16_t Round16(double v) {
  if (!(v > -32768.0)) return v <= -32768.0 ? std::int16_t(-32768) : std::int16_t(0);
  if (v >= 32767.0) return 32767;
  return std::int16_t(RoundInt(v));
}

// The library's rounding for values well inside the 32-bit range (|v| < 2^31, no NaN),
// where RoundInt's tests of the range can go. Under WebAssembly, RoundWhole's addition
// leaves the rounded value in the low 32 bits of the sum's bit pattern: an addition and a
// move, where f64.nearest and the saturating conversion take seven instructions. Natively
// RoundInt is one instruction already.
inline int RoundSmall(double v) {
#if defined(__wasm__)
  const double shifted = v + kRoundShifter;
  std::uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  return int(std::uint32_t(bits));
#else
  return RoundInt(v);
#endif
}

GRAPH_WIDE_END

// ---- The store forms: how the runs the inline stores leave are stored.
//
// Runs of up to 64 bytes (in the wide build and on WebAssembly, up to a screen row) are
// stored inline, with a few overlapping stores (Target::Store, below). Longer ones take the widest
// stores the processor has, or its string store, or the C library's memset, whichever was measured
// best for it; the choice is made once, when the library starts, from what the processor reports.
// The library is built for the plain instruction set: the wider forms are compiled for their own
// instructions only.
enum class Stores : std::uint8_t {
  kSse2,      // 16-byte stores, aligned rounds of 64 bytes (every x86-64 processor)
  kAvx2,      // 32-byte stores
  kAvx512,    // 64-byte stores
  kRepStosb,  // the string store, where the processor marks it fast (erms)
  kMemset,    // the C library's memset, which picks its own way (WebAssembly: memory.fill)
};

// memset's own signature, so that the C library's memset is a form without a call
// between: n > 64 bytes of c from p on.
using LongStore = void* (*)(void* p, int c, std::size_t n);
extern LongStore longStore GRAPH_INTERNAL;

// A choice the library makes once, when it starts, among forms that store the same bytes
// (the store form of long runs, above; the build of the fast shapes, walks.h), as the
// tests and the benchmark see it.
template <class Form>
struct Choice {
  const Form* all;  // every form, whether or not this processor has it
  std::size_t count;
  bool (*has)(Form);  // whether this processor can run the form
  Form (*best)();     // the form chosen at start for this processor
  Form (*current)();  // the form in use
  // Switches to the form; false, changing nothing, where the processor lacks it.
  bool (*use)(Form);
  const char* (*name)(Form);
  const Form* begin() const { return all; }
  const Form* end() const { return all + count; }
};

extern const Choice<Stores> storeForms GRAPH_INTERNAL;

GRAPH_WIDE_BEGIN

// ---- The store of one run of pixels, inline: one function per instruction set.
//
// Every run of n >= 1 bytes of one colour is stored by one of these (Target::Store),
// with a few overlapping stores: no loop and no test of the width beyond the choice
// among a few classes of it, as a test whose outcome changes with the width from one
// span to the next mispredicts. What a function does not store inline goes to the store
// form of long runs chosen at start (longStore, above).

// The colour of the runs, in the forms the stores take.
#if defined(__SSE2__)
using Lanes16 = __m128i;
inline Lanes16 Splat16(std::uint8_t c) { return _mm_set1_epi8(char(c)); }
#elif defined(__wasm_simd128__)
using Lanes16 = v128_t;
inline Lanes16 Splat16(std::uint8_t c) { return wasm_i8x16_splat(std::int8_t(c)); }
#else
using Lanes16 = std::uint64_t;  // no 16-byte registers: not used
inline Lanes16 Splat16(std::uint8_t c) { return c; }
#endif

struct RunColour {
  std::uint8_t colour;
  std::uint64_t colour8;  // the colour in every byte
  Lanes16 colour16;       // and in every byte of a 16-byte register

  explicit RunColour(std::uint8_t c)
      : colour(c), colour8(0x0101010101010101ull * c), colour16(Splat16(c)) {}
};

// 1 to 15 bytes: four 4-byte stores from 4 bytes on, the middle two pulled inside a run
// of 8 or fewer; below, three single bytes.
inline void StoreUpTo15(std::uint8_t* p, int n, const RunColour& c) {
  if (n >= 4) {
    const std::uint32_t v = std::uint32_t(c.colour8);
    std::uint8_t* const last = p + n - 4;
    const int k = (n > 8) * 4;
    std::memcpy(p, &v, 4);
    std::memcpy(p + k, &v, 4);
    std::memcpy(last - k, &v, 4);
    std::memcpy(last, &v, 4);
  } else {
    p[0] = c.colour;
    p[n - 1] = c.colour;
    p[n >> 1] = c.colour;
  }
}

#if defined(__AVX512BW__) && defined(__BMI2__)
// The fast shapes' wide build: a run of up to 64 bytes is one store, its bytes beyond
// the run masked off (they are neither written nor can they fault); a longer one, up to
// a screen row, 64-byte stores, the last ending at the run's end (two for up to 128
// bytes, the shapes' commonest long runs). Without a call, the shapes' row loops keep
// their registers across the store.
inline void StoreRunAvx512(std::uint8_t* p, int n, const RunColour& c) {
  const __m512i v = _mm512_set1_epi64(std::int64_t(c.colour8));
  if (n <= 64) {
    _mm512_mask_storeu_epi8(p, _bzhi_u64(~0ull, unsigned(n)), v);
  } else if (n <= 128) {
    _mm512_storeu_si512(p, v);
    _mm512_storeu_si512(p + n - 64, v);
  } else if (n <= kWidth) {
    std::uint8_t* const last = p + n - 64;
    for (; p < last; p += 64) _mm512_storeu_si512(p, v);
    _mm512_storeu_si512(last, v);
  } else {
    longStore(p, c.colour, std::size_t(n));
  }
}
#endif

#if defined(__SSE2__)
// 16 to 64 bytes: four 16-byte stores, the middle two falling on the outer ones in a
// run of 32 or fewer.
inline void StoreRunSse2(std::uint8_t* p, int n, const RunColour& c) {
  if (n > 64) {
    longStore(p, c.colour, std::size_t(n));
  } else if (n >= 16) {
    std::uint8_t* const last = p + n - 16;
    const int k = (n > 32) * 16;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c.colour16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), c.colour16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last - k), c.colour16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), c.colour16);
  } else {
    StoreUpTo15(p, n, c);
  }
}
#endif

#if defined(__wasm_simd128__)
// WebAssembly's 16-byte stores: two, and two more beyond 32 bytes; from 65 bytes to a
// screen row, rounds of four and the last four ending at the run's end. Only longer runs
// go to memory.fill (longStore), whose call costs more than these stores on a row.
inline void StoreRunWasmSimd(std::uint8_t* p, int n, const RunColour& c) {
  // Read once: each store into the frame might change c, for all the compiler knows, so
  // every use would read it again from memory.
  const v128_t v = c.colour16;
  if (n > kWidth) {
    longStore(p, c.colour, std::size_t(n));
  } else if (n > 64) {
    std::uint8_t* const last = p + n - 64;
    for (; p < last; p += 64) {
      wasm_v128_store(p, v);
      wasm_v128_store(p + 16, v);
      wasm_v128_store(p + 32, v);
      wasm_v128_store(p + 48, v);
    }
    wasm_v128_store(last, v);
    wasm_v128_store(last + 16, v);
    wasm_v128_store(last + 32, v);
    wasm_v128_store(last + 48, v);
  } else if (n >= 16) {
    std::uint8_t* const end = p + n;
    wasm_v128_store(p, v);
    wasm_v128_store(end - 16, v);
    if (n > 32) {
      wasm_v128_store(p + 16, v);
      wasm_v128_store(end - 32, v);
    }
  } else {
    StoreUpTo15(p, n, c);
  }
}
#endif

// Without vector registers: the C library's memset from 16 bytes on.
inline void StoreRunPortable(std::uint8_t* p, int n, const RunColour& c) {
  if (n > 64) {
    longStore(p, c.colour, std::size_t(n));
  } else if (n >= 16) {
    std::memset(p, c.colour, std::size_t(n));
  } else {
    StoreUpTo15(p, n, c);
  }
}

// The store this build uses: the widest of the instruction sets it is compiled for.
inline constexpr void (*kStoreRun)(std::uint8_t* p, int n, const RunColour& c) =
#if defined(__AVX512BW__) && defined(__BMI2__)
    StoreRunAvx512;  // the fast shapes' wide build
#elif defined(__SSE2__)
    StoreRunSse2;  // every other x86-64 build
#elif defined(__wasm_simd128__)
    StoreRunWasmSimd;
#else
    StoreRunPortable;
#endif

// ---- What one drawing call draws with.

// The frame, the screen test's bounds in their one form and the colour, read once when
// a drawing operation starts: nothing changes them while it draws, and held here they
// need not be read again after every store into the frame.
struct GRAPH_INTERNAL Target : RunColour {
  std::uint8_t* buffer;  // not null
  // The screen test admits 0 < x < bx and 0 < y < by: MaxX and MaxY, kept within the
  // buffer (so every store stays inside it) and never below 0.
  int bx, by;
  double bxr, byr;  // the same bounds, for the tests on reals

  Target()
      : RunColour(CurrentColor),
        buffer(BackBuffer),
        bx(Bound(MaxX, kWidth)),
        by(Bound(MaxY, kHeight)),
        bxr(bx),
        byr(by) {}

  // -- The screen test and clipping on integers.
  bool ColumnOnScreen(int x) const { return x >= 1 && x < bx; }
  bool RowOnScreen(int y) const { return y >= 1 && y < by; }
  // Cuts lo..hi to the columns (rows) the screen test admits, 1..bound-1; false where
  // none is left.
  bool ClipColumns(int& lo, int& hi) const { return Clip(lo, hi, bx); }
  bool ClipRows(int& lo, int& hi) const { return Clip(lo, hi, by); }

  // -- The screen test on reals: PutPixel's rule (PlotPixel, above).
  void Pixel(double x, double y) const { PlotPixel(buffer, bx, by, colour, x, y); }

  // HLine's rule: the real row tested before rounding, each integer column after.
  void Span(double xa, double xb, double y) const {
    if (!(y > 0 && y < byr)) return;   // NaN fails too
    if (xa != xa || xb != xb) return;  // a span with a NaN end draws nothing
    const int ry = RoundInt(y);
    if (ry >= by) return;
    int lo = Round16(xb >= xa ? xa : xb), hi = Round16(xb >= xa ? xb : xa);
    if (ClipColumns(lo, hi)) Store(RowAt(ry) + lo, hi - lo + 1);
  }

  // A horizontal Line(xa, row, xb, row) between whole numbers, ends in either order.
  // (Inline: the WebAssembly build's compiler left it a call, a quarter of the large
  // filled ellipse's time.)
  [[gnu::always_inline]] void Row(int xa, int xb, int row) const {
    if (!RowOnScreen(row)) return;
    int lo = xa < xb ? xa : xb, hi = xa < xb ? xb : xa;
    if (ClipColumns(lo, hi)) Store(RowAt(row) + lo, hi - lo + 1);
  }

  // Columns lo..hi of rows first..last, both already clipped to the screen.
  void Block(int first, int last, int lo, int hi) const {
    std::uint8_t* p = RowAt(first) + lo;
    for (int row = first; row <= last; ++row, p += kWidth) Store(p, hi - lo + 1);
  }

  // Rows first..last, already within the screen's rows, each over every column the
  // screen test admits. On a screen as wide as the buffer only column 0 lies between
  // one row's run and the next, so the rows are stored as one run and each column 0
  // they covered is put back: one long store is much cheaper than a store per row.
  void FullRows(int first, int last) const {
    if (bx < 2) return;
    if (bx < kWidth || first == last) {
      Block(first, last, 1, bx - 1);
      return;
    }
    std::uint8_t* const start = RowAt(first);
    std::uint8_t column0[kHeight];
    const int n = last - first;  // rows whose column 0 lies inside the run
    for (int k = 1; k <= n; ++k) column0[k] = start[k * kWidth];
    Store(start + 1, n * kWidth + kWidth - 1);
    for (int k = 1; k <= n; ++k) start[k * kWidth] = column0[k];
  }

  // Rows lo..hi of column x, already clipped to the screen.
  void Column(int x, int lo, int hi) const {
    std::uint8_t* p = RowAt(lo) + x;
    for (int row = lo; row <= hi; ++row, p += kWidth) *p = colour;
  }

  // One pixel at a position already on the screen.
  void Put(int x, int y) const { buffer[x + kWidth * y] = colour; }

  std::uint8_t* RowAt(int row) const { return buffer + kWidth * row; }

  // The store of every run of pixels: n >= 1 bytes of the colour from p on.
  void Store(std::uint8_t* p, int n) const { kStoreRun(p, n, *this); }

 private:
  static int Bound(std::int16_t size, int buffer) {
    return size <= 0 ? 0 : size < buffer ? size : buffer;
  }
  static bool Clip(int& lo, int& hi, int bound) {
    if (lo < 1) lo = 1;
    if (hi > bound - 1) hi = bound - 1;
    return lo <= hi;
  }
};

GRAPH_WIDE_END
}  // namespace graph::detail
