// The font file: layout, partial files, the round trip, and files that are not files.
#include "fontfile/fontfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using fontfile::FontTable;

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Values repeat every 256 bytes, but neighbours differ by 7, so a shift by one byte shows. A
// shorter pattern is always the beginning of a longer one.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i * 7 + 3);
  return v;
}

TEST(FontFile, WordForCharacter1Column3Row5IsAtByte186) {
  // The word number is 1 * 64 + 3 * 8 + 5 = 93, and at two bytes per word that is byte 186. Rows
  // vary fastest, then columns, then characters.
  EXPECT_EQ(fontfile::ByteOffset(1, 3, 5), 186u);
  EXPECT_EQ(fontfile::RecordNumber(1, 3, 5), 93u);
  std::vector<std::uint8_t> bytes(fontfile::kFileBytes, 0);
  bytes[186] = 1;
  FontTable t{};
  fontfile::ApplyBytes(bytes, t);
  EXPECT_EQ(t[1][3][5], 1);
  // The in-memory table keeps the file's layout byte for byte.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&t)[186], 1);
}

TEST(FontFile, WordsAreLittleEndian) {
  FontTable t{};
  // Four bytes fill just the first two words, low byte first: 00 01 is 256 and 02 00 is 2.
  fontfile::ApplyBytes(std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0x00}, t);
  EXPECT_EQ(t[0][0][0], 256);  // bytes 00 01: not ink
  EXPECT_EQ(t[0][0][1], 2);
}

TEST(FontFile, ReadWriteRoundTripIsIdentical) {
  // The pattern gives words with arbitrary high bytes. They have to survive reading and writing
  // unchanged, not be reduced to ink or no ink.
  const auto bytes = Pattern(fontfile::kFileBytes);
  WriteBytes("rt.dat", bytes);
  FontTable t{};
  ASSERT_EQ(fontfile::ReadFile("rt.dat", t), fontfile::ReadResult::kRead);
  EXPECT_EQ(fontfile::ToBytes(t), bytes);
  ASSERT_TRUE(fontfile::WriteFile("rt2.dat", t));
  std::ifstream in("rt2.dat", std::ios::binary);
  std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, bytes);
}

// Short files fill from the start; the rest keeps what it held; long files are cut.
TEST(FontFile, PartialAndLongFiles) {
  struct Case {
    // The odd sizes end in the middle of a word, where only its low byte is replaced: one byte of
    // 3 turns 0xABCD into 0xAB03. An empty file still counts as read and changes nothing.
    std::size_t size;
  } cases[] = {{0}, {1}, {100}, {32767}, {32768}, {40000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const auto bytes = Pattern(c.size);
    WriteBytes("part.dat", bytes);
    FontTable t;
    for (auto& g : t)
      for (auto& col : g) col.fill(0xABCD);
    ASSERT_EQ(fontfile::ReadFile("part.dat", t), fontfile::ReadResult::kRead);
    const auto out = fontfile::ToBytes(t);
    for (std::size_t i = 0; i < fontfile::kFileBytes; ++i) {
      // The old word 0xABCD lies low byte first in the output, so even bytes hold CD and odd bytes
      // AB.
      const std::uint8_t old = (i % 2 == 0) ? 0xCD : 0xAB;
      ASSERT_EQ(out[i], i < c.size ? bytes[i] : old) << "byte " << i;
    }
  }
}

TEST(FontFile, NotARegularFileIsNotOpened) {
  fs::create_directories("adir.dat");
  ::unlink("fifo.dat");
  // Opening a pipe for reading without a writer would normally block, so ReadFile has to recognise
  // it beforehand. Leftovers are unlinked first because mkfifo and symlink fail on an existing
  // name.
  ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0);
  ::unlink("dangling.dat");
  ASSERT_EQ(::symlink("no-such-target", "dangling.dat"), 0);
  for (const char* path : {"missing.dat", "adir.dat", "fifo.dat", "dangling.dat"}) {
    SCOPED_TRACE(path);
    FontTable t{};
    // The marker shows that a refused file leaves the caller's table as it was.
    t[5][5][5] = 7;
    EXPECT_EQ(fontfile::ReadFile(path, t), fontfile::ReadResult::kNotOpened);
    EXPECT_EQ(t[5][5][5], 7);
  }
}

TEST(FontFile, UnreadableFileIsNotOpened) {
  // Permission bits do not stop root, so the file would be readable and the expectation could not
  // hold.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteBytes("locked.dat", Pattern(10));
  ::chmod("locked.dat", 0);
  FontTable t{};
  EXPECT_EQ(fontfile::ReadFile("locked.dat", t), fontfile::ReadResult::kNotOpened);
}

// Where a program's font comes from: the current directory's font.dat, and only when it
// has none that can be read, the fallbacks the program named, in their order. With none
// named (graphdemo) the current directory alone. Each font is told by its first byte.
TEST(ProgramFont, CurrentDirectoryFirstThenFallbacksInOrder) {
  testing_dirs::ScratchDir dir;
  fs::create_directories("a");
  fs::create_directories("b");
  // One byte replaces only the low half of the first word. The table starts with 0xAB00 there, so
  // this font shows as 0xAB02, and an untouched table keeps 0xAB00.
  WriteBytes("a/font.dat", {2});
  WriteBytes("b/font.dat", {3});
  enum Here { kNone, kFile, kFolder };
  struct Case {
    const char* what;
    Here here;
    std::vector<std::string> fallbacks;
    int first_byte;  // -1: none read
  } cases[] = {
      {"none here, none named", kNone, {}, -1},
      {"here wins over every fallback", kFile, {"a/font.dat", "b/font.dat"}, 1},
      {"a missing fallback is passed over", kNone, {"", "missing.dat", "a/font.dat"}, 2},
      {"the order named", kNone, {"b/font.dat", "a/font.dat"}, 3},
      {"a folder here is no font", kFolder, {"b/font.dat"}, 3},
      {"no fallback can be read", kNone, {"missing.dat", "a"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case may have left a file or a folder under this name, and remove_all handles
    // both as well as neither.
    fs::remove_all("font.dat");
    if (c.here == kFile) WriteBytes("font.dat", {1});
    if (c.here == kFolder) fs::create_directories("font.dat");
    // The fallback list outlives a single call, so each case starts by emptying it. It is emptied
    // once more after the loop to keep these paths from later tests.
    fontfile::ClearFallbacks();
    for (const auto& path : c.fallbacks) fontfile::AddFallback(path);
    FontTable t{};
    t[0][0][0] = 0xAB00;
    const auto result = fontfile::ReadProgramFont(t);
    EXPECT_EQ(result == fontfile::ReadResult::kRead, c.first_byte >= 0);
    EXPECT_EQ(t[0][0][0], c.first_byte >= 0 ? 0xAB00 | c.first_byte : 0xAB00);
  }
  fontfile::ClearFallbacks();
}

TEST(ProgramFont, BesideProgramIsInTheExecutablesFolder) {
  const fs::path beside = fontfile::BesideProgram("fontfile_test");
  ASSERT_FALSE(beside.empty());
  // The Linux link /proc/self/exe leads to the running program. The comparison is by file
  // identity, so the spelling of the path does not matter, but the test program must really be
  // named fontfile_test.
  EXPECT_TRUE(fs::equivalent(beside, "/proc/self/exe"));
}

}  // namespace
