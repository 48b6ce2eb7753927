// fontfile_fuzzer.cpp - libFuzzer entry for the font-file harness (see harness.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::EnterScratchDirectory(argc, argv);  // font.dat is written here, never in the caller's
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string err = fuzzing::RunFontFile({data, size});
  if (!err.empty()) {
    std::fprintf(stderr, "fontfile fuzzer: %s\n", err.c_str());
    std::abort();
  }
  return 0;
}
