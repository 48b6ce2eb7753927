// plain_main.cpp - the own-library workloads of the benchmark, timed by a plain loop, for
// where Google Benchmark is not at hand (WebAssembly under node) and, built the same way,
// natively beside it: one harness for both sides of the comparison.
//
//   graph_bench_plain [seconds-per-repetition [workload...]]   (default 0.2; 7 repetitions)
//   graph_bench_plain --check
//
// Prints one line per workload: its name and the nanoseconds per item of its fastest
// repetition, the one least disturbed by other work on the machine.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "cli/cli.h"
#include "graphlib/walks.h"

namespace {

namespace d = graph::detail;

constexpr cli::Program kProgram{
    "graph_bench_plain", "graph_bench_plain [seconds-per-repetition [workload...]] | --check",
    "The library's own workloads of the benchmark, timed by a plain loop: 7 repetitions\n"
    "of each, every one that many seconds long (default 0.2). Prints one line per\n"
    "workload: its name and the nanoseconds per item of its fastest repetition.\n"
    "Workloads named after the seconds run alone (for a profile of one of them).\n"
    "--check: checks that every store form stores exactly the runs asked for, and prints\n"
    "one line per workload, the checksum of the frame it draws, the same with every store\n"
    "form and build of the fast shapes; the two sides of the comparison print the same.\n"};

// Calls body() with each form of the choice this processor has, then goes back to the
// best one; false where body() is.
template <class Form, class Body>
bool WithEachForm(const d::Choice<Form>& choice, Body body) {
  bool ok = true;
  for (const Form form : choice)
    if (choice.has(form) && choice.use(form)) ok = body(choice.name(form)) && ok;
  choice.use(choice.best());
  return ok;
}

template <class Body>
bool WithEachBuildAndStores(Body body) {
  return WithEachForm(d::shapeBuilds, [&](const char* build) {
    return WithEachForm(d::storeForms, [&](const char* stores) {
      return body(std::string(build) + " shapes, " + stores + " stores");
    });
  });
}

// Runs of 1..400 bytes (past the longest any build stores inline) and a few long ones,
// at every alignment within 64: the bytes asked for and no others.
bool StoresExactly(const std::string& forms) {
  constexpr int kLong[] = {511, 1024, 4099, 32000};
  std::vector<int> lengths;
  for (int n = 1; n <= 400; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), std::begin(kLong), std::end(kLong));
  std::vector<std::uint8_t> block(32000 + 256), expected(block.size());
  graph::CurrentColor = 0x5A;
  for (const int n : lengths)
    for (int offset = 64; offset < 128; ++offset) {
      std::memset(block.data(), 0xC3, block.size());
      std::memcpy(expected.data(), block.data(), block.size());
      std::memset(expected.data() + offset, 0x5A, std::size_t(n));
      d::shapeEntries->storeRun(block.data() + offset, n);
      if (std::memcmp(block.data(), expected.data(), block.size()) != 0) {
        std::fprintf(stderr, "graph_bench_plain: %s: the run of %d at offset %d is wrong\n",
                     forms.c_str(), n, offset);
        return false;
      }
    }
  return true;
}

// FNV-1a of the frame after one pass over the workload's items from a cleared frame.
std::uint64_t FrameChecksum(const bench::Library& lib, bench::Work work) {
  const std::vector<bench::Item>& items = bench::Items(work);
  std::vector<std::uint8_t> frame(graph::kBufferBytes);
  lib.clear();
  lib.run(work, items.data(), items.size());
  lib.picture(frame.data());
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::uint8_t b : frame) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

int Check(const bench::Library& lib) {
  if (!WithEachBuildAndStores(StoresExactly)) return 1;
  bool ok = true;
  for (int w = 0; w < int(bench::Work::kCount); ++w) {
    const auto work = bench::Work(w);
    const std::uint64_t sum = FrameChecksum(lib, work);
    const bool same = WithEachBuildAndStores([&](const std::string& forms) {
      if (FrameChecksum(lib, work) == sum) return true;
      std::fprintf(stderr, "graph_bench_plain: %s: %s draws another frame\n",
                   bench::Info(work).name, forms.c_str());
      return false;
    });
    ok = ok && same;
    std::printf("%-22s %016llx\n", bench::Info(work).name, static_cast<unsigned long long>(sum));
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  if (argc > 1)
    if (const auto status = cli::Standard(kProgram, argv[1])) return *status;
  const bool check = argc > 1 && std::string(argv[1]) == "--check";
  if (check && argc > 2) return cli::Usage(kProgram, "--check takes no more arguments");
  const double seconds = argc > 1 && !check ? std::atof(argv[1]) : 0.2;
  if (!(seconds > 0))
    return cli::Usage(kProgram, std::string("not a number of seconds: ") + argv[1]);
  std::vector<bool> chosen(std::size_t(bench::Work::kCount), argc <= 2);
  for (int a = 2; a < argc; ++a) {
    int w = 0;
    while (w < int(bench::Work::kCount) && argv[a] != std::string(bench::Info(bench::Work(w)).name))
      ++w;
    if (w == int(bench::Work::kCount))
      return cli::Usage(kProgram, std::string("no such workload: ") + argv[a]);
    chosen[std::size_t(w)] = true;
  }
  const bench::Library& lib = bench::Ours();
  std::string why;
  if (!lib.start(why)) {
    std::fprintf(stderr, "graph_bench_plain: %s\n", why.c_str());
    return 1;
  }
  if (check) return Check(lib);
  for (int w = 0; w < int(bench::Work::kCount); ++w) {
    if (!chosen[std::size_t(w)]) continue;
    const auto work = bench::Work(w);
    const std::vector<bench::Item>& items = bench::Items(work);
    std::vector<double> ns;
    for (int rep = 0; rep < 7; ++rep) {
      lib.clear();
      std::size_t drawn = 0;
      const Clock::time_point start = Clock::now();
      Clock::duration took{};
      do {
        lib.run(work, items.data(), items.size());
        drawn += items.size();
        took = Clock::now() - start;
      } while (took < std::chrono::duration<double>(seconds));
      ns.push_back(std::chrono::duration<double, std::nano>(took).count() / double(drawn));
    }
    std::printf("%-22s %10.1f\n", bench::Info(work).name, *std::min_element(ns.begin(), ns.end()));
  }
  return 0;
}
