// scratch.h - a fresh directory for a fuzzer to work in, removed when it exits.
//
// The harnesses read and write font.dat in the current directory, so a fuzzer must
// never run in the caller's. Moving elsewhere would break the relative paths on its
// command line (corpus folders, inputs, -artifact_prefix=...), so those are made
// absolute first, and crash files go to the caller's directory unless told otherwise.
// libFuzzer does not let argv[0] be changed: for -merge and -fork, which start the
// fuzzer again by that path, call it by an absolute one.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

inline void EnterScratchDirectory(int* argc, char*** argv) {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  auto absolute = [&](std::string_view p) { return (home / p).lexically_normal().string(); };

  static std::vector<std::string> args;
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    if (i > 0 && !a.empty() && a[0] != '-') {
      a = absolute(a);
    } else {
      for (std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                    "-merge_control_file=", "-features_dir="}) {
        if (a.rfind(flag, 0) == 0 && a.size() > flag.size() && a[flag.size()] != '/') {
          const bool dir = a.back() == '/';
          a = std::string(flag) + absolute(a.substr(flag.size())) + (dir ? "/" : "");
        }
      }
      artifact_prefix = artifact_prefix || a.rfind("-artifact_prefix=", 0) == 0 ||
                        a.rfind("-exact_artifact_path=", 0) == 0;
    }
    args.push_back(a);
  }
  if (!artifact_prefix) args.push_back("-artifact_prefix=" + home.string() + "/");
  static std::vector<char*> ptrs;
  for (std::string& a : args) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  *argc = int(args.size());
  *argv = ptrs.data();

  static std::string dir;
  std::string tmpl = (fs::temp_directory_path() / "graphfuzz.XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr || ::chdir(tmpl.c_str()) != 0) {
    std::perror("fuzzer: scratch directory");
    std::exit(1);
  }
  dir = tmpl;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(dir, ec);
  });
}

}  // namespace fuzzing
