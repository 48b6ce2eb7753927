// Bad inputs given to the real programs: what each run prints, the status it ends with,
// and that font.dat and the terminal are left as they were before the run.
//
// The programs run as child processes with no display (PCSIM_DISPLAY=none) and their
// keyboard on a pipe, on /dev/null, or on a pseudo-terminal where the terminal's modes
// matter. Cases that need a file the program cannot read or a directory it cannot
// write run the program as an unprivileged user when the tests run as root.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string kTitle = "Zozuvar Unit v1.0 Demonstration";
const std::string kBanner = "\n" + kTitle + "\n";
const std::string kFontMessage =
    "Font.dat NOT found\nSorry but you will not be able to plot text on screen\n"
    "Press any key to continue\n";
const std::string kInputEnded = "graphdemo: keyboard input ended\n";
constexpr int kStatusInputEnded = 3;
constexpr uid_t kNobody = 65534;

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 13 + 5);
  return b;
}

// What a path is, in enough detail to tell that a run left it alone.
struct PathState {
  bool exists = false;
  fs::file_type type = fs::file_type::none;
  fs::perms perms = fs::perms::none;
  std::string link_target;
  Bytes bytes;
  bool operator==(const PathState&) const = default;
};

PathState StateOf(const fs::path& p) {
  PathState s;
  std::error_code ec;
  const auto st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st)) return s;
  s.exists = true;
  s.type = st.type();
  s.perms = st.permissions();
  if (s.type == fs::file_type::symlink) s.link_target = fs::read_symlink(p).string();
  if (s.type == fs::file_type::regular) {
    // Read as root would; the permission bits are compared separately.
    const auto saved = s.perms;
    fs::permissions(p, fs::perms::owner_read, fs::perm_options::add);
    s.bytes = ReadAll(p);
    fs::permissions(p, saved);
  }
  return s;
}

struct Outcome {
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;
  bool hung = false;
  std::string out, err;
};

struct Launch {
  std::string program;
  fs::path dir;
  std::optional<std::string> keys;  // piped to standard input; none: /dev/null
  bool as_nobody = false;           // drop root first (for permission cases)
  bool no_display_named = false;    // neither DISPLAY nor PCSIM_DISPLAY: the platform decides
  const char* out_file = nullptr;   // standard output goes there instead of a pipe
  bool keep_input_open = false;     // the pipe of keys stays open: key waits block
  // Killed by signals that dump core: no core file, and the signal's own default action
  // (not a sanitizer's report) behind the program's handler.
  bool plain_signals = false;
};

void DropToNobody() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
    ::_exit(125);
}

// Child side: environment and identity as the case asks, then the program.
[[noreturn]] void Exec(const Launch& l) {
  if (::chdir(l.dir.c_str()) != 0) ::_exit(126);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  if (l.no_display_named)
    ::unsetenv("PCSIM_DISPLAY");
  else
    ::setenv("PCSIM_DISPLAY", "none", 1);
  ::setenv("PCSIM_SPEED", "host", 1);
  if (l.plain_signals) {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    const char* asan = ::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan != nullptr ? asan : "") +
                                ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  }
  if (l.as_nobody) DropToNobody();
  ::execl(l.program.c_str(), l.program.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// Waits for the child, killing it after the limit: a hang is a finding, never a stall.
int WaitFor(pid_t pid, std::chrono::seconds limit, bool& hung) {
  const auto end = Clock::now() + limit;
  int ws = 0;
  while (::waitpid(pid, &ws, WNOHANG) == 0) {
    if (Clock::now() > end) {
      hung = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ws;
}

// Reads both streams until the child closes them, killing it when the limit passes: a
// hang is a finding, never a stalled suite.
void Collect(pid_t pid, int out_fd, int err_fd, Outcome& o) {
  const auto end = Clock::now() + std::chrono::seconds(60);
  pollfd p[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sink[2] = {&o.out, &o.err};
  int open_count = 2;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) {
      o.hung = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(p, 2, int(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || (p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        sink[i]->append(buf, std::size_t(n));
      } else {
        p[i].fd = -1;
        --open_count;
      }
    }
  }
  int ws = 0;
  bool hung = false;
  ws = WaitFor(pid, std::chrono::seconds(10), hung);
  o.hung = o.hung || hung;
  if (WIFEXITED(ws)) o.status = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws) && !o.hung) o.signal = WTERMSIG(ws);
}

// Starts a program with no terminal at all: its own session, standard streams on pipes
// (standard output on `out_file` when the case names one).
struct Started {
  pid_t pid = -1;
  int keys = -1;  // the write end of standard input, when kept open
  int out = -1, err = -1;
};

Started Start(const Launch& l) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  // The keys fit the pipe; they go in before the program starts, while this end still
  // holds the pipe's reading end too: a program that ends at once, before reading any,
  // is no broken pipe here.
  if (l.keys && !l.keys->empty()) {
    const ssize_t n = ::write(in[1], l.keys->data(), l.keys->size());
    EXPECT_EQ(n, ssize_t(l.keys->size()));
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    if (l.keys)
      ::dup2(in[0], 0);
    else
      ::dup2(::open("/dev/null", O_RDONLY), 0);
    if (l.out_file != nullptr)
      ::dup2(::open(l.out_file, O_WRONLY), 1);
    else
      ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    Exec(l);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Closing the pipe is the end of keyboard input.
  Started st{pid, -1, out[0], err[0]};
  if (l.keep_input_open)
    st.keys = in[1];
  else
    ::close(in[1]);
  return st;
}

Outcome Finish(const Started& st) {
  Outcome o;
  Collect(st.pid, st.out, st.err, o);
  for (int fd : {st.keys, st.out, st.err})
    if (fd >= 0) ::close(fd);
  return o;
}

Outcome RunProgram(const Launch& l) { return Finish(Start(l)); }

class Scratch : public ::testing::Test {
 protected:
  // Each case gets a directory of its own: ctest may run the cases side by side.
  void SetUp() override {
    home_ = fs::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = home_ / (std::string(info->test_suite_name()) + "." + info->name());
    Clean();
    fs::create_directories(dir_);
    // An unprivileged run must be able to enter it and see the files.
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override { Clean(); }
  void Clean() {
    std::error_code ec;
    if (fs::exists(dir_, ec)) fs::permissions(dir_, fs::perms::all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path Font() const { return dir_ / "font.dat"; }

  fs::path home_, dir_;
};

// ---- font.dat as graphdemo finds it ----

struct FontCase {
  const char* name;
  std::function<void(const fs::path&)> make;  // makes font.dat (or not)
  bool opens;                                 // read as a font file, without a message
  bool as_nobody = false;
};

const FontCase kFontCases[] = {
    {"missing", [](const fs::path&) {}, false},
    {"empty", [](const fs::path& p) { WriteAll(p, {}); }, true},
    {"1 byte", [](const fs::path& p) { WriteAll(p, Pattern(1)); }, true},
    {"100 bytes", [](const fs::path& p) { WriteAll(p, Pattern(100)); }, true},
    {"32767 bytes", [](const fs::path& p) { WriteAll(p, Pattern(32767)); }, true},
    {"32768 bytes", [](const fs::path& p) { WriteAll(p, Pattern(32768)); }, true},
    {"40000 bytes", [](const fs::path& p) { WriteAll(p, Pattern(40000)); }, true},
    {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
    {"unreadable",
     [](const fs::path& p) {
       WriteAll(p, Pattern(32768));
       fs::permissions(p, fs::perms::none);
     },
     false, /*as_nobody=*/true},
    {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false},
    {"a symlink to a missing file",
     [](const fs::path& p) { fs::create_symlink("no-such-font.dat", p); }, false},
    {"a symlink to a font",
     [](const fs::path& p) {
       WriteAll(p.parent_path() / "real.dat", Pattern(32768));
       fs::create_symlink("real.dat", p);
     },
     true},
};

using DemoBadInput = Scratch;

// With keys enough for the whole run, every font.dat gives a complete run: the three
// lines and one more key where it cannot be opened, silence where it can.
TEST_F(DemoBadInput, EveryFontFileGivesACompleteRunAndIsLeftAsItWas) {
  for (const FontCase& c : kFontCases) {
    SCOPED_TRACE(c.name);
    Clean();
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms::all);
    c.make(Font());
    const PathState before = StateOf(Font());
    const std::string keys(c.opens ? 13 : 14, 'x');
    const Outcome o = RunProgram({GRAPHDEMO_BIN, dir_, keys, c.as_nobody});
    EXPECT_FALSE(o.hung);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, kBanner + (c.opens ? "" : kFontMessage) + kBanner);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(StateOf(Font()) == before) << "font.dat changed";
  }
}

// ---- keyboard input that ends ----

// Input that ends at any point of the run, at the banner, at the font message or in any
// of the twelve scenes, stops the run there with its own status and one line on
// standard error; the closing banner is not written and font.dat is untouched.
TEST_F(DemoBadInput, InputEndingAtEachPointStopsTheRunThere) {
  for (bool font : {true, false}) {
    // Key reads of a whole run: the banner, the font message when font.dat is
    // missing, and the hand-over before each of scenes 2 to 12.
    const int reads = font ? 12 : 13;
    for (int keys = 0; keys <= reads; ++keys) {
      std::string where = keys == 0            ? "the banner"
                          : !font && keys == 1 ? "the font message"
                          : keys == reads      ? "the end"
                                               : "scene " + std::to_string(keys - (font ? 0 : 1));
      SCOPED_TRACE((font ? "font.dat present, input ends at " : "no font.dat, input ends at ") +
                   where);
      Clean();
      fs::create_directories(dir_);
      if (font) WriteAll(Font(), Pattern(32768));
      const PathState before = StateOf(Font());
      const Outcome o = RunProgram({GRAPHDEMO_BIN, dir_, std::string(std::size_t(keys), 'x')});
      EXPECT_FALSE(o.hung);
      const std::string shown = kBanner + (!font && keys >= 1 ? kFontMessage : "");
      if (keys == reads) {
        // The key that ends scene 12 is never read, so this many suffice.
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, shown + kBanner);
        EXPECT_EQ(o.err, "");
      } else {
        EXPECT_EQ(o.status, kStatusInputEnded);
        EXPECT_EQ(o.out, shown);
        EXPECT_EQ(o.err, kInputEnded);
      }
      EXPECT_TRUE(StateOf(Font()) == before) << "font.dat changed";
    }
  }
}

// No display and no terminal: standard input is /dev/null, no display is named, and
// the program has no controlling terminal. It must not wait for anything.
TEST_F(DemoBadInput, NoDisplayAndNoTerminalEndsAtTheFirstKeyWait) {
  WriteAll(Font(), Pattern(32768));
  const PathState before = StateOf(Font());
  Launch l{GRAPHDEMO_BIN, dir_, std::nullopt};
  l.no_display_named = true;
  const Outcome o = RunProgram(l);
  EXPECT_FALSE(o.hung);
  EXPECT_EQ(o.status, kStatusInputEnded);
  EXPECT_EQ(o.out, kBanner);
  EXPECT_EQ(o.err, kInputEnded);
  EXPECT_TRUE(StateOf(Font()) == before);
}

#ifdef FONTSNATCH_BIN
using CaptureBadInput = Scratch;

// The capture needs no key until its very end: with no display and no terminal it
// captures, commits font.dat, prints its line and then finds the input ended.
TEST_F(CaptureBadInput, NoDisplayAndNoTerminalStillCapturesThenEndsAtTheKeyWait) {
  fs::copy_file(PCVGA_DRV_FILE, dir_ / "pcvga.drv");
  WriteAll(Font(), Pattern(100));
  Launch l{FONTSNATCH_BIN, dir_, std::nullopt};
  l.no_display_named = true;
  const Outcome o = RunProgram(l);
  EXPECT_FALSE(o.hung);
  EXPECT_EQ(o.status, kStatusInputEnded);
  EXPECT_EQ(o.out, "Font Snaching complete...\n");
  EXPECT_EQ(o.err,
            "fontsnatch: the frames are not shown: there is no display (neither DISPLAY"
            " nor WAYLAND_DISPLAY is set); run it where a window can be opened (on a"
            " desktop, or with DISPLAY naming a running X server), or with standard"
            " output a terminal, to see them\n"
            "fontsnatch: keyboard input ended\n");
  const Bytes font = ReadAll(Font());
  ASSERT_EQ(font.size(), 32768u);
  for (std::size_t i = 0; i < font.size(); i += 2)
    ASSERT_TRUE(font[i + 1] == 0 && font[i] <= 1) << "word at byte " << i;
}

// A directory the capture may not write into, for a user without the right to: the run
// ends before graphics start with the error of the create, and font.dat stays.
TEST_F(CaptureBadInput, AnUnwritableDirectoryEndsTheRunAndKeepsTheEarlierFile) {
  fs::copy_file(PCVGA_DRV_FILE, dir_ / "pcvga.drv");
  const Bytes earlier = Pattern(32768);
  WriteAll(Font(), earlier);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const Outcome o = RunProgram({FONTSNATCH_BIN, dir_, std::string("x"), /*as_nobody=*/true});
  EXPECT_FALSE(o.hung);
  EXPECT_EQ(o.status, EACCES);
  EXPECT_EQ(o.out, "Runtime error " + std::to_string(EACCES) + " at Rewrite(font.dat).\n");
  EXPECT_EQ(ReadAll(Font()), earlier);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"font.dat", "pcvga.drv"}));
}

// A disk that really fills up: a small tmpfs, mounted in a mount namespace of the
// test's own child so that nothing outside it sees the mount. The child runs the
// capture there and copies what the disk holds afterwards to report/, which is on the
// ordinary disk. Needs the right to mount (root); skipped without it.
TEST_F(CaptureBadInput, AFullDiskEndsTheRunAndKeepsTheEarlierFile) {
  const fs::path disk = dir_ / "disk", report = dir_ / "report";
  fs::create_directories(disk);
  fs::create_directories(report / "files");
  const Bytes earlier = Pattern(32768);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=48k") != 0)
      ::_exit(77);
    // The driver and the earlier file take 9 of the 12 pages: the new file gets 3.
    fs::copy_file(PCVGA_DRV_FILE, disk / "pcvga.drv");
    WriteAll(disk / "font.dat", earlier);
    const Outcome o = RunProgram({FONTSNATCH_BIN, disk, std::string("x")});
    std::ofstream(report / "out") << o.out;
    std::ofstream(report / "status") << o.status << (o.hung ? " hung" : "");
    for (const auto& e : fs::directory_iterator(disk))
      fs::copy(e.path(), report / "files" / e.path().filename());
    ::_exit(0);
  }
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  if (WIFEXITED(ws) && WEXITSTATUS(ws) == 77) GTEST_SKIP() << "cannot mount a small disk here";
  ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  std::ifstream status_in(report / "status");
  std::string status((std::istreambuf_iterator<char>(status_in)), {});
  EXPECT_EQ(status, std::to_string(ENOSPC));
  const Bytes out = ReadAll(report / "out");
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "Runtime error " + std::to_string(ENOSPC) + " at Write(font.dat).\n");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(report / "files"))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"font.dat", "pcvga.drv"}));
  EXPECT_EQ(ReadAll(report / "files" / "font.dat"), earlier);
}
#endif

// ---- Ctrl-C on a terminal ----

// A program on a pseudo-terminal: the test holds the master side, the program the
// slave as its controlling terminal, so Ctrl-C typed there raises SIGINT as at a desk.
class Pty {
 public:
  explicit Pty(const Launch& l) {
    termios t{};
    winsize ws{25, 80, 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    ::tcgetattr(slave_, &t);
    // A terminal as a shell leaves it: cooked input, echo, Ctrl-C on.
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_iflag |= ICRNL;
    t.c_oflag |= OPOST | ONLCR;
    ::tcsetattr(slave_, TCSANOW, &t);
    ::tcgetattr(slave_, &modes_before_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(slave_, fd);
      ::close(master_);
      ::close(slave_);
      Exec(l);
    }
  }
  ~Pty() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  bool ok() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int slave() const { return slave_; }
  const termios& modes_before() const { return modes_before_; }
  const std::string& out() const { return out_; }

  // True once the program has taken the terminal for single keys, at its first key
  // wait; a key typed before that would be echoed by the terminal itself.
  bool WaitForKeyMode(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
      termios t{};
      if (::tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON) == 0) return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void Type(const std::string& s) {
    ASSERT_EQ(::write(master_, s.data(), s.size()), ssize_t(s.size()));
  }

  // Collects output until it ends with `tail`, or the limit passes.
  bool ReadUntil(const std::string& tail, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!EndsWith(tail)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) continue;
      char buf[1024];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return EndsWith(tail);
      out_.append(buf, std::size_t(n));
    }
    return true;
  }

  Outcome Wait() {
    Outcome o;
    const int ws = WaitFor(pid_, std::chrono::seconds(10), o.hung);
    done_ = true;
    if (WIFEXITED(ws)) o.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) o.signal = WTERMSIG(ws);
    ReadUntil("\x01never", std::chrono::milliseconds(200));  // whatever is still on its way
    o.out = out_;
    return o;
  }

 private:
  bool EndsWith(const std::string& t) const {
    return out_.size() >= t.size() && out_.compare(out_.size() - t.size(), t.size(), t) == 0;
  }
  int master_ = -1, slave_ = -1;
  termios modes_before_{};
  pid_t pid_ = -1;
  bool done_ = false;
  std::string out_;
};

std::string Crlf(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The terminal as the shell finds it after the run: its modes as before, and not one
// typed byte left for it to read.
void ExpectGivenBack(const Pty& pty, const termios& before) {
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(SameModes(before, after)) << "terminal modes not restored";
  int pending = -1;
  ASSERT_EQ(::ioctl(pty.slave(), FIONREAD, &pending), 0);
  EXPECT_EQ(pending, 0) << "input left in the terminal";
}

// Until the program has written `shown` and waits for a key with the terminal taken.
void ReachKeyWait(Pty& pty, const std::string& shown) {
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(pty.ReadUntil(Crlf(shown), std::chrono::seconds(10))) << pty.out();
  ASSERT_TRUE(pty.WaitForKeyMode(std::chrono::seconds(10)));
}

using TerminalInterrupt = Scratch;

// Ctrl-C at each kind of wait: the banner's key wait, the font message's key wait, and
// a running scene. The program ends with 130 and one line, the terminal gets its modes
// back, nothing but the program's own lines was written to it, and no typed key is
// left behind for the shell.
TEST_F(TerminalInterrupt, CtrlCRestoresTheTerminalAndLeavesFontDatAlone) {
  struct Case {
    const char* name;
    bool font;
    std::string keys;    // typed before Ctrl-C
    std::string before;  // what the terminal shows when Ctrl-C is typed
  } cases[] = {
      {"at the banner's key wait", true, "", kBanner},
      {"at the font message's key wait", false, "x", kBanner + kFontMessage},
      {"during scene 1", true, "x", kBanner},
      {"during scene 4", true, "xxxx", kBanner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    fs::create_directories(dir_);
    if (c.font) WriteAll(Font(), Pattern(32768));
    const PathState font_before = StateOf(Font());
    Pty pty({GRAPHDEMO_BIN, dir_, std::nullopt});
    ReachKeyWait(pty, kBanner);
    pty.Type(c.keys);
    ASSERT_TRUE(pty.ReadUntil(Crlf(c.before), std::chrono::seconds(10)))
        << testing::PrintToString(pty.out());
    // Let the program reach the wait (or run frames) before the interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pty.Type("\x03");
    const Outcome o = pty.Wait();
    EXPECT_FALSE(o.hung);
    EXPECT_EQ(o.signal, SIGINT);  // the shell shows 130
    EXPECT_EQ(o.out, Crlf(c.before + "graphdemo: interrupted\n"));
    ExpectGivenBack(pty, pty.modes_before());
    EXPECT_TRUE(StateOf(Font()) == font_before) << "font.dat changed";
  }
}

// A whole run typed at a terminal: the key that ends scene 12 is never read by the
// program, and keys typed far ahead are more than one read takes in; none of them may
// reach the shell afterwards, and the terminal gets its modes back.
TEST_F(TerminalInterrupt, ACompleteRunOnATerminalLeavesNoKeyBehind) {
  for (const std::size_t ahead : {13, 300}) {
    SCOPED_TRACE(std::to_string(ahead) + " keys typed ahead");
    Clean();
    fs::create_directories(dir_);
    WriteAll(Font(), Pattern(32768));
    Pty pty({GRAPHDEMO_BIN, dir_, std::nullopt});
    ReachKeyWait(pty, kBanner);
    pty.Type(std::string(ahead, 'x'));
    const Outcome o = pty.Wait();
    EXPECT_FALSE(o.hung);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, Crlf(kBanner + kBanner));
    ExpectGivenBack(pty, pty.modes_before());
  }
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// No child of the program may outlive it: as the subreaper of its descendants, the test
// inherits any it left behind.
void ExpectNoChildLeft() {
  pid_t left;
  while ((left = ::waitpid(-1, nullptr, WNOHANG)) > 0)
    ADD_FAILURE() << "a child " << left << " was left";
  EXPECT_EQ(left, -1) << "a child of the program is still running";
}

// Every signal that ends a process, at the two kinds of moment of each program: a key
// wait (on the terminal) and while it works (a scene, the capture). The run ends with
// that very signal (a core dump where the signal makes one), after giving the terminal
// its modes back; its own line says why where the signal does not speak for itself;
// font.dat is as before unless the capture had said it was complete; nothing is left
// in the directory and no process behind.
TEST_F(TerminalInterrupt, EverySignalEndsTheRunAsItselfWithTheTerminalRestored) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct Sig {
    int sig;
    const char* line;  // the program's own last line, if any
  };
  const Sig sigs[] = {{SIGHUP, "hung up"},
                      {SIGQUIT, nullptr},
                      {SIGPIPE, nullptr},
                      {SIGSEGV, nullptr},
                      {SIGTERM, "terminated"},
                      {SIGINT, "interrupted"},
                      {SIGUSR1, "stopped by SIGUSR1"}};
  struct Moment {
    const char* name;
    bool capture;  // fontsnatch, else graphdemo
    bool at_key_wait;
  };
  std::vector<Moment> moments = {{"graphdemo at the banner's key wait", false, true},
                                 {"graphdemo during scene 1", false, false}};
#ifdef FONTSNATCH_BIN
  moments.push_back({"fontsnatch at its key wait", true, true});
  moments.push_back({"fontsnatch during the capture", true, false});
#endif
  for (const Moment& m : moments) {
    for (const Sig& sg : sigs) {
      SCOPED_TRACE(std::string(m.name) + ", " + sigabbrev_np(sg.sig));
      Clean();
      fs::create_directories(dir_);
      const Bytes earlier = Pattern(32768);
      WriteAll(Font(), earlier);
      std::string program = GRAPHDEMO_BIN, name = "graphdemo", before = kBanner;
#ifdef FONTSNATCH_BIN
      if (m.capture) {
        fs::copy_file(PCVGA_DRV_FILE, dir_ / "pcvga.drv");
        program = FONTSNATCH_BIN;
        name = "fontsnatch";
        before = "Font Snaching complete...\n";
      }
#endif
      const auto files_before = Listing(dir_);
      Launch l{program, dir_, std::nullopt};
      l.plain_signals = true;
      Pty pty(l);
      ASSERT_TRUE(pty.ok());
      if (m.capture && !m.at_key_wait) {
        // The capture takes a few milliseconds: the signal comes in its midst, or just
        // before or after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      } else {
        ReachKeyWait(pty, before);
        if (!m.at_key_wait) pty.Type("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      ASSERT_EQ(::kill(pty.pid(), sg.sig), 0);
      const Outcome o = pty.Wait();
      EXPECT_FALSE(o.hung);
      EXPECT_EQ(o.signal, sg.sig) << "status " << o.status;
      if (!m.capture || m.at_key_wait) {
        EXPECT_EQ(o.out, Crlf(before + (sg.line ? name + ": " + sg.line + "\n" : "")));
      }
      ExpectGivenBack(pty, pty.modes_before());
      const bool completed = o.out.find("Font Snaching complete...") != std::string::npos;
      if (completed)
        EXPECT_EQ(ReadAll(Font()).size(), 32768u);
      else
        EXPECT_EQ(ReadAll(Font()), earlier) << "font.dat changed";
      EXPECT_EQ(Listing(dir_), files_before);
      ExpectNoChildLeft();
    }
  }
}

// ---- Standard output that takes nothing ----

// A line that cannot be written is a failed run, said on standard error, never a
// success with the banners lost.
TEST_F(DemoBadInput, StandardOutputThatTakesNothingFailsTheRun) {
  struct Case {
    const char* name;
    std::string program, keys;
  };
  std::vector<Case> cases = {{"graphdemo", GRAPHDEMO_BIN, std::string(13, 'x')}};
#ifdef FONTSNATCH_BIN
  cases.push_back({"fontsnatch", FONTSNATCH_BIN, "x"});
  fs::copy_file(PCVGA_DRV_FILE, dir_ / "pcvga.drv");
#endif
  WriteAll(Font(), Pattern(32768));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch l{c.program, dir_, c.keys};
    l.out_file = "/dev/full";
    const Outcome o = RunProgram(l);
    EXPECT_FALSE(o.hung);
    EXPECT_EQ(o.status, 5);
    EXPECT_EQ(o.err, std::string(c.name) +
                         ": cannot write to standard output: " + std::strerror(ENOSPC) + "\n");
  }
}

#ifdef FONTSNATCH_BIN
// ---- Ctrl-C around the capture ----

// One SIGINT, or two in quick succession, at moments spread over the whole capture (it
// takes a few milliseconds). Each run ends by SIGINT; unless it got as far as saying the
// capture is complete, font.dat is byte for byte as before; the directory never holds
// anything new, however the second signal cut the ending short.
TEST_F(CaptureBadInput, OneOrTwoInterruptsDuringTheCaptureKeepTheEarlierFile) {
  fs::copy_file(PCVGA_DRV_FILE, dir_ / "pcvga.drv");
  const Bytes earlier = Pattern(32768);
  WriteAll(Font(), earlier);
  const auto files_before = Listing(dir_);
  int cut_short = 0, runs = 0;
  for (int signals = 1; signals <= 2; ++signals) {
    for (int delay_ms = 0; delay_ms <= 30; ++delay_ms) {
      SCOPED_TRACE(std::to_string(signals) + " SIGINT after " + std::to_string(delay_ms) + " ms");
      Launch l{FONTSNATCH_BIN, dir_, std::string()};
      l.keep_input_open = true;  // the key wait at the end would wait
      const Started st = Start(l);
      ASSERT_GT(st.pid, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      for (int i = 0; i < signals; ++i) ::kill(st.pid, SIGINT);
      const Outcome o = Finish(st);
      ++runs;
      EXPECT_FALSE(o.hung);
      EXPECT_EQ(o.signal, SIGINT);
      if (o.out.find("Font Snaching complete...") == std::string::npos) {
        ++cut_short;
        EXPECT_EQ(ReadAll(Font()), earlier) << "font.dat changed by an interrupted run";
      } else {
        WriteAll(Font(), earlier);  // a complete capture; the next run starts as before
      }
      EXPECT_EQ(Listing(dir_), files_before);
    }
  }
  // Most runs should have been stopped before the capture was complete.
  std::printf("%d of %d runs interrupted before the capture was complete\n", cut_short, runs);
  EXPECT_GT(cut_short, 0);
}
#endif
}  // namespace
