// The pieces of the interactive backends: terminal bytes to PC keys, the period bus,
// the window's letterbox, key mapping and pixel conversion; and a real program on a
// pseudo-terminal, to see the terminal switched for single keys and restored after.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pc/core/run.h"
#include "pc/tty/tty.h"
#include "pc/backends/window/sdl_keys.h"
#include "pc/backends/window/window.h"
#include "pc/picture.h"

namespace {

using pc::Key;
using namespace std::chrono_literals;

// Keys as "97" for a character and "0:72" for a key read in two halves.
std::string Show(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) {
    if (!s.empty()) s += ' ';
    s += k.ascii != 0 ? std::to_string(k.ascii) : "0:" + std::to_string(k.scan);
  }
  return s;
}

std::vector<Key> DecodeAll(pc::tty::KeyDecoder& d) {
  std::vector<Key> keys;
  while (auto k = d.Next()) keys.push_back(*k);
  return keys;
}

TEST(KeyDecoder, TerminalBytesBecomePcKeys) {
  struct Case {
    const char* bytes;
    const char* keys;
  };
  const Case cases[] = {
      {"aZ 1", "97 90 32 49"},
      {"\r", "13"},                  // Enter, with CR-to-NL translation off
      {"\x7f\b", "8 8"},             // the Backspace key sends DEL (or BS)
      {"\t", "9"},
      {"\x1b[A\x1b[B\x1b[D\x1b[C", "0:72 0:80 0:75 0:77"},
      {"\x1bOA\x1bOH\x1bOF", "0:72 0:71 0:79"},  // application cursor mode
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", "0:71 0:79 0:71 0:79"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "0:82 0:83 0:73 0:81"},
      {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~", "0:59 0:62 0:63 0:64 0:68"},
      {"\x1b[23~\x1b[24~", "0:133 0:134"},
      {"\x1b[[A\x1b[[E", "0:59 0:63"},         // Linux console F1, F5
      {"\x1b[1;5C\x1b[3;2~", "0:77 0:83"},     // modifiers are ignored
      {"a\x1b[200~b", "97 98"},                // a sequence for no PC key is dropped whole
      {"\x1b[99~\x1b[Z", ""},
      {"\x1bx", "27 120"},                     // Alt+x: Esc, then the character
      {"\x1b\x1b[A", "27 0:72"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    pc::tty::KeyDecoder d(true);
    d.Feed(c.bytes);
    EXPECT_EQ(Show(DecodeAll(d)), c.keys);
    EXPECT_TRUE(d.Empty());
  }
}

// Every key without a character code, in each sequence the common terminals send for it
// (xterm and tmux in normal and application cursor mode, rxvt, the Linux console).
TEST(KeyDecoder, EveryKeyWithoutACharacterInEachOfItsSequences) {
  struct Case {
    const char* key;
    std::vector<const char*> sequences;
    const char* read;
  };
  const Case cases[] = {
      {"Up", {"\x1b[A", "\x1bOA", "\x1b[1;2A"}, "0:72"},
      {"Down", {"\x1b[B", "\x1bOB"}, "0:80"},
      {"Right", {"\x1b[C", "\x1bOC"}, "0:77"},
      {"Left", {"\x1b[D", "\x1bOD"}, "0:75"},
      {"Home", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, "0:71"},
      {"End", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, "0:79"},
      {"PgUp", {"\x1b[5~", "\x1b[5;5~"}, "0:73"},
      {"PgDn", {"\x1b[6~"}, "0:81"},
      {"Ins", {"\x1b[2~"}, "0:82"},
      {"Del", {"\x1b[3~"}, "0:83"},
      {"F1", {"\x1bOP", "\x1b[11~", "\x1b[[A", "\x1b[1;2P"}, "0:59"},
      {"F2", {"\x1bOQ", "\x1b[12~", "\x1b[[B"}, "0:60"},
      {"F3", {"\x1bOR", "\x1b[13~", "\x1b[[C"}, "0:61"},
      {"F4", {"\x1bOS", "\x1b[14~", "\x1b[[D"}, "0:62"},
      {"F5", {"\x1b[15~", "\x1b[[E"}, "0:63"},
      {"F6", {"\x1b[17~"}, "0:64"},
      {"F7", {"\x1b[18~"}, "0:65"},
      {"F8", {"\x1b[19~"}, "0:66"},
      {"F9", {"\x1b[20~"}, "0:67"},
      {"F10", {"\x1b[21~"}, "0:68"},
      {"F11", {"\x1b[23~"}, "0:133"},
      {"F12", {"\x1b[24~"}, "0:134"},
  };
  for (const Case& c : cases) {
    for (const char* seq : c.sequences) {
      SCOPED_TRACE(c.key + (" " + testing::PrintToString(std::string(seq))));
      pc::tty::KeyDecoder d(true);
      d.Feed(seq);
      d.Feed("x");  // the sequence ends where it should: the next byte is a key of its own
      EXPECT_EQ(Show(DecodeAll(d)), c.read + std::string(" 120"));
    }
  }
  // The lone Esc key: nothing follows it, so it reads as 27 once the wait is over.
  pc::tty::KeyDecoder d(true);
  d.Feed("\x1b");
  EXPECT_EQ(Show(DecodeAll(d)), "");
  d.Flush();
  EXPECT_EQ(Show(DecodeAll(d)), "27");
}

TEST(KeyDecoder, EscapeWaitsForTheRestOfASequence) {
  pc::tty::KeyDecoder d(true);
  d.Feed("x\x1b");
  EXPECT_EQ(Show(DecodeAll(d)), "120");
  EXPECT_TRUE(d.Incomplete());  // a lone Esc, or the start of a sequence?
  d.Feed("[");
  EXPECT_EQ(Show(DecodeAll(d)), "");
  d.Feed("B");
  EXPECT_EQ(Show(DecodeAll(d)), "0:80");

  d.Feed("\x1b");
  EXPECT_EQ(Show(DecodeAll(d)), "");
  d.Flush();  // nothing followed: it was the Esc key
  EXPECT_EQ(Show(DecodeAll(d)), "27");
  EXPECT_FALSE(d.Incomplete());

  d.Feed("\x1b[");  // a sequence cut off for good: Esc and the bytes as typed
  d.Flush();
  EXPECT_EQ(Show(DecodeAll(d)), "27 91");
}

TEST(KeyDecoder, PipeBytesAreKeysAsTheyCome) {
  pc::tty::KeyDecoder d(false);
  d.Feed(std::string("\x1b[A\r\n\x7f\0", 7));
  EXPECT_EQ(Show(DecodeAll(d)), "27 91 65 13 10 127 0:0");
  EXPECT_FALSE(d.Incomplete());
}

TEST(PeriodBus, ACopyCostsItsSizeAtIsaSpeedAndBackToBackCopiesDoNotDrift) {
  using pc::PeriodBus;
  EXPECT_EQ(PeriodBus::CopyCost(64000), 14ms);
  EXPECT_EQ(PeriodBus::CopyCost(32000), 7ms);
  EXPECT_EQ(PeriodBus::CopyCost(307200), 67200us);

  PeriodBus bus;
  const auto t0 = pc::tty::Clock::now();
  EXPECT_EQ(bus.CopyEnds(64000, t0), t0 + 14ms);
  // Woken 300 us late: the next copy still starts where the last one ended.
  EXPECT_EQ(bus.CopyEnds(64000, t0 + 14300us), t0 + 28ms);
  // The program spent its own time in between: the copy starts when it is made.
  EXPECT_EQ(bus.CopyEnds(64000, t0 + 100ms), t0 + 114ms);
}

TEST(Window, PictureIsTheLargestCentred4To3Rectangle) {
  using pc::display::Rect;
  struct Case {
    int w, h;
    Rect r;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},
      {1200, 720, {120, 0, 960, 720}},   // bars left and right
      {800, 800, {0, 100, 800, 600}},    // bars above and below
      {1001, 750, {0, 0, 1000, 750}},    // a column too many: 1000 is 4:3 of 750
      {321, 240, {0, 0, 320, 240}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(pc::display::Letterbox(c.w, c.h), c.r);
  }
  EXPECT_EQ(pc::window::InitialSize(pc::kMode13h), (pc::window::Size{960, 720}));
  EXPECT_EQ(pc::window::InitialSize(pc::kMode12h), (pc::window::Size{640, 480}));
}

TEST(Window, KeysWithoutTextMapToPcCodes) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    const char* key;  // "" when the key comes as text input instead
  };
  const Case cases[] = {
      {SDLK_RETURN, 0, "13"},       {SDLK_KP_ENTER, KMOD_NUM, "13"},
      {SDLK_ESCAPE, 0, "27"},       {SDLK_BACKSPACE, 0, "8"},
      {SDLK_TAB, KMOD_SHIFT, "9"},  {SDLK_UP, 0, "0:72"},
      {SDLK_F1, 0, "0:59"},         {SDLK_F10, 0, "0:68"},
      {SDLK_F11, 0, "0:133"},       {SDLK_F12, 0, "0:134"},
      {SDLK_PAGEDOWN, 0, "0:81"},   {SDLK_DELETE, 0, "0:83"},
      {SDLK_KP_8, 0, "0:72"},       {SDLK_KP_PERIOD, 0, "0:83"},
      {SDLK_KP_8, KMOD_NUM, ""},    // Num Lock: the digit comes as text
      {SDLK_a, 0, ""},              {SDLK_a, KMOD_SHIFT, ""},
      {SDLK_a, KMOD_LCTRL, "1"},    {SDLK_z, KMOD_RCTRL, "26"},
      {SDLK_a, KMOD_LCTRL | KMOD_LALT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym) + std::string(" mod ") + std::to_string(c.mod));
    const auto k = pc::window::KeyFromKeysym(c.sym, c.mod);
    EXPECT_EQ(k ? Show({*k}) : "", c.key);
  }
}

TEST(Window, KeysAndModifiersAsTheDisplaysOwnKeysSeeThem) {
  using pc::hotkeys::Trigger;
  struct Case {
    SDL_Keycode sym;
    Trigger trigger;
  };
  for (const Case& c : {Case{SDLK_RETURN, Trigger::kEnter}, Case{SDLK_KP_ENTER, Trigger::kEnter},
                        Case{SDLK_F5, Trigger::kF5}, Case{SDLK_F11, Trigger::kF11},
                        Case{SDLK_F12, Trigger::kF12}, Case{SDLK_PAUSE, Trigger::kPause},
                        Case{SDLK_LALT, Trigger::kAlt}, Case{SDLK_RALT, Trigger::kAlt},
                        Case{SDLK_F4, Trigger::kOther}, Case{SDLK_RETURN2, Trigger::kOther}})
    EXPECT_EQ(pc::window::HotkeyFromKeysym(c.sym), c.trigger) << SDL_GetKeyName(c.sym);
  const pc::hotkeys::Mods m = pc::window::HotkeyMods(KMOD_RCTRL | KMOD_LSHIFT | KMOD_NUM);
  EXPECT_TRUE(m.ctrl && m.shift && !m.alt);
  EXPECT_TRUE(pc::window::HotkeyMods(KMOD_RALT).alt);
}

TEST(Window, FrameGoesThroughTheDacIntoRowsOfTheTexturePitch) {
  pc::Palette dac{};
  dac[1] = {255, 0, 0};
  dac[2] = {0x12, 0x34, 0x56};
  dac[255] = {1, 2, 3};
  std::uint32_t lut[256];
  pc::display::DacToArgb(dac, lut);
  const std::uint8_t memory[] = {0, 1, 2,  //
                                 255, 2, 1};
  std::vector<std::uint32_t> pixels(2 * 4, 0xdeadbeef);  // rows padded to 4 pixels
  pc::display::ConvertFrame(memory, 3, 2, lut, pixels.data(), 4);
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xff000000, 0xffff0000, 0xff123456, 0xdeadbeef,
                                                0xff010203, 0xff123456, 0xffff0000, 0xdeadbeef}));
}

// The picture scaled into a rectangle of a larger one: each pixel shows the source pixel
// nearest its centre, and nothing outside the rectangle is touched.
TEST(Window, FrameScalesIntoItsRectangleWithTheNearestPixel) {
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0xff000000u + std::uint32_t(i);
  const std::uint8_t memory[] = {1, 2,  //
                                 3, 4};
  struct Case {
    const char* what;
    pc::display::Rect to;
    int pitch, rows;
    std::vector<std::uint32_t> expected;  // 0 stands for "untouched"
  };
  const Case cases[] = {
      {"twice, everywhere", {0, 0, 4, 4}, 4, 4,
       {1, 1, 2, 2,  //
        1, 1, 2, 2,  //
        3, 3, 4, 4,  //
        3, 3, 4, 4}},
      // Centres on a boundary between source pixels (the middle column, the one row)
      // show the right and the lower one.
      {"three wide, one high, offset", {1, 0, 3, 1}, 5, 2,
       {0, 3, 4, 4, 0,  //
        0, 0, 0, 0, 0}},
      {"down to one pixel", {0, 1, 1, 1}, 2, 2,
       {0, 0,  //
        4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> pixels(std::size_t(c.pitch * c.rows), 0xff000000u);
    pc::display::ScaleFrame(memory, 2, 2, lut, c.to, pixels.data(), c.pitch);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t v : c.expected) expected.push_back(0xff000000u + v);
    EXPECT_EQ(pixels, expected);
  }
}

// A display's writer and the giving back of the screen: no write begins once the screen
// is given back or the program was continued since, and the giving back waits for a
// write in progress.
TEST(ScreenWriting, NoPictureAfterTheScreenIsGivenBack) {
  pc::SetScreenRestore("\n");
  const unsigned continued = pc::TimesContinued();
  ASSERT_TRUE(pc::BeginScreenWrite(continued));
  pc::EndScreenWrite();
  EXPECT_FALSE(pc::BeginScreenWrite(continued + 1));  // drawn before a Ctrl-Z: stale

  std::atomic<bool> writing{false}, ended{false};
  std::thread writer([&] {
    ASSERT_TRUE(pc::BeginScreenWrite(continued));
    writing = true;
    std::this_thread::sleep_for(10ms);  // inside write()
    ended = true;
    pc::EndScreenWrite();
  });
  while (!writing) std::this_thread::yield();
  pc::GiveBackScreen();
  EXPECT_TRUE(ended) << "the screen was given back while a picture was being written";
  writer.join();
  EXPECT_FALSE(pc::BeginScreenWrite(continued));

  pc::SetScreenRestore("\n");  // borrowed again
  EXPECT_TRUE(pc::BeginScreenWrite(continued));
  pc::EndScreenWrite();
  pc::SetScreenRestore("");
}

// ---- A real program on a pseudo-terminal ----

class OnTerminal : public ::testing::Test {
 protected:
  void Start(const char* what) {
    Spawn({PCPROBE, what});
    ASSERT_NE(Expect("ready"), std::string::npos) << out_;
  }
  // `env`: NAME=VALUE settings over the usual ones.
  void Spawn(std::vector<const char*> argv, std::vector<const char*> env = {}) {
    // The terminal's modes are read before the child exists: read after the fork, they
    // may already be the child's key-by-key modes.
    int slave = -1;
    ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave, &before_), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave) != 0) _exit(126);
      setenv("PCSIM_DISPLAY", "none", 1);
      setenv("PS1", "$ ", 1);
      for (const char* e : env) putenv(const_cast<char*>(e));
      // Signals that dump core end it as they would by default: no core file, and no
      // sanitizer report behind the platform's handler.
      const rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      const char* asan = getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":handle_segv=0").c_str(), 1);
      argv.push_back(nullptr);
      execvp(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(slave);
  }
  void TearDown() override {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // Adds what the program writes within 100 ms to out_; false once its side is closed.
  bool ReadSome() {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) return true;
    char buf[256];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, std::size_t(n));
    return true;
  }
  // Reads the program's output until `text` appears (5 s at most); its position or npos.
  std::size_t Expect(const std::string& text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (out_.find(text, from) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline && ReadSome()) {
    }
    return out_.find(text, from);
  }
  // Reads the rest of the output, until the program's side of the terminal is closed
  // (5 s at most): once the program has ended, all of what it wrote.
  void ReadToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline && ReadSome()) {
    }
  }
  // Waits until the program has put the terminal into single-key mode.
  bool KeyModeOn() {
    for (int i = 0; i < 100; ++i) {
      termios t{};
      tcgetattr(master_, &t);
      if ((t.c_lflag & (ICANON | ECHO)) == 0) return true;
      usleep(20'000);
    }
    return false;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  int ExitStatus() {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      usleep(10'000);
    }
    return -1;
  }
  void ExpectTerminalAsBefore() {
    termios after{};
    ASSERT_EQ(tcgetattr(master_, &after), 0);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
  }

  pid_t pid_ = -1;
  int master_ = -1;
  termios before_{};
  std::string out_;
};

TEST_F(OnTerminal, SingleKeysWithoutEchoAndTheTerminalRestoredAfter) {
  Start("text");
  ASSERT_TRUE(KeyModeOn());
  Send("a\x1b[A\x1bOQ\x7f\r");
  EXPECT_NE(Expect("key 13"), std::string::npos) << out_;
  Send("\x1b");  // the Esc key alone
  EXPECT_NE(Expect("key 27"), std::string::npos) << out_;
  Send("q");
  EXPECT_NE(Expect("done\r\n"), std::string::npos) << out_;
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalAsBefore();
  const std::string keys = out_.substr(out_.find("ready"));
  EXPECT_EQ(keys, "ready\r\nkey 97\r\nkey 0\r\nkey 72\r\nkey 0\r\nkey 60\r\nkey 8\r\n"
                  "key 13\r\nkey 27\r\nkey 113\r\ndone\r\n");  // no key echoed
}

TEST_F(OnTerminal, CtrlCEndsBySigintAndRestoresTheTerminal) {
  for (const char* what : {"text", "bars"}) {  // at a key wait, and during frames
    SCOPED_TRACE(what);
    out_.clear();
    Start(what);
    if (std::string(what) == "text") ASSERT_TRUE(KeyModeOn());
    else usleep(100'000);
    Send("\x03");
    EXPECT_NE(Expect("pcprobe: interrupted"), std::string::npos) << out_;
    EXPECT_EQ(ExitStatus(), 1000 + SIGINT);  // raised again after the restore: the shell shows 130
    ReadToEnd();
    EXPECT_EQ(out_.substr(out_.find("ready")), "ready\r\npcprobe: interrupted\r\n");  // no ^C
    ExpectTerminalAsBefore();
    close(master_);
    master_ = -1;
  }
}

// Asking the terminal: the question goes out once the keys are unechoed, the answer is
// taken from among the keys typed around it (even in two pieces), and those keys are read
// in order afterwards; a terminal that does not answer costs only the wait.
TEST_F(OnTerminal, AnAnswerOfTheTerminalIsTakenFromAmongTheKeys) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers" : "silent");
    out_.clear();
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      pc::tty::Keyboard keyboard;
      const auto reply = keyboard.Ask("\x1b[c", "\x1b[?", 'c', answers ? 5s : 300ms);
      std::string said = reply ? "answer" + reply->substr(1) : "no answer";
      std::vector<Key> keys;
      for (int i = 0; i < 3; ++i) keys.push_back(keyboard.Wait());
      said += " keys " + Show(keys) + "\n";
      [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, said.data(), said.size());
      keyboard.Release();
      _exit(0);
    }
    ASSERT_NE(Expect("\x1b[c"), std::string::npos) << out_;
    ASSERT_TRUE(KeyModeOn());
    if (answers) {
      Send("ab\x1b[?6");
      usleep(50'000);
      Send("3;4cd");
    } else {
      usleep(400'000);
      Send("abd");
    }
    const std::string expected = std::string(answers ? "answer[?63;4c" : "no answer") + " keys 97 98 100";
    EXPECT_NE(Expect(expected), std::string::npos) << testing::PrintToString(out_);
    EXPECT_EQ(out_.find("ab"), std::string::npos) << "keys echoed: " << testing::PrintToString(out_);
    EXPECT_EQ(ExitStatus(), 0);
    close(master_);
    master_ = -1;
  }
}

// A terminal that takes no output for a while (a stalled link): the program goes on and
// reads its keys meanwhile, and at the end the screen is given back after the last byte
// of a picture, never before it.
TEST_F(OnTerminal, AStalledTerminalCostsFramesNotTheRun) {
  for (const char* end : {"q", "TERM"}) {
    SCOPED_TRACE(end);
    out_.clear();
    Spawn({PCPROBE, "animate"},
          {"PCSIM_DISPLAY=terminal", "PCSIM_TERMINAL=symbols", "TERM=xterm-256color"});
    ASSERT_NE(Expect("\x1b[?1049h"), std::string::npos) << testing::PrintToString(out_);
    ASSERT_TRUE(KeyModeOn());
    usleep(1'000'000);  // not reading: the terminal's buffer fills with frames
    if (std::string(end) == "q") Send("q");
    else kill(pid_, SIGTERM);
    usleep(300'000);
    const std::size_t last = std::string(end) == "q" ? Expect("done") : Expect("terminated");
    ASSERT_NE(last, std::string::npos) << testing::PrintToString(out_.substr(out_.size() - 200));
    EXPECT_EQ(ExitStatus(), std::string(end) == "q" ? 0 : 1000 + SIGTERM);
    ReadToEnd();  // whatever came after the last line, so that a second give-back shows
    const std::size_t given_back = out_.rfind("\x1b[?1049l");
    ASSERT_NE(given_back, std::string::npos);
    EXPECT_EQ(out_.find("\x1b[38;2;", given_back), std::string::npos) << "a picture after the screen was given back";
    EXPECT_EQ(out_.find("\x1b[?1049l"), given_back) << "given back twice";
    ExpectTerminalAsBefore();
    close(master_);
    master_ = -1;
  }
}

TEST_F(OnTerminal, AFormNotListedIsNamedAndTheTerminalAskedAllTheSame) {
  Spawn({PCPROBE, "text"}, {"PCSIM_DISPLAY=terminal", "PCSIM_TERMINAL=pictures", "TERM=xterm"});
  EXPECT_NE(Expect("pcprobe: ignoring PCSIM_TERMINAL=pictures (sixels, kitty, iterm, symbols, 256 or 16)"),
            std::string::npos) << out_;
  ASSERT_NE(Expect("\x1b[c"), std::string::npos) << testing::PrintToString(out_);
  Send("\x1b[?62;4c");
  ASSERT_NE(Expect("ready"), std::string::npos) << out_;
  Send("q");
  EXPECT_NE(Expect("done"), std::string::npos) << out_;
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalAsBefore();
}

TEST_F(OnTerminal, CtrlZHandsTheTerminalBackUntilTheProgramContinues) {
  // Job control needs a shell: the program's own process group must not be orphaned.
  Spawn({"bash", "--norc", "--noprofile", "-i"});
  Send(std::string(PCPROBE) + " screen\n");
  ASSERT_NE(Expect("ready"), std::string::npos) << out_;
  Send("a");
  ASSERT_NE(Expect("key 97"), std::string::npos) << out_;
  Send("\x1a");
  const std::size_t stopped = Expect("Stopped");
  ASSERT_NE(stopped, std::string::npos) << out_;
  // The screen the program borrowed is the shell's again while it is stopped.
  EXPECT_NE(out_.rfind("\x18\x1b[0m\x1b[?25h\x1b[?1049l", stopped), std::string::npos) << out_;
  // The shell's terminal is line-edited and echoing while the program is stopped.
  Send("stty -a | grep -o -e '-*icanon' -e '-*echo ' | tr '\\n' /; echo =end\n");
  EXPECT_NE(Expect("icanon/echo /=end"), std::string::npos) << out_;
  const std::size_t before_fg = out_.size();
  Send("fg\n");
  // bash names the job before it continues it; the key goes in once the program has
  // taken the terminal back, not while bash still reads its line.
  ASSERT_NE(Expect(" screen\r\n", before_fg), std::string::npos) << out_;
  ASSERT_TRUE(KeyModeOn());
  Send("b");
  EXPECT_NE(Expect("key 98"), std::string::npos) << out_;
  Send("q");
  const std::size_t done = Expect("done");
  EXPECT_NE(done, std::string::npos) << out_;
  // bash names the job it continues; the key after it must not have been echoed.
  EXPECT_NE(out_.find("screen\r\nkey 98"), std::string::npos) << out_;
  // Typed only once the shell has the terminal again: what is typed before the program
  // has let go of it is the program's, and discarded.
  ASSERT_NE(Expect("$ ", done), std::string::npos) << out_;
  Send("exit\n");
  EXPECT_EQ(ExitStatus(), 0);
}

// A display that borrowed the screen registers the bytes that give it back; every ending
// writes them, whole and once, after a CAN that ends any sequence cut off midway, and
// gives the modes back: the program's own end, Ctrl-C, the signals that end it at once
// from their handler, and two Ctrl-C in a row.
TEST_F(OnTerminal, EveryEndingGivesTheBorrowedScreenBack) {
  const std::string restore = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";
  struct Case {
    const char* how;
    std::string keys;  // typed to end it, or
    int sig;           // sent to end it
    int status;        // as ExitStatus() reads it
  };
  const Case cases[] = {
      {"its own end", "q", 0, 0},
      {"Ctrl-C", "\x03", 0, 1000 + SIGINT},
      {"two Ctrl-C", "\x03\x03", 0, 1000 + SIGINT},
      {"SIGTERM", "", SIGTERM, 1000 + SIGTERM},
      {"SIGHUP", "", SIGHUP, 1000 + SIGHUP},
      {"SIGQUIT", "", SIGQUIT, 1000 + SIGQUIT},
      {"SIGSEGV", "", SIGSEGV, 1000 + SIGSEGV},
      {"SIGABRT", "", SIGABRT, 1000 + SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    out_.clear();
    Start("screen");
    ASSERT_TRUE(KeyModeOn());
    if (c.sig != 0) kill(pid_, c.sig);
    else Send(c.keys);
    EXPECT_EQ(ExitStatus(), c.status);
    Expect("\x01never");  // the rest of the output
    const std::size_t at = out_.find(restore);
    EXPECT_NE(at, std::string::npos) << testing::PrintToString(out_);
    if (at != std::string::npos) {
      EXPECT_EQ(out_.find(restore, at + 1), std::string::npos) << "twice";
    }
    ExpectTerminalAsBefore();
    close(master_);
    master_ = -1;
  }
}

}  // namespace
