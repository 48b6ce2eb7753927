// test_main.cpp - every test process runs in a fresh directory of its own.
//
// ctest runs the cases of one binary as parallel processes; tests that create font.dat
// or other files in the working directory must not meet each other there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  namespace fs = std::filesystem;
  const fs::path dir = fs::current_path() / ("run-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  const int status = RUN_ALL_TESTS();
  fs::current_path(dir.parent_path());
  if (status == 0) fs::remove_all(dir);  // keep the evidence of a failure
  return status;
}
