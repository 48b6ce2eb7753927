// scratch_dir.h - a test case in a directory of its own, for tests that make files in
// the working directory (font.dat, the driver file), also when one process runs many
// cases one after another.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_dirs {

class ScratchDir {
 public:
  ScratchDir()
      : base_(std::filesystem::current_path()),
        dir_(base_ /
             ("run-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(base_, ec);
    // A test may have taken the write permission away.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path base_;
  std::filesystem::path dir_;
};

}  // namespace testing_dirs
