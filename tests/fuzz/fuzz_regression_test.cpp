// The fuzz corpora as ordinary tests: each seed and each past finding goes through the
// same harness the fuzzers run, and must pass every check of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string target;  // corpus folder: library, fontfile, keys, driverfile or replay
  fs::path file;
};

void PrintTo(const Entry& e, std::ostream* os) {
  *os << e.target << "/" << e.file.filename().string();
}

constexpr const char* kTargets[] = {"library", "fontfile", "keys", "driverfile", "replay"};

std::string Replay(const std::string& target, std::span<const std::uint8_t> bytes) {
  if (target == "library") return fuzzing::RunLibraryCalls(bytes);
  if (target == "fontfile") return fuzzing::RunFontFile(bytes);
  if (target == "keys") return fuzzing::RunKeyDecoder(bytes);
  if (target == "replay") return fuzzing::RunReplayFile(bytes);
  return fuzzing::RunDriverFile(bytes);
}

std::vector<Entry> Corpus() {
  std::vector<Entry> out;
  for (const char* target : kTargets) {
    const fs::path dir = fs::path(FUZZ_CORPUS_DIR) / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) out.push_back({target, e.path()});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    return a.target != b.target ? a.target < b.target : a.file < b.file;
  });
  return out;
}

std::string TestName(const testing::TestParamInfo<Entry>& info) {
  std::string name = info.param.target + "_" + info.param.file.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// ctest may run the cases side by side in one working directory: each gets its own,
// since the font-file harness writes font.dat.
class FuzzCorpus : public testing::TestWithParam<Entry> {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    const fs::path dir = home_ / ("case_" + TestName({GetParam(), 0}));
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override { fs::current_path(home_); }
  fs::path home_;
};

TEST_P(FuzzCorpus, PassesTheHarness) {
  const Entry& e = GetParam();
  std::ifstream in(e.file, std::ios::binary);
  ASSERT_TRUE(in) << e.file;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::string err = Replay(e.target, bytes);
  EXPECT_EQ(err, "") << e.file;
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzCorpus, testing::ValuesIn(Corpus()), TestName);

// An empty corpus folder would make the replay pass vacuously.
TEST(FuzzCorpusPresent, EveryCorpusHasSeeds) {
  for (const char* target : kTargets) {
    const auto all = Corpus();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Entry& e) {
      return e.target == target;
    })) << target;
  }
}

}  // namespace
