// scratch.h - a fresh directory for a fuzzer to work in, removed when it exits.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

inline void EnterScratchDirectory() {
  static std::string dir;
  std::string tmpl = (std::filesystem::temp_directory_path() / "graphfuzz.XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr || ::chdir(tmpl.c_str()) != 0) {
    std::perror("fuzzer: scratch directory");
    std::exit(1);
  }
  dir = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
}

}  // namespace fuzzing
