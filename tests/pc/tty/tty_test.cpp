// The terminal as keyboard and text screen: terminal bytes to PC keys, the terminal's
// answers picked out of them, and a real program on a pseudo-terminal, to see the terminal
// switched for single keys and restored after.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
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
#include "pc/picture.h"
#include "tests/keys_text.h"

namespace {

using pc::Key;
using Wait = pc::tty::KeyDecoder::Wait;
using namespace std::chrono_literals;

using testing_keys::Show;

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
      {"\r", "13"},       // Enter, with CR-to-NL translation off
      {"\x7f\b", "8 8"},  // the Backspace key sends DEL (or BS)
      {"\t", "9"},
      {"\x1b[A\x1b[B\x1b[D\x1b[C", "0:72 0:80 0:75 0:77"},
      {"\x1bOA\x1bOH\x1bOF", "0:72 0:71 0:79"},  // application cursor mode
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", "0:71 0:79 0:71 0:79"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "0:82 0:83 0:73 0:81"},
      {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~", "0:59 0:62 0:63 0:64 0:68"},
      {"\x1b[23~\x1b[24~", "0:133 0:134"},
      {"\x1b[[A\x1b[[E", "0:59 0:63"},      // Linux console F1, F5
      {"\x1b[1;5C\x1b[3;2~", "0:77 0:83"},  // modifiers are ignored
      {"a\x1b[200~b", "97 98"},             // a sequence for no PC key is dropped whole
      {"\x1b[99~\x1b[Z", ""},
      {"\x1bx", "27 120"},  // Alt+x: Esc, then the character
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
  EXPECT_EQ(d.Incomplete(), Wait::kKey);  // a lone Esc, or the start of a sequence?
  d.Feed("[");
  EXPECT_EQ(Show(DecodeAll(d)), "");
  d.Feed("B");
  EXPECT_EQ(Show(DecodeAll(d)), "0:80");

  d.Feed("\x1b");
  EXPECT_EQ(Show(DecodeAll(d)), "");
  d.Flush();  // nothing followed: it was the Esc key
  EXPECT_EQ(Show(DecodeAll(d)), "27");
  EXPECT_EQ(d.Incomplete(), Wait::kNothing);

  d.Feed("\x1b[");  // a sequence cut off for good: Esc and the bytes as typed
  d.Flush();
  EXPECT_EQ(Show(DecodeAll(d)), "27 91");
}

// What a terminal sends that is not typing: its answers and string sequences.
TEST(KeyDecoder, WhatTheTerminalSaysOfItselfIsNoKey) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* keys;
  };
  const std::string digits(24, '1');
  const Case cases[] = {
      {"DCS up to ST", "a\x1bP>|term(380)\x1b\\b", "97 98"},
      {"DCS full of keys", "\x1bP1$r0;1;2;3;4;5;6;7;8;9;10;11;12m\rq\x1b\\", ""},
      {"APC (an image protocol's answer)", "\x1b_Gi=31;OK\x1b\\x", "120"},
      {"OSC up to BEL", "\x1b]11;rgb:0000/1111/2222\ax", "120"},
      {"OSC up to ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", "120"},
      {"PM and SOS", "\x1b^private\x1b\\\x1bXstring\x1b\\x", "120"},
      {"BEL ends no DCS", "\x1bPab\acd\x1b\\x", "120"},
      {"CAN and SUB cancel a string", "\x1bPabc\x18x\x1b_de\x1ay", "120 121"},
      {"an ESC in a string ends it and begins what follows", "\x1bPab\x1b[Ax", "0:72 120"},
      {"a long answer", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", ""},
      {"longer than any key, though it ends like one", "\x1b[1;2;3;4;5;6;7;8;9~x", "120"},
      {"a long one cut by a control byte", "\x1b[" + digits + "\x01x", "1 120"},
      {"a short one cut by a control byte", "\x1b[12\x01x", "1 120"},
      {"a key right after an answer", "\x1b[?62;4c\x1b[B", "0:80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::tty::KeyDecoder d(true);
    d.Feed(c.bytes);
    EXPECT_EQ(Show(DecodeAll(d)), c.keys);
    EXPECT_TRUE(d.Empty());
  }
}

// The keys depend on the bytes alone: the same bytes fed in two reads cut anywhere, or
// one byte a read, give the keys of one read; and what is held back stays small.
TEST(KeyDecoder, TheSameBytesGiveTheSameKeysHoweverTheReadsCutThem) {
  const std::vector<std::string> inputs = {
      "a\x1b[A\x1bOQ\x1b[15~\x7f\r",
      "\x1b\x1b[A\x1bx\x1b[[A\x1b[1;5C",
      "ab\x1b[?62;4cd",
      "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cq",
      "\x1bP>|term(380)\x1b\\k\x1b]11;rgb:0/0/0\a\x1b_Gi=1;OK\x1b\\z",
      "\x1bPab\x1b[Ax\x1bPcd\x18y",
      "\x1b[12\x01\x1b[" + std::string(30, '5') + "~w",
      "\x1b[1;2;3;4;5;6;7;8;9~\x1b[24~",
  };
  const auto decode = [](const std::vector<std::string_view>& reads) {
    pc::tty::KeyDecoder d(true);
    std::vector<Key> keys;
    for (std::string_view r : reads) {
      d.Feed(r);
      for (const Key& k : DecodeAll(d)) keys.push_back(k);
      EXPECT_LE(d.Held(), 2 + pc::tty::KeyDecoder::kLongestKeySequence);
    }
    d.Flush();
    for (const Key& k : DecodeAll(d)) keys.push_back(k);
    EXPECT_TRUE(d.Empty());
    return Show(keys);
  };
  for (const std::string& in : inputs) {
    SCOPED_TRACE(testing::PrintToString(in));
    const std::string_view all = in;
    const std::string once = decode({all});
    for (std::size_t cut = 0; cut <= in.size(); ++cut)
      EXPECT_EQ(decode({all.substr(0, cut), all.substr(cut)}), once) << "cut at " << cut;
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(all.substr(i, 1));
    EXPECT_EQ(decode(bytes), once) << "a byte a read";
  }
}

// How long what is held back waits: a lone Esc or the start of a key's sequence a short
// while, a sequence or string under way a longer one; and while an answer is owed, every
// start of one waits as long.
TEST(KeyDecoder, WhatTheHeldBytesWaitFor) {
  struct Case {
    const char* bytes;
    bool owed;
    Wait waits;
  };
  const Case cases[] = {
      {"", false, Wait::kNothing},
      {"a", false, Wait::kNothing},
      {"\x1b", false, Wait::kKey},
      {"\x1b[", false, Wait::kKey},
      {"\x1bO", false, Wait::kKey},
      {"\x1b[[", false, Wait::kKey},
      {"\x1b[1", false, Wait::kSequence},
      {"\x1b[?6", false, Wait::kSequence},
      {"\x1bP", false, Wait::kSequence},
      {"\x1b]11;rgb", false, Wait::kSequence},
      {"\x1bPab\x1b", false, Wait::kSequence},
      {"\x1b", true, Wait::kSequence},
      {"\x1b[", true, Wait::kSequence},
      {"\x1b[A", true, Wait::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)) + (c.owed ? " owed" : ""));
    pc::tty::KeyDecoder d(true);
    if (c.owed) d.ExpectAnswer("\x1b[?", 'c');
    d.Feed(c.bytes);
    DecodeAll(d);
    EXPECT_EQ(d.Incomplete(), c.waits);
  }
  // Its time over, a sequence or string cut off is dropped; Esc, Alt+[ and Alt+O read
  // as typed.
  for (const char* cut : {"\x1b[?6", "\x1b[1;", "\x1bPab", "\x1bPab\x1b", "\x1b]1"}) {
    pc::tty::KeyDecoder d(true);
    d.Feed(cut);
    DecodeAll(d);
    d.Flush();
    EXPECT_EQ(Show(DecodeAll(d)), "") << testing::PrintToString(std::string(cut));
    d.Feed("x");
    EXPECT_EQ(Show(DecodeAll(d)), "120") << testing::PrintToString(std::string(cut));
  }
}

// An answer the terminal owes (its question was given up on) is dropped however late and
// however cut, is owed once, and the keys around it are kept.
TEST(KeyDecoder, AnAnswerOwedIsDroppedWhenItComes) {
  const std::vector<std::vector<std::string>> pieces = {
      {"\x1b", "[?62;4c"},
      {"\x1b[", "?6", "2;4c"},
      {"a\x1b[?64;1;2;6;9;15;16", ";17;18;21;22;28cb"},
  };
  for (const auto& reads : pieces) {
    SCOPED_TRACE(testing::PrintToString(reads));
    pc::tty::KeyDecoder d(true);
    d.ExpectAnswer("\x1b[?", 'c');
    std::vector<Key> keys;
    for (const std::string& r : reads) {
      d.Feed(r);
      for (const Key& k : DecodeAll(d)) keys.push_back(k);
    }
    EXPECT_FALSE(d.AnswerOwed());
    EXPECT_EQ(d.Incomplete(), Wait::kNothing);
    d.Feed("\x1b");  // owed no longer: the Esc key waits only its short while
    EXPECT_EQ(d.Incomplete(), Wait::kKey);
    const std::string shown = Show(keys);
    EXPECT_TRUE(shown.empty() || shown == "97 98") << shown;
  }
}

TEST(FindReply, TheAnswerIsPickedOutOfTheBytesTypedAroundIt) {
  using pc::tty::Span;
  struct Case {
    const char* typed;
    const char* start;
    char final;
    std::optional<Span> found;
  };
  const Case cases[] = {
      {"\x1b[?62;4c", "\x1b[?", 'c', Span{0, 8}},
      {"ab\x1b[?63;4cd", "\x1b[?", 'c', Span{2, 8}},
      {"ab\x1b[?6", "\x1b[?", 'c', std::nullopt},       // not whole yet
      {"\x1b[?6x\x1b[?1c", "\x1b[?", 'c', Span{5, 5}},  // the first is broken off
      {"\x1b[A\x1b[?1;2c", "\x1b[?", 'c', Span{3, 7}},  // after a key
      {"\x1b[?c", "\x1b[?", 'c', Span{0, 4}},           // no parameters
      {"\x1b[0c", "\x1b[?", 'c', std::nullopt},         // another answer
      {"\x1b[?2;0;640;480S", "\x1b[?", 'S', Span{0, 15}},
      {"\x1b[?2;0;640;480S", "\x1b[?", 'c', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    EXPECT_EQ(pc::tty::FindReply(c.typed, c.start, c.final), c.found);
  }
}

TEST(KeyDecoder, PipeBytesAreKeysAsTheyCome) {
  pc::tty::KeyDecoder d(false);
  d.Feed(std::string("\x1b[A\r\n\x7f\0", 7));
  EXPECT_EQ(Show(DecodeAll(d)), "27 91 65 13 10 127 0:0");
  EXPECT_EQ(d.Incomplete(), Wait::kNothing);
}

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
  void Spawn(std::vector<const char*> argv, const std::vector<const char*>& env = {}) {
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
      setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":handle_segv=0").c_str(),
             1);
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
           std::chrono::steady_clock::now() < deadline && ReadSome()) {}
    return out_.find(text, from);
  }
  // Reads the rest of the output, until the program's side of the terminal is closed
  // (5 s at most): once the program has ended, all of what it wrote.
  void ReadToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline && ReadSome()) {}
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
  EXPECT_EQ(keys,
            "ready\r\nkey 97\r\nkey 0\r\nkey 72\r\nkey 0\r\nkey 60\r\nkey 8\r\n"
            "key 13\r\nkey 27\r\nkey 113\r\ndone\r\n");  // no key echoed
}

TEST_F(OnTerminal, CtrlCEndsBySigintAndRestoresTheTerminal) {
  for (const char* what : {"text", "bars"}) {  // at a key wait, and during frames
    SCOPED_TRACE(what);
    out_.clear();
    Start(what);
    if (std::string(what) == "text")
      ASSERT_TRUE(KeyModeOn());
    else
      usleep(100'000);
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
    const std::string expected =
        std::string(answers ? "answer[?63;4c" : "no answer") + " keys 97 98 100";
    EXPECT_NE(Expect(expected), std::string::npos) << testing::PrintToString(out_);
    EXPECT_EQ(out_.find("ab"), std::string::npos)
        << "keys echoed: " << testing::PrintToString(out_);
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
    if (std::string(end) == "q")
      Send("q");
    else
      kill(pid_, SIGTERM);
    usleep(300'000);
    const std::size_t last = std::string(end) == "q" ? Expect("done") : Expect("terminated");
    ASSERT_NE(last, std::string::npos) << testing::PrintToString(out_.substr(out_.size() - 200));
    EXPECT_EQ(ExitStatus(), std::string(end) == "q" ? 0 : 1000 + SIGTERM);
    ReadToEnd();  // whatever came after the last line, so that a second give-back shows
    const std::size_t given_back = out_.rfind("\x1b[?1049l");
    ASSERT_NE(given_back, std::string::npos);
    EXPECT_EQ(out_.find("\x1b[38;2;", given_back), std::string::npos)
        << "a picture after the screen was given back";
    EXPECT_EQ(out_.find("\x1b[?1049l"), given_back) << "given back twice";
    ExpectTerminalAsBefore();
    close(master_);
    master_ = -1;
  }
}

// A terminal that has stopped taking output for good: the first signal still ends the
// run, in its own way, the screen's give-back tried for a bounded while only; the modes
// are given back all the same.
TEST_F(OnTerminal, AStalledTerminalDoesNotHoldUpTheEnding) {
  Spawn({PCPROBE, "animate"},
        {"PCSIM_DISPLAY=terminal", "PCSIM_TERMINAL=symbols", "TERM=xterm-256color"});
  ASSERT_NE(Expect("\x1b[?1049h"), std::string::npos) << testing::PrintToString(out_);
  ASSERT_TRUE(KeyModeOn());
  // Not reading from now on: the terminal's buffer fills with frames.
  int queued = -1;
  for (int i = 0; i < 500; ++i) {
    int now = 0;
    ioctl(master_, FIONREAD, &now);
    if (now > 0 && now == queued) break;  // full: nothing more gets in
    queued = now;
    usleep(20'000);
  }
  kill(pid_, SIGTERM);
  EXPECT_EQ(ExitStatus(), 1000 + SIGTERM);
  ExpectTerminalAsBefore();
}

TEST_F(OnTerminal, AFormNotListedIsNamedAndTheTerminalAskedAllTheSame) {
  Spawn({PCPROBE, "text"}, {"PCSIM_DISPLAY=terminal", "PCSIM_TERMINAL=pictures", "TERM=xterm"});
  EXPECT_NE(
      Expect(
          "pcprobe: ignoring PCSIM_TERMINAL=pictures (sixels, kitty, iterm, symbols, 256 or 16)"),
      std::string::npos)
      << out_;
  ASSERT_NE(Expect("\x1b[c"), std::string::npos) << testing::PrintToString(out_);
  Send("\x1b[?62;4c");
  ASSERT_NE(Expect("ready"), std::string::npos) << out_;
  Send("q");
  EXPECT_NE(Expect("done"), std::string::npos) << out_;
  EXPECT_EQ(ExitStatus(), 0);
  ExpectTerminalAsBefore();
}

// The terminal's answer to the display's question, however cut and however late (up to
// its wait and as long again), and what else the terminal says of itself, is no key; and
// none of it is left in the terminal's input for the shell, even when the run ends
// before the answer comes.
TEST_F(OnTerminal, TheTerminalsAnswersAreNeverKeysNorLeftForTheShell) {
  struct Piece {
    std::chrono::milliseconds after;  // since the question, or the piece before
    std::string bytes;
  };
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    bool interrupted;  // the pieces end the run with Ctrl-C; else 'q' ends it after them
  };
  const std::string long_answer = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const Case cases[] = {
      {"whole", {{0ms, "\x1b[?62;4c"}}, false},
      // Cut near the end of the wait: the rest comes after it.
      {"cut after its parameters began", {{400ms, "\x1b[?6"}, {200ms, "2;4c"}}, false},
      {"cut after ESC", {{450ms, "\x1b"}, {100ms, "[?62;4c"}}, false},
      {"cut after ESC [", {{450ms, "\x1b["}, {100ms, "?62;4c"}}, false},
      {"long, after the wait, in reads of 20 bytes and the rest",
       {{600ms, long_answer.substr(0, 20)}, {50ms, long_answer.substr(20)}},
       false},
      {"string sequences before the answer",
       {{0ms, "\x1bP1$r0;1;2;3;4;5;6;7;8;9;10;11;12;13m\rqqqqqqqqqqqqq\x1b\\"},
        {50ms, "\x1b_Gi=1;OK\x1b\\\x1b]11;rgb:0/0/0\a"},
        {50ms, "\x1b[?62;4c"}},
       false},
      {"Ctrl-C just after the question", {{0ms, "\x03"}, {50ms, "\x1b[?62;4c"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out_.clear();
    Spawn({PCPROBE, "text"}, {"PCSIM_DISPLAY=terminal", "TERM=xterm"});
    // The program's side of the terminal, held open so that what is left in its input
    // can be looked at once the program has ended.
    const int peer = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    ASSERT_NE(Expect("\x1b[c"), std::string::npos) << testing::PrintToString(out_);
    ASSERT_TRUE(KeyModeOn());
    for (const Piece& p : c.pieces) {
      std::this_thread::sleep_for(p.after);
      Send(p.bytes);
    }
    if (!c.interrupted) {
      ASSERT_NE(Expect("ready"), std::string::npos) << testing::PrintToString(out_);
      Send("q");
      EXPECT_NE(Expect("done"), std::string::npos) << testing::PrintToString(out_);
    }
    EXPECT_EQ(ExitStatus(), c.interrupted ? 1000 + SIGINT : 0);
    while (ReadSome() && out_.find("done\r\n") == std::string::npos && !c.interrupted) {}
    ExpectTerminalAsBefore();
    if (!c.interrupted) {
      const std::size_t ready = out_.find("ready");
      ASSERT_NE(ready, std::string::npos);
      EXPECT_EQ(out_.substr(ready, out_.find("done") + 4 - ready), "ready\r\nkey 113\r\ndone")
          << testing::PrintToString(out_);
    }
    // Whatever is still in the input, line or not.
    termios raw{};
    ASSERT_EQ(tcgetattr(peer, &raw), 0);
    raw.c_lflag &= ~tcflag_t(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(peer, TCSANOW, &raw), 0);
    char left[256];
    const ssize_t n = read(peer, left, sizeof left);
    EXPECT_LE(n, 0) << "left for the shell: "
                    << testing::PrintToString(
                           std::string(left, std::size_t(std::max<ssize_t>(n, 0))));
    close(peer);
    close(master_);
    master_ = -1;
  }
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
// gives the modes back: the program's own end, std::quick_exit, an exception that is no
// std::exception (the misuse ending), Ctrl-C, the signals that end it at once
// from their handler, and two Ctrl-C in a row.
TEST_F(OnTerminal, EveryEndingGivesTheBorrowedScreenBack) {
  const std::string restore = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";
  struct Case {
    const char* how;
    std::string keys;  // typed to end it, or
    int sig;           // sent to end it
    int status;        // as ExitStatus() reads it
    const char* says = nullptr;
  };
  const Case cases[] = {
      {"its own end", "q", 0, 0},
      {"std::quick_exit", "!", 0, 0},
      {"a thrown int", "#", 0, pc::kStatusMisuse,
       "pc: the program threw an exception that is not a std::exception"},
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
    if (c.sig != 0)
      kill(pid_, c.sig);
    else
      Send(c.keys);
    EXPECT_EQ(ExitStatus(), c.status);
    Expect("\x01never");  // the rest of the output
    const std::size_t at = out_.find(restore);
    EXPECT_NE(at, std::string::npos) << testing::PrintToString(out_);
    if (at != std::string::npos) {
      EXPECT_EQ(out_.find(restore, at + 1), std::string::npos) << "twice";
    }
    if (c.says != nullptr) { EXPECT_NE(out_.find(c.says), std::string::npos) << out_; }
    ExpectTerminalAsBefore();
    close(master_);
    master_ = -1;
  }
}

}  // namespace
