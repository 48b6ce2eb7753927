// The capture tool, run in-process against the headless platform and as the real
// program: the file it writes, what it prints, and what it leaves behind when it fails.
#include "fontsnatch/capture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/driverfile.h"
#include "fontfile/fontfile.h"
#include "graphlib/graphlib.h"
#include "pc/headless.h"
#include "tests/scratch_dir.h"
#include "pc/pc.h"

namespace {

namespace df = bgi::driverfile;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr char kNotInitialized[] = "BGI Error: Graphics not initialized (use InitGraph)";
constexpr char kComplete[] = "Font Snaching complete...";

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::uint16_t WordAt(const Bytes& file, std::size_t offset) {
  return std::uint16_t(file[offset] | file[offset + 1] << 8);
}

df::GlyphRows BuiltFont() {
  df::GlyphRows font{};
  EXPECT_EQ(df::Load(PCVGA_DRV_FILE, font), df::Fault::kNone);
  return font;
}

// Every glyph different; code 0 solid, so a pixel left over from it would show in code 1.
df::GlyphRows PatternFont() {
  df::GlyphRows f{};
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) f[c][r] = std::uint8_t(c * 7 + r * 29 + (c >> 3));
  f[0].fill(0xff);
  f[1] = {0, 0, 0, 0, 0, 0x10, 0, 0};  // column 3 of row 5
  return f;
}

// An earlier font.dat that a failed run must leave as it was.
const Bytes kEarlier = [] {
  Bytes b(32768);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i * 13 + 5);
  return b;
}();

std::vector<std::string> TempFilesLeft(const std::string& dir = ".") {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("font.dat.", 0) == 0) left.push_back(name);
  }
  return left;
}

struct Outcome {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  std::string out;
};

// Runs the real program in dir with PCSIM_DISPLAY=none, the given keys on standard input,
// and optionally a file-size limit.
Outcome RunProgram(const std::string& dir, const std::string& keys,
                   rlim_t size_limit = RLIM_INFINITY, bool ignore_xfsz = true) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  // In before the program starts: one that ends without reading is no broken pipe here.
  EXPECT_EQ(::write(in[1], keys.data(), keys.size()), ssize_t(keys.size()));
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const rlimit limit{size_limit, size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, ignore_xfsz ? SIG_IGN : SIG_DFL);
    ::setenv("PCSIM_DISPLAY", "none", 1);
    ::setenv("PCSIM_SPEED", "host", 1);
    ::execl(FONTSNATCH_BIN, FONTSNATCH_BIN, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(in[1]);
  Outcome o;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) o.out.append(buf, std::size_t(n));
  ::close(out[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) o.signal = WTERMSIG(wstatus);
  return o;
}

class FontSnatch : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::headless::Install();
    fs::copy_file(PCVGA_DRV_FILE, df::kFileName);
  }

  static int RunInProcess(const std::string& keys = "x") {
    pc::headless::QueueKeys(keys);
    return pc::Run(fontsnatch::RunCapture);
  }

  testing_dirs::ScratchDir dir_;  // each case in a directory of its own
};

TEST_F(FontSnatch, StoresEveryPixelOfEveryCodeInFileOrder) {
  const auto font = PatternFont();
  WriteAll(df::kFileName, df::Encode(font));
  ASSERT_EQ(RunInProcess(), 0);
  const Bytes file = ReadAll(fontfile::kFileName);
  ASSERT_EQ(file.size(), 32768u);
  // Each word against its own glyph: this checks the order, that only 0 and 1 occur, and
  // that nothing of one code is captured with the next (code 0 is solid, code 1 nearly empty).
  for (int c = 0; c < 256; ++c)
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y)
        ASSERT_EQ(WordAt(file, fontfile::ByteOffset(c, x, y)), df::Ink(font, c, x, y) ? 1 : 0)
            << "code " << c << " column " << x << " row " << y;
  EXPECT_EQ(WordAt(file, 186), 1);  // code 1, column 3, row 5: its one ink pixel
  EXPECT_EQ(std::count(file.begin() + 128, file.begin() + 256, 1), 1);
  EXPECT_TRUE(TempFilesLeft().empty());

  struct stat st {};
  ASSERT_EQ(::stat(fontfile::kFileName, &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // a plain new file, not a private temporary
}

TEST_F(FontSnatch, TheBuiltFontCapturesIdenticallyInProcessAndAsTheProgram) {
  ASSERT_EQ(RunInProcess(), 0);
  const Bytes first = ReadAll(fontfile::kFileName);
  ASSERT_EQ(first.size(), 32768u);
  const auto font = BuiltFont();
  for (int c = 0; c < 256; ++c)
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y)
        ASSERT_EQ(WordAt(first, fontfile::ByteOffset(c, x, y)), df::Ink(font, c, x, y) ? 1 : 0)
            << c;
  EXPECT_EQ(std::count(first.begin() + 128 * 32, first.begin() + 128 * 33, 0), 128);  // space

  const Outcome o = RunProgram(".", "x");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, std::string(kComplete) + "\n");
  EXPECT_EQ(ReadAll(fontfile::kFileName), first);
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(FontSnatch, PrintsTheLineAfterGraphicsCloseThenWaitsForOneKey) {
  ASSERT_EQ(RunInProcess("xyz"), 0);
  const auto& rec = pc::headless::Recorded();
  EXPECT_EQ(rec.lines, std::vector<std::string>{kComplete});
  EXPECT_EQ(rec.modes, (std::vector<std::uint8_t>{pc::kMode12h, pc::kModeText}));
  ASSERT_GE(rec.events.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(rec.events.end() - 3, rec.events.end()),
            (std::vector<std::string>{"mode 03", std::string("line ") + kComplete, "key 120"}));
  EXPECT_EQ(rec.keys_read, 1u);  // one key consumed, the rest left
}

TEST_F(FontSnatch, TheFileIsCompleteBeforeTheKeyWait) {
  pc::headless::Install();  // no keys: input ends at the wait
  EXPECT_EQ(pc::Run(fontsnatch::RunCapture), pc::kStatusInputEnded);
  EXPECT_EQ(ReadAll(fontfile::kFileName).size(), 32768u);
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(FontSnatch, NoUsableDriverEndsWithStatus1AndKeepsTheEarlierFile) {
  auto bad_checksum = df::Encode(BuiltFont());
  bad_checksum[100] ^= 0x01;
  auto bad_magic = df::Encode(BuiltFont());
  bad_magic[0] = 'Q';
  struct Case {
    const char* name;
    std::function<void()> make_driver;
  };
  const Case cases[] = {
      {"no driver file", [] {}},
      {"empty driver file", [] { WriteAll(df::kFileName, {}); }},
      {"truncated driver file",
       [] {
         auto b = ReadAll(PCVGA_DRV_FILE);
         b.resize(b.size() / 2);
         WriteAll(df::kFileName, b);
       }},
      {"driver file with a bad checksum", [&] { WriteAll(df::kFileName, bad_checksum); }},
      {"driver file with a bad magic", [&] { WriteAll(df::kFileName, bad_magic); }},
      {"a directory named like the driver file", [] { fs::create_directory(df::kFileName); }},
  };
  for (const Case& c : cases) {
    for (bool earlier : {true, false}) {
      pc::headless::Install();
      fs::remove_all(df::kFileName);
      fs::remove(fontfile::kFileName);
      c.make_driver();
      if (earlier) WriteAll(fontfile::kFileName, kEarlier);
      const std::string what =
          std::string(c.name) + (earlier ? ", earlier font.dat" : ", no font.dat");
      EXPECT_EQ(RunInProcess(), 1) << what;
      EXPECT_EQ(pc::headless::Recorded().lines, std::vector<std::string>{kNotInitialized}) << what;
      EXPECT_TRUE(pc::headless::Recorded().modes.empty()) << what;
      if (earlier) {
        EXPECT_EQ(ReadAll(fontfile::kFileName), kEarlier) << what;
      } else {
        EXPECT_FALSE(fs::exists(fontfile::kFileName)) << what;
      }
      EXPECT_EQ(TempFilesLeft(), std::vector<std::string>{}) << what;
    }
  }
}

// The driver's own line exactly as it is, then one line (standard error) that names the
// file looked for and what is wrong with it.
TEST_F(FontSnatch, TheProgramPrintsTheDriverErrorOnceNamesTheDriverFileAndExits1) {
  const std::string where = (fs::current_path() / df::kFileName).string();
  struct Case {
    const char* what;
    std::optional<Bytes> driver;  // the bytes of pcvga.drv; none: no such file
    std::string trouble;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "does not exist"},
      {"too short", Bytes{'P', 'C', 'V', 'G', 'A', 'D', 'R', 'V'}, "has the wrong size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(df::kFileName);
    if (c.driver) WriteAll(df::kFileName, *c.driver);
    WriteAll(fontfile::kFileName, kEarlier);
    const Outcome o = RunProgram(".", "x");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, std::string(kNotInitialized) + "\nfontsnatch: the graphics driver file " +
                         where + " " + c.trouble + "\n");
    EXPECT_EQ(ReadAll(fontfile::kFileName), kEarlier);
    EXPECT_TRUE(TempFilesLeft().empty());
  }
}

TEST_F(FontSnatch, AFullDiskEndsTheRunAndKeepsTheEarlierFile) {
  struct Case {
    rlim_t limit;
    int status;
  };
  // At an even limit the next record is refused outright (EFBIG); at an odd one the
  // record is half stored, a short write.
  const Case cases[] = {{1000, EFBIG}, {1001, fontsnatch::kShortWrite}, {0, EFBIG}};
  for (const Case& c : cases) {
    WriteAll(fontfile::kFileName, kEarlier);
    const Outcome o = RunProgram(".", "x", c.limit);
    EXPECT_EQ(o.status, c.status) << "limit " << c.limit;
    EXPECT_EQ(o.out, "Runtime error " + std::to_string(c.status) + " at Write(font.dat).\n")
        << "limit " << c.limit;
    EXPECT_EQ(ReadAll(fontfile::kFileName), kEarlier) << "limit " << c.limit;
    EXPECT_EQ(TempFilesLeft(), std::vector<std::string>{}) << "limit " << c.limit;
  }
}

TEST_F(FontSnatch, KilledByTheFileSizeSignalItStillRemovesItsTemporaryFile) {
  WriteAll(fontfile::kFileName, kEarlier);
  const Outcome o = RunProgram(".", "x", 1000, /*ignore_xfsz=*/false);
  EXPECT_EQ(o.signal, SIGXFSZ);
  EXPECT_EQ(ReadAll(fontfile::kFileName), kEarlier);
  EXPECT_EQ(TempFilesLeft(), std::vector<std::string>{});
}

TEST_F(FontSnatch, ADirectoryThatCannotBeWrittenIsReportedAtTheStart) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from writing";
  WriteAll(fontfile::kFileName, kEarlier);
  fs::permissions(".", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(RunInProcess(), EACCES);
  EXPECT_EQ(pc::headless::Recorded().lines,
            std::vector<std::string>{"Runtime error " + std::to_string(EACCES) +
                                     " at Rewrite(font.dat)."});
  EXPECT_TRUE(pc::headless::Recorded().modes.empty());  // graphics never started
  EXPECT_EQ(ReadAll(fontfile::kFileName), kEarlier);
}

TEST_F(FontSnatch, AWorkingDirectoryThatIsGoneIsReportedAtTheStart) {
  // Works for root too: no file can be created in a removed directory.
  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(fs::path("..") / "gone");
  EXPECT_EQ(RunInProcess(), ENOENT);
  EXPECT_EQ(pc::headless::Recorded().lines,
            std::vector<std::string>{"Runtime error " + std::to_string(ENOENT) +
                                     " at Rewrite(font.dat)."});
  EXPECT_TRUE(pc::headless::Recorded().modes.empty());
}

TEST_F(FontSnatch, ASymlinkNamedFontDatIsReplacedAndItsTargetKept) {
  fs::create_directory("elsewhere");
  WriteAll("elsewhere/target.dat", kEarlier);
  fs::create_symlink("elsewhere/target.dat", fontfile::kFileName);
  ASSERT_EQ(RunInProcess(), 0);
  EXPECT_FALSE(fs::is_symlink(fontfile::kFileName));
  EXPECT_EQ(ReadAll(fontfile::kFileName).size(), 32768u);
  EXPECT_EQ(ReadAll("elsewhere/target.dat"), kEarlier);
}

TEST_F(FontSnatch, ADirectoryNamedFontDatIsLeftAlone) {
  fs::create_directory(fontfile::kFileName);
  EXPECT_EQ(RunInProcess(), EISDIR);
  EXPECT_EQ(pc::headless::Recorded().lines,
            std::vector<std::string>{"Runtime error " + std::to_string(EISDIR) +
                                     " at Rename(font.dat)."});
  EXPECT_TRUE(fs::is_directory(fontfile::kFileName));
  EXPECT_TRUE(TempFilesLeft().empty());
}

// The captured file carries the driver's font to the graphics library unchanged: text
// drawn by both looks the same, pixel for pixel.
TEST_F(FontSnatch, TheLibraryDrawsTheCapturedFontAsTheDriverDoes) {
  ASSERT_EQ(RunInProcess(), 0);

  constexpr int kX = 10, kY = 20;
  pc::headless::Install();
  int driver = bgi::Detect, mode = 0;
  bgi::InitGraph(driver, mode, "");
  bgi::SetColor(1);
  bgi::OutTextXY(kX, kY, "Ag");
  // Both as text art of the two cells, '#' for ink.
  std::string by_driver;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) by_driver += bgi::GetPixel(kX + x, kY + y) == 1 ? '#' : '.';
    by_driver += '\n';
  }
  bgi::CloseGraph();
  ASSERT_NE(by_driver.find('#'), std::string::npos);

  graph::StartGraphics();
  graph::ClearBuffer();
  graph::SetColor(5, 0, 0);
  graph::OutTextXY(kX, kY, "Ag");
  graph::ShowBuffer();
  const auto screen = pc::headless::Screen();
  graph::StopGraphics();
  std::string by_library;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x)
      by_library += screen.pixels[std::size_t(kY + y) * 320 + kX + x] == 180 ? '#' : '.';
    by_library += '\n';
  }
  EXPECT_EQ(by_library, by_driver);
}

}  // namespace
