// keys_fuzzer.cpp - libFuzzer entry for the terminal-bytes-to-keys harness (see harness.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string err = fuzzing::RunKeyDecoder({data, size});
  if (!err.empty()) {
    std::fprintf(stderr, "keys fuzzer: %s\n", err.c_str());
    std::abort();
  }
  return 0;
}
