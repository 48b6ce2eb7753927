// replay_fuzzer.cpp - libFuzzer entry for the replay-file harness (see harness.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string err = fuzzing::RunReplayFile({data, size});
  if (!err.empty()) {
    std::fprintf(stderr, "replay fuzzer: %s\n", err.c_str());
    std::abort();
  }
  return 0;
}
