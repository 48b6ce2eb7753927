// plain_main.cpp - the own-library workloads of the benchmark, timed by a plain loop, for
// where Google Benchmark is not at hand (WebAssembly under node) and, built the same way,
// natively beside it: one harness for both sides of the comparison.
//
//   graph_bench_plain [seconds-per-repetition]   (default 0.2; 7 repetitions)
//
// Prints one line per workload: its name and the nanoseconds per item of its fastest
// repetition, the one least disturbed by other work on the machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "cli/cli.h"

namespace {

constexpr cli::Program kProgram{
    "graph_bench_plain", "graph_bench_plain [seconds-per-repetition]",
    "The library's own workloads of the benchmark, timed by a plain loop: 7 repetitions\n"
    "of each, every one that many seconds long (default 0.2). Prints one line per\n"
    "workload: its name and the nanoseconds per item of its fastest repetition.\n"};

}  // namespace

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  if (argc > 1)
    if (const auto status = cli::Standard(kProgram, argv[1])) return *status;
  if (argc > 2) return cli::Usage(kProgram, "one argument at most");
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.2;
  if (!(seconds > 0)) return cli::Usage(kProgram, std::string("not a number of seconds: ") + argv[1]);
  const bench::Library& lib = bench::Ours();
  std::string why;
  if (!lib.start(why)) {
    std::fprintf(stderr, "graph_bench_plain: %s\n", why.c_str());
    return 1;
  }
  for (int w = 0; w < int(bench::Work::kCount); ++w) {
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
