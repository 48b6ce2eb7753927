// stores.cpp - the store forms of long runs (see stores.h) and the builds of the fast
// shapes (walks.h), and the choice among them made once when the library starts.
//
// Each form stores the same bytes; they differ in the instructions. The library is built
// for the plain x86-64 instruction set, so each wider form is compiled for its own
// instructions alone and is only ever called where the processor reports them.
#include <string.h>  // ::memset, whose address is taken

#include <cstdint>
#include <iterator>
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define GRAPH_X86_FORMS 1
#endif

#include "graphlib/walks.h"

namespace graph::detail {

#if defined(GRAPH_WIDE_SHAPES)
namespace wide {  // the fast shapes' wide build (walks.h)
extern const ShapeEntries kBuildEntries;
}  // namespace wide
#endif

namespace {

#if defined(__SSE2__)
constexpr bool kSse2Built = true;  // on every x86-64 processor
#else
constexpr bool kSse2Built = false;
#endif

#if defined(__SSE2__)
// The first 16 bytes, then 64 a round from the next 16-byte boundary, then the last 64
// (overlapping the rounds before). Aligned, the rounds never split a cache line.
void* StoreSse2(void* to, int c, std::size_t n) {
  const __m128i v = _mm_set1_epi8(char(c));
  std::uint8_t* p = static_cast<std::uint8_t*>(to);
  std::uint8_t* const end = p + n;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  p += 16 - (reinterpret_cast<std::uintptr_t>(p) & 15);
  for (; p < end - 64; p += 64) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 32), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 48), v);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 64), v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 48), v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 32), v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
  return to;
}
#endif

#if defined(__wasm_bulk_memory__)
// WebAssembly: one memory.fill, which the engine runs as its host's own memset. (The C
// library's memset is compiled to WebAssembly, a loop of 8-byte stores: over three times
// slower on the filled shapes' runs of whole rows.)
void* StoreMemoryFill(void* to, int c, std::size_t n) {
  __builtin_memset(to, c, n);
  return to;
}
#endif

#if GRAPH_X86_FORMS
// The first and the last 32 bytes unaligned, the rest aligned.
__attribute__((target("avx2"))) void* StoreAvx2(void* to, int c, std::size_t n) {
  const __m256i v = _mm256_set1_epi8(char(c));
  std::uint8_t* const p = static_cast<std::uint8_t*>(to);
  std::uint8_t* const end = p + n;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  std::uint8_t* q = p + (32 - (reinterpret_cast<std::uintptr_t>(p) & 31));
  for (; q < end - 32; q += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
  return to;
}

// The first and the last 64 bytes unaligned, the rest aligned: at most 320 bytes, so at
// most four aligned stores between.
__attribute__((target("avx512f"))) void* StoreAvx512(void* to, int c, std::size_t n) {
  const __m512i v = _mm512_set1_epi32(int(0x01010101u * std::uint8_t(c)));
  std::uint8_t* const p = static_cast<std::uint8_t*>(to);
  std::uint8_t* const end = p + n;
  _mm512_storeu_si512(p, v);
  std::uint8_t* q = p + (64 - (reinterpret_cast<std::uintptr_t>(p) & 63));
  for (; q < end - 64; q += 64) _mm512_store_si512(q, v);
  _mm512_storeu_si512(end - 64, v);
  return to;
}

void* StoreRepStosb(void* to, int c, std::size_t n) {
  void* p = to;
  asm volatile("rep stosb" : "+D"(p), "+c"(n) : "a"(c) : "memory");
  return to;
}
#endif

struct Form {
  LongStore store;
  const char* name;
};

Form FormOf(Stores form) {
  switch (form) {
#if GRAPH_X86_FORMS
    case Stores::kAvx2: return {StoreAvx2, "avx2"};
    case Stores::kAvx512: return {StoreAvx512, "avx512"};
    case Stores::kRepStosb: return {StoreRepStosb, "rep stosb"};
#else
    case Stores::kAvx2:
    case Stores::kAvx512:
    case Stores::kRepStosb: break;
#endif
#if defined(__wasm_bulk_memory__)
    case Stores::kMemset: return {StoreMemoryFill, "memory.fill"};
#else
    case Stores::kMemset: return {::memset, "memset"};
#endif
    case Stores::kSse2: break;
  }
#if defined(__SSE2__)
  return {StoreSse2, "sse2"};
#elif defined(__wasm_bulk_memory__)
  return {StoreMemoryFill, "memory.fill"};
#else
  return {::memset, "memset"};
#endif
}

bool HasStores(Stores form) {
  switch (form) {
    case Stores::kSse2: return kSse2Built;
    case Stores::kMemset: return true;
#if GRAPH_X86_FORMS
    // (__builtin_cpu_init: this may run in a static initialiser before the runtime's.)
    case Stores::kAvx2: return __builtin_cpu_init(), __builtin_cpu_supports("avx2");
    case Stores::kAvx512: return __builtin_cpu_init(), __builtin_cpu_supports("avx512f");
    case Stores::kRepStosb: {
      // CPUID leaf 7, EBX bit 9: enhanced rep movsb / stosb.
      unsigned a, b, c, d;
      return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 9));
    }
#else
    case Stores::kAvx2:
    case Stores::kAvx512:
    case Stores::kRepStosb: return false;
#endif
  }
  return false;
}

// Measured with the benchmark (README.md): where the processor has 64-byte stores and a
// fast string store, the C library's memset, which uses both, stores the long runs of the
// filled shapes fastest; the string store alone is slow to start on runs this short.
// Without those, the 32-byte stores beat the 16-byte ones.
// Elsewhere the C library's memset (WebAssembly: memory.fill in its place).
Stores ChooseStores() {
  if (HasStores(Stores::kAvx512) && HasStores(Stores::kRepStosb)) return Stores::kMemset;
  if (HasStores(Stores::kAvx2)) return Stores::kAvx2;
  return HasStores(Stores::kSse2) ? Stores::kSse2 : Stores::kMemset;
}

const Stores kBestStores = ChooseStores();
Stores currentStores = Stores::kSse2;

Stores BestStores() { return kBestStores; }
Stores CurrentStores() { return currentStores; }
const char* StoresName(Stores form) { return FormOf(form).name; }

bool UseStores(Stores form) {
  if (!HasStores(form)) return false;
  longStore = FormOf(form).store;
  currentStores = form;
  return true;
}

constexpr Stores kAllStores[] = {Stores::kSse2, Stores::kAvx2, Stores::kAvx512, Stores::kRepStosb,
                                 Stores::kMemset};

}  // namespace

// Constant-initialised, so that the stores work before any dynamic initialiser has run;
// then set to the best form, once, at start.
#if defined(__SSE2__)
constinit LongStore longStore = StoreSse2;
#elif defined(__wasm_bulk_memory__)
constinit LongStore longStore = StoreMemoryFill;
#else
constinit LongStore longStore = ::memset;
#endif

constinit const Choice<Stores> storeForms = {
    kAllStores, std::size(kAllStores), HasStores, BestStores, CurrentStores, UseStores, StoresName};

namespace {
[[maybe_unused]] const bool kStoresChosen = UseStores(kBestStores);
}  // namespace

// ---- The builds of the fast shapes.

namespace {

#if defined(GRAPH_WIDE_SHAPES)
// AVX-512 with byte and 128/256-bit operations, and BMI2, which the wide build is
// compiled for; and the system saving the vector and mask registers it uses (XCR0: SSE,
// AVX, the opmask, the upper halves of zmm0..15 and zmm16..31), without which they are
// not to be touched.
bool HasAvx512Build() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const unsigned need = bit_AVX512F | bit_AVX512BW | bit_AVX512VL | bit_BMI2;
  if ((b & need) != need) return false;
  unsigned lo, hi;
  asm("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 0xE6) == 0xE6;
}
#endif

bool HasShapeBuild(ShapeBuild form) {
#if defined(GRAPH_WIDE_SHAPES)
  if (form == ShapeBuild::kAvx512) return HasAvx512Build();
#endif
  return form == ShapeBuild::kPlain;
}

const ShapeBuild kBestShapeBuild =
    HasShapeBuild(ShapeBuild::kAvx512) ? ShapeBuild::kAvx512 : ShapeBuild::kPlain;
ShapeBuild currentShapeBuild = ShapeBuild::kPlain;

ShapeBuild BestShapeBuild() { return kBestShapeBuild; }
ShapeBuild CurrentShapeBuild() { return currentShapeBuild; }
const char* ShapeBuildName(ShapeBuild form) {
  return form == ShapeBuild::kAvx512 ? "avx512" : "plain";
}

bool UseShapeBuild(ShapeBuild form) {
  if (!HasShapeBuild(form)) return false;
#if defined(GRAPH_WIDE_SHAPES)
  shapeEntries = form == ShapeBuild::kAvx512 ? &wide::kBuildEntries : &kBuildEntries;
#endif
  currentShapeBuild = form;
  return true;
}

constexpr ShapeBuild kAllShapeBuilds[] = {ShapeBuild::kPlain, ShapeBuild::kAvx512};

}  // namespace

// The plain build's from the start, as the stores are constant-initialised, so that a
// shape drawn before the choice below is made is drawn by it.
constinit const ShapeEntries* shapeEntries = &kBuildEntries;

constinit const Choice<ShapeBuild> shapeBuilds = {kAllShapeBuilds,   std::size(kAllShapeBuilds),
                                                  HasShapeBuild,     BestShapeBuild,
                                                  CurrentShapeBuild, UseShapeBuild,
                                                  ShapeBuildName};

namespace {
[[maybe_unused]] const bool kShapeBuildChosen = UseShapeBuild(kBestShapeBuild);
}  // namespace

}  // namespace graph::detail
