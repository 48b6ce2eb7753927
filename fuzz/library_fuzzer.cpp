// library_fuzzer.cpp - libFuzzer entry for the library harness (see harness.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/scratch.h"

// CPU-time limit for one library call, sanitizers and coverage included. A call that
// never returns is caught by the run's -timeout (tools/fuzz.sh).
static constexpr double kCallLimitMs = 100;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::EnterScratchDirectory(argc, argv);  // no font.dat: the missing-font path, every time
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::LibraryOptions options;
  options.call_limit_ms = kCallLimitMs;
  const std::string err = fuzzing::RunLibraryCalls({data, size}, options);
  if (!err.empty()) {
    std::fprintf(stderr, "library fuzzer: %s\n", err.c_str());
    std::abort();
  }
  return 0;
}
