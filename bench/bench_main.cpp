// bench_main.cpp - the benchmark program: every workload through our library and
// through each peer library that was found at build time, plus the floors.
//
// Benchmarks are named "<workload>/<library>"; "<workload>/floor" is the floor of that
// workload: for filled shapes the very spans each shape covers, found by drawing it once
// through our library and stored with one memset per span; for clear + copy one memset
// and one memcpy of 64000 bytes; for pixels the same points rounded and stored, with no
// screen test. The counter ns_per_item is the time per shape (or text,
// or frame). "machine/arithmetic" and "machine/stores" time the same fixed work in every
// round, to show how steady the machine itself was.
//
// Its own options, before Google Benchmark's, are listed in kProgram's help text below
// (graph_bench --help).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "graphlib/graphlib.h"
#include "graphlib/stores.h"
#include "graphlib/walks.h"
#include "pc/headless.h"
#include "pc/png.h"
#include "cli/cli.h"

namespace bench {
namespace {

struct Available {
  const Library* lib;
  bool ok;
  std::string why;
};

std::vector<Available>& Libraries() {
  static std::vector<Available> libs = [] {
    std::vector<const Library*> all{&Ours()};
#ifdef GRAPH_BENCH_ALLEGRO
    all.push_back(&Allegro());
#endif
#ifdef GRAPH_BENCH_SDLGFX
    all.push_back(&SdlGfx());
#endif
    std::vector<Available> out;
    for (const Library* l : all) {
      Available a{l, false, {}};
      a.ok = l->start(a.why);
      out.push_back(a);
    }
    return out;
  }();
  return libs;
}

const Library& OursStarted() { return *Libraries().front().lib; }

// The floors store into the very frame our library draws into, allocated once as every
// library's frame is: a floor and our library differ in the work they do, not in where
// their stores land (a frame of the floor's own, allocated for each run, could fall
// anywhere against the item arrays and the cache sets).
std::uint8_t* FloorFrame() {
  static std::vector<std::uint8_t> own(64000);  // should our library not have started
  OursStarted();
  return graph::BackBuffer != nullptr ? graph::BackBuffer : own.data();
}

// ---- Span floor ----

struct Spans {
  std::vector<std::uint16_t> offset, length;  // a span: bytes [offset, offset + length)
  std::vector<std::uint32_t> first;           // shape i owns spans first[i] .. first[i+1]-1
  std::vector<std::uint8_t> colour;
};

// Rows a shape can touch, widened a little; the rest of the frame stays 0 throughout.
void RowRange(Work w, const Item& it, int& lo, int& hi) {
  const int* v = it.v;
  switch (w) {
    case Work::kRectFill: lo = std::min(v[1], v[3]), hi = std::max(v[1], v[3]); break;
    case Work::kTriFill:
      lo = std::min({v[1], v[3], v[5]}), hi = std::max({v[1], v[3], v[5]});
      break;
    case Work::kEllipseFill:
    case Work::kEllipseFillR1000: lo = v[1] - v[3], hi = v[1] + v[3]; break;
    default:  // circles
      lo = v[1] - v[2], hi = v[1] + v[2];
      break;
  }
  lo = std::max(lo - 2, 0);
  hi = std::min(hi + 2, 199);
}

const Spans& SpansOf(Work w) {
  static std::vector<Spans> cache = std::vector<Spans>(std::size_t(Work::kCount));
  Spans& s = cache[std::size_t(w)];
  if (!s.first.empty()) return s;
  const Library& ours = OursStarted();
  std::vector<std::uint8_t> frame(64000);
  ours.clear();
  for (const Item& item : Items(w)) {
    s.first.push_back(std::uint32_t(s.offset.size()));
    s.colour.push_back(item.Index());
    Item marked = item;  // drawn in colour 1 on colour 0: the covered pixels are the 1s
    marked.r = 0, marked.g = 0, marked.b = 1;
    ours.run(w, &marked, 1);
    ours.picture(frame.data());
    int lo, hi;
    RowRange(w, item, lo, hi);
    for (int y = lo; y <= hi; ++y) {
      const std::uint8_t* row = frame.data() + 320 * y;
      for (int x = 0; x < 320;) {
        if (row[x] != 1) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < 320 && row[x] == 1) ++x;
        s.offset.push_back(std::uint16_t(320 * y + start));
        s.length.push_back(std::uint16_t(x - start));
      }
    }
    ours.clear();
  }
  s.first.push_back(std::uint32_t(s.offset.size()));
  return s;
}

void SpanFloor(benchmark::State& state, Work w) {
  const Spans& s = SpansOf(w);
  state.SetLabel(Info(w).what);
  std::uint8_t* const f = FloorFrame();
  const std::size_t shapes = s.colour.size();
  for (auto _ : state) {
    for (std::size_t i = 0; i < shapes; ++i) {
      const int c = s.colour[i];
      for (std::uint32_t k = s.first[i]; k < s.first[i + 1]; ++k)
        std::memset(f + s.offset[k], c, s.length[k]);
      benchmark::ClobberMemory();  // one shape at a time, as the libraries draw them
    }
  }
  benchmark::DoNotOptimize(f);
  state.counters["ns_per_item"] = benchmark::Counter(
      double(shapes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BlockFloor(benchmark::State& state, Work w) {
  state.SetLabel(Info(w).what);
  std::uint8_t* const frame = FloorFrame();
  static std::vector<std::uint8_t> video(64000);  // allocated once, as the libraries' are
  const std::size_t n = Items(w).size();
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      std::memset(frame, 0, video.size());
      benchmark::ClobberMemory();
      std::memcpy(video.data(), frame, video.size());
      benchmark::ClobberMemory();
    }
  }
  benchmark::DoNotOptimize(video.data());
  state.counters["ns_per_item"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The pixel workload's floor: the rule's own work, written plainly. Each point's colour
// index from its levels; both coordinates rounded by the library's rounding; the screen
// test (each real above 0, each rounded value below the screen's size: a real at or
// beyond the bound rounds to it or more, and beyond 2^31 to -2^31, which as unsigned is
// above it, so that this is the whole test); one byte stored. What it leaves out is what
// PutPixel owes its callers on top: reading the frame and the bounds from the library's
// state at every call.
void PointFloor(benchmark::State& state, Work w) {
  using graph::detail::RoundInt;
  state.SetLabel(Info(w).what);
  const std::vector<Item>& items = Items(w);
  std::uint8_t* const f = FloorFrame();
  for (auto _ : state) {
    for (const Item& it : items) {
      const double x = it.v[0], y = it.v[1];
      const int rx = RoundInt(x), ry = RoundInt(y);
      if (x > 0 && y > 0 && unsigned(rx) < 320 && unsigned(ry) < 200)
        f[rx + 320 * ry] = std::uint8_t(it.r * 36 + it.g * 6 + it.b);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(f);
  state.counters["ns_per_item"] =
      benchmark::Counter(double(items.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

// ---- The machine itself ----

// Two fixed pieces of work, the same in every round, so that their spread is the
// machine's own and not any library's: a chain of dependent integer steps that touches
// no memory (it follows the clock), and a memset of a 64000-byte buffer of their own
// (it follows what the core can store, which a neighbour on the same physical core or
// the hypervisor takes from it).
void Arithmetic(benchmark::State& state) {
  constexpr int kSteps = 100000;
  std::uint64_t x = 1;
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) x = (x * 0x9E3779B97F4A7C15ull + 1) ^ (x >> 29);
    benchmark::DoNotOptimize(x);
  }
  state.SetLabel("dependent arithmetic, ns per step");
  state.counters["ns_per_item"] = benchmark::Counter(
      kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Stores(benchmark::State& state) {
  static std::vector<std::uint8_t> buffer(64000);
  int c = 0;
  for (auto _ : state) {
    std::memset(buffer.data(), ++c & 255, buffer.size());
    benchmark::ClobberMemory();
  }
  state.SetLabel("memset of 64000 bytes, ns each");
  state.counters["ns_per_item"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Draw(benchmark::State& state, const Available* a, Work w) {
  if (!a->ok) {
    state.SkipWithError(a->why.c_str());
    return;
  }
  const std::vector<Item>& items = Items(w);
  state.SetLabel(Info(w).what);
  a->lib->clear();
  for (auto _ : state) a->lib->run(w, items.data(), items.size());
  state.counters["ns_per_item"] =
      benchmark::Counter(double(items.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

// ---- Plausibility ----

int Count(const std::vector<std::uint8_t>& f, std::uint8_t c) {
  int n = 0;
  for (std::uint8_t p : f) n += p == c;
  return n;
}

// Draws known shapes and checks the number of pixels drawn against what any sound
// rasterizer draws for them. A library whose `line` was bound to the other peer's
// function draws nothing, garbage or crashes here.
bool Plausible(const Library& lib, std::string& why) {
  struct Probe {
    Work w;
    Item item;
    int lo, hi;  // the pixel count a sound drawing lands in
  };
  auto Make = [](std::initializer_list<int> v) {
    Item it;
    int k = 0;
    for (int x : v) it.v[k++] = x;
    it.r = 0, it.g = 0, it.b = 5;  // index 5
    return it;
  };
  const Probe probes[] = {
      {Work::kLine, Make({10, 10, 100, 50}), 88, 94},  // 91 pixels along x
      {Work::kTri, Make({10, 10, 100, 10, 50, 80}), 230, 260},
      {Work::kTriFill, Make({10, 10, 100, 10, 50, 80}), 3000, 3400},
      {Work::kCircleFill, Make({100, 100, 20}), 1200, 1380},
      {Work::kEllipse, Make({160, 100, 40, 20}), 150, 200},
      {Work::kRect, Make({20, 20, 60, 40}), 112, 124},
      {Work::kText, Make({40, 50}), 60, 1000},
  };
  std::vector<std::uint8_t> f(64000);
  for (const Probe& p : probes) {
    lib.clear();
    lib.run(p.w, &p.item, 1);
    lib.picture(f.data());
    const int n = Count(f, 5);
    if (n < p.lo || n > p.hi) {
      why = std::string(Info(p.w).name) + " drew " + std::to_string(n) + " pixels, expected " +
            std::to_string(p.lo) + ".." + std::to_string(p.hi);
      return false;
    }
  }
  lib.clear();
  return true;
}

int Check() {
  int bad = 0;
  for (const Available& a : Libraries()) {
    std::string why = a.why;
    const bool ok = a.ok && Plausible(*a.lib, why);
    std::printf("%-10s %s%s\n", a.lib->name, ok ? "plausible" : "NOT plausible: ", why.c_str());
    bad += !ok;
  }
  return bad == 0 ? 0 : 1;
}

int Pictures(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "graph_bench: cannot make directory %s\n", dir.c_str());
    return 1;
  }
  pc::headless::Frame frame;
  frame.mode = pc::kMode13h;
  frame.pixels.resize(64000);
  for (int i = 0; i < 216; ++i)
    frame.dac[std::size_t(i)] = {std::uint8_t(i / 36 * 51), std::uint8_t(i / 6 % 6 * 51),
                                 std::uint8_t(i % 6 * 51)};
  for (const Available& a : Libraries()) {
    if (!a.ok) continue;
    for (int k = 0; k < int(Work::kCount); ++k) {
      const Work w = Work(k);
      const std::vector<Item>& items = Items(w);
      const std::size_t n = std::min<std::size_t>(items.size(), w == Work::kPixel ? 3000 : 12);
      a.lib->clear();
      // Scenes and the frame copy leave a cleared frame; show their last picture instead.
      if (w == Work::kScene1 || w == Work::kScene2 || w == Work::kClearCopy)
        a.lib->run(w == Work::kScene2 ? Work::kText : w, items.data(), 1);
      else
        a.lib->run(w, items.data(), n);
      a.lib->picture(frame.pixels.data());
      const std::string path = dir + "/" + Info(w).name + "_" + a.lib->name + ".png";
      if (!pc::headless::SavePng(frame, path, {2, false})) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}

// The benchmark of a workload's floor, or none.
using FloorRun = void (*)(benchmark::State&, Work);
FloorRun FloorOf(Floor floor) {
  switch (floor) {
    case Floor::kSpans: return SpanFloor;
    case Floor::kBlock: return BlockFloor;
    case Floor::kPoints: return PointFloor;
    case Floor::kNone: break;
  }
  return nullptr;
}

// Registers every benchmark `rounds` times over, one round after the other. Within a
// round each workload's floor, ours and the peers run one right after the other, so that
// the ratios of one round compare times the machine measured in the same few seconds: it
// changes speed in phases of seconds (the two machine benchmarks show it), and a floor
// timed in a fast phase against ours in a slow one says nothing about either. Each
// benchmark records its round in the counter "round".
void Register(int rounds) {
  for (int round = 1; round <= rounds; ++round) {
    auto add = [round](const std::string& name, const std::function<void(benchmark::State&)>& run) {
      benchmark::RegisterBenchmark(name.c_str(), [round, run](benchmark::State& state) {
        run(state);
        state.counters["round"] = round;
      })->Unit(benchmark::kMillisecond);
    };
    add("machine/arithmetic", Arithmetic);
    add("machine/stores", Stores);
    for (int k = 0; k < int(Work::kCount); ++k) {
      const Work w = Work(k);
      const std::string name = Info(w).name;
      if (const FloorRun floor = FloorOf(Info(w).floor))
        add(name + "/floor", [floor, w](benchmark::State& s) { floor(s, w); });
      for (const Available& a : Libraries())
        add(name + "/" + a.lib->name, [&a, w](benchmark::State& s) { Draw(s, &a, w); });
    }
  }
}

}  // namespace
}  // namespace bench

namespace {

constexpr cli::Program kProgram{
    "graph_bench",
    "graph_bench [--check | --pictures=DIR | --which-stores | --stores=FORM |\n"
    "             --which-shapes | --shapes=BUILD | --rounds=N] [BENCHMARK-OPTIONS...]",
    "Times the demonstration's workloads through our library and the peer libraries\n"
    "found at build time. Without options it runs every benchmark.\n"
    "  --check          draw known shapes with every library, check that each drew what it\n"
    "                   was asked to, and exit (status 1 when one did not)\n"
    "  --pictures=DIR   write DIR/<workload>_<library>.png, each library's picture of every\n"
    "                   workload (DIR is made when missing), and exit\n"
    "  --stores=FORM    our library stores long runs with FORM (sse2, avx2, avx512,\n"
    "                   rep stosb, memset) instead of the form it chose for this processor\n"
    "  --which-stores   print the form our library stores long runs with, and exit\n"
    "  --shapes=BUILD   our library's fast shapes built for BUILD (plain, avx512) instead\n"
    "                   of the build it chose for this processor\n"
    "  --which-shapes   print the build of the fast shapes our library uses, and exit\n"
    "  --rounds=N       run every benchmark N times, in rounds: each round runs each\n"
    "                   workload's floor, ours and the peers one right after the other\n"
    "                   (default 1)\n"
    "Google Benchmark's own options follow.\n\n"};

namespace d = graph::detail;

// The name of the form in use of one of our library's choices made at start.
template <class Form>
const char* InUse(const d::Choice<Form>& choice) {
  return choice.name(choice.current());
}

// Forces the form named `name`; false, with a message, where there is none of that name
// or the processor lacks it.
template <class Form>
bool Force(const d::Choice<Form>& choice, const std::string& name, const char* what) {
  for (const Form form : choice)
    if (name == choice.name(form) && choice.use(form)) return true;
  std::fprintf(stderr, "graph_bench: no %s %s on this processor\n", what, name.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  int rounds = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") return bench::Check();
    if (arg.rfind("--pictures=", 0) == 0) return bench::Pictures(arg.substr(11));
    if (arg == "--which-stores") return std::puts(InUse(d::storeForms)) < 0;
    if (arg.rfind("--stores=", 0) == 0) {
      if (!Force(d::storeForms, arg.substr(9), "store form")) return 2;
      continue;
    }
    if (arg == "--which-shapes") return std::puts(InUse(d::shapeBuilds)) < 0;
    if (arg.rfind("--shapes=", 0) == 0) {
      if (!Force(d::shapeBuilds, arg.substr(9), "build of the fast shapes")) return 2;
      continue;
    }
    if (arg.rfind("--rounds=", 0) == 0) {
      char* end = nullptr;
      const long r = std::strtol(arg.c_str() + 9, &end, 10);
      if (end == arg.c_str() + 9 || *end != '\0' || r < 1 || r > 1000)
        return cli::Usage(kProgram, "--rounds needs a whole number from 1 to 1000: " + arg);
      rounds = int(r);
      continue;
    }
    if (arg == "--pictures")
      return cli::Usage(kProgram, "--pictures needs a directory: --pictures=DIR");
    if (arg == "--version") return cli::Version(kProgram);
    if (arg == "--help" || arg == "-h") {
      cli::Help(kProgram);
      std::fflush(stdout);
      static char help[] = "--help";
      rest.push_back(help);  // Google Benchmark prints its options and exits
      continue;
    }
    rest.push_back(argv[i]);
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (n > 1) return cli::Usage(kProgram, std::string("unknown option ") + rest[1]);
  bench::Register(rounds);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
