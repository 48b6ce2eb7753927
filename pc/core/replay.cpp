// replay.cpp - recording a run as it goes, and replaying it with every frame checked.
#include "pc/core/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

#include "pc/core/run.h"
#include "pc/core/settings.h"

#ifndef GRAPH_VERSION
// Used when the build defines no version. StartReplay compares versions for equality, so two
// builds that both say "unknown" accept each other's recordings.
#define GRAPH_VERSION "unknown"
#endif

extern char** environ;

namespace pc::replay {
namespace {

// With kNone the calls go straight to the backend, kRecord writes down what happened, kReplay
// compares it with the file. A failed write and both ways a replay ends early go back to kNone, so
// what follows is neither written nor checked.
enum class Mode { kNone, kRecord, kReplay };

// The state of one recording or replay. FinishSession assigns a fresh Session, which also sets the
// frame count back to zero; the frame watchers live outside it and survive.
struct Session {
  Mode mode = Mode::kNone;
  std::string path;
  std::uint64_t frames = 0;
  // Together with `frames` this makes the point (frame, question) at which a key turns up,
  // compared frame first.
  std::uint64_t polls = 0;  // "is a key waiting" questions since the last frame
  // Recording.
  int fd = -1;
  // Set by the first KeyWaiting that answers true and cleared by RecordKey, so further questions
  // about the same key do not move its point.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> seen;  // where the waiting key was seen
  std::optional<Stop> stop;    // the platform's stop that ended the run, when one did
  std::optional<Event> clock;  // reads of the clock that gave one value, not written yet
  // Replaying.
  File file;
  std::vector<Event> checks;  // everything but the keys, in order
  std::vector<Event> keys;    // kKey, or kSeen for a key that was never read
  // Two positions that advance independently: keys are given out by WaitKey, while the checks are
  // consumed by the calls that must match them.
  std::size_t next_check = 0, next_key = 0;
  std::uint64_t clock_reads = 0;  // of the next check, a run of clock reads, given so far
};

Session& S() {
  static Session session;
  return session;
}

std::vector<std::pair<int, FrameWatcher>>& Watchers() {
  static std::vector<std::pair<int, FrameWatcher>> watchers;
  return watchers;
}

// The descriptor the fatal-signal action writes the end line to (async-signal-safe).
volatile std::sig_atomic_t g_fatal_fd = -1;

// Reads the session's path, so a message must be built before the session is reset.
std::string Prefix() { return std::string(ProgramName()) + ": replay " + S().path + ": "; }

// 0x13 gives "13h". The mask keeps the text within its buffer; the file format drops the "h", so
// writers take the first two characters.
std::string ModeName(std::uint64_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", unsigned(mode & 0xff));
  return text;
}

// ---- Writing ----

void AbandonRecording(const char* why) {
  Session& s = S();
  std::fprintf(stderr, "%s: cannot write the recording %s: %s; recording stopped\n", ProgramName(),
               s.path.c_str(), why);
  // Cleared before the close, so that a signal arriving in between does not write to a descriptor
  // that is already closed or belongs to another file.
  g_fatal_fd = -1;
  ::close(s.fd);
  s.fd = -1;
  // The program itself goes on: losing the recording does not end the run.
  s.mode = Mode::kNone;
}

// A clock event borrows two fields: `frame` is 1 for ticks and 0 for milliseconds, and `polls` is
// how many reads in a row gave the value. Three tick reads of 18 become "clock ticks 18 3".
std::string ClockLine(const Event& e) {
  return "clock " + std::string(e.frame == 1 ? "ticks " : "ms ") + std::to_string(e.value) + " " +
         std::to_string(e.polls);
}

// Declared ahead because Put and PutClock call each other.
void Put(const std::string& line);

// A run of clock reads is written when something else happens, or at the end.
void PutClock() {
  Session& s = S();
  if (!s.clock) return;
  const std::string line = ClockLine(*s.clock) + "\n";
  // Emptied before the call to Put, which writes a held clock run first: were it still set, the
  // two would call each other without end.
  s.clock.reset();
  Put(line);
}

// Writes straight to the descriptor without a buffer of its own, so earlier lines have already
// been handed to the system when the process dies. Does nothing once the recording was abandoned.
void Put(const std::string& line) {
  Session& s = S();
  if (s.fd < 0) return;
  // The held clock reads happened before this event, and the replay checks events in file order.
  if (s.clock) PutClock();
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(s.fd, p, left);
    // An interrupted write is tried again, and a short one continues from where it stopped; other
    // failures give up the recording.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return AbandonRecording(n < 0 ? std::strerror(errno) : "nothing written");
    p += n;
    left -= std::size_t(n);
  }
}

// Runs inside a signal handler, so it touches neither the session nor the heap: one write of
// constant bytes to a descriptor kept in a sig_atomic_t.
void FatalEnd() {
  static const char kLine[] = "end fatal\n";
  const int fd = g_fatal_fd;
  if (fd >= 0) {
    // Less one for the terminating zero, which must not land in the file.
    const ssize_t ignored = ::write(fd, kLine, sizeof kLine - 1);
    (void)ignored;
  }
}

// Both StartRecording and StartReplay register this. When the session was finished earlier it
// finds mode kNone and no descriptor, and has nothing to write or close.
void FinishAtExit() { FinishSession(); }

// The format is one item to a line, so a newline inside a message or setting would be read back as
// the start of another line.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Wraps the calls into the backend so that a Stop thrown there is remembered before it travels on.
// FinishSession turns it into the "end stop" line.
template <typename F>
auto Noting(F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const Stop& stop) {
    // The first stop is kept: a later one, thrown while the run is already ending, does not
    // replace the cause.
    if (S().mode == Mode::kRecord && !S().stop) S().stop = stop;
    throw;
  }
}

// ---- Replaying ----

std::string Describe(const Event& e) {
  // Each phrase is made to follow "the recorded run" in a message.
  switch (e.kind) {
    case Kind::kMode: return "switched to mode " + ModeName(e.value);
    case Kind::kLeft: return "left its graphics mode";
    case Kind::kFrame: return "copied frame " + std::to_string(e.frame);
    case Kind::kLine: return "wrote a line";
    case Kind::kSeed: return "took the time-of-day seed";
    case Kind::kSeen:
    case Kind::kKey: return "read a key";
    case Kind::kClock: return "read the clock";
  }
  // Reached for a value outside the enumerators, which the language allows an enum to hold.
  return "";
}

// Ends the replay with kStatusDiffers. The mode is dropped before the throw, so that RunEnded and
// other calls made while the run unwinds do not report a second difference.
[[noreturn]] void Differs(const std::string& what) {
  Session& s = S();
  const std::string message = Prefix() + "differs " + what;
  s.mode = Mode::kNone;
  throw Stop{kStatusDiffers, message};
}

// Tells a program that finished by itself from a run that was cut off. Only after a cut-off run is
// running out of recorded events a good end for the replay.
bool RecordedRunReturned() { return S().file.ending == "return"; }

// The recorded run ended here (a stop, a signal, a crash): so does its replay, as checked.
[[noreturn]] void EndOfRecording() {
  Session& s = S();
  std::string how = s.file.ending;
  // "stop 1 0 no display" yields the message "no display"; "stop 130 2" has no message and is told
  // as "status 130".
  if (how.rfind("stop ", 0) == 0) {
    // "stop <status> <signal> <message>": the message says it best.
    // (Read by hand: string streams would bring the whole of iostreams into every page.)
    const char* at = how.data() + 5;
    const char* end = how.data() + how.size();
    int status = 0, signal = 0;
    // from_chars answers where the number stopped, which is where the next part is looked for.
    at = std::from_chars(at, end, status).ptr;
    while (at < end && *at == ' ') ++at;
    at = std::from_chars(at, end, signal).ptr;
    while (at < end && *at == ' ') ++at;
    const std::string message(at, end);
    how = message.empty() ? "status " + std::to_string(status) : message;
  } else if (how == "fatal") {
    how = "it was killed by a signal";
  }
  const std::string message = Prefix() + "the recorded run ended here (" + how + "), after " +
                              std::to_string(s.frames) + " frames, all as recorded";
  s.mode = Mode::kNone;
  // Status 0: getting as far as the recorded run did, with the checks passed, counts as success
  // even though that run was stopped.
  throw Stop{0, message};
}

// The next recorded event, which must be of `kind`; `now` says what this run did.
const Event& Expect(Kind kind, const std::string& now) {
  // Consumes one entry of `checks` and throws on a mismatch. The reference points into that
  // vector, which stays unchanged until the session is reset.
  Session& s = S();
  const std::string after = "after frame " + std::to_string(s.frames) + ": ";
  // Past the last event the recorded ending decides: a cut-off run ends the replay here, while a
  // program that had returned means this run did something extra.
  if (s.next_check == s.checks.size()) {
    if (!RecordedRunReturned()) EndOfRecording();
    Differs(after + "the recorded run ended there, this run " + now);
  }
  const Event& e = s.checks[s.next_check];
  if (e.kind != kind) Differs(after + "the recorded run " + Describe(e) + ", this run " + now);
  ++s.next_check;
  return e;
}

// Answers the file's bytes. Callers must look at `error`, since an empty text may simply be an
// empty file.
std::string ReadWhole(const std::string& path, std::string& error) {
  struct stat st {};
  // Opening a directory for reading can succeed and fail only at the first read, so it is refused
  // by name beforehand.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return {};
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = std::strerror(errno);
    return {};
  }
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
  if (std::ferror(in)) error = std::strerror(errno);
  std::fclose(in);
  return text;
}

// ---- Parsing ----

bool Number(std::string_view text, std::uint64_t max, std::uint64_t& out, int base = 10) {
  // One way to write each number: no sign, no leading zeros.
  if (text.empty() || text.size() > 20 || (base == 10 && text.size() > 1 && text[0] == '0'))
    return false;
  // For an unsigned type from_chars takes no minus sign, and it reports a value past 64 bits as an
  // error. The limit of 20 characters is the length of 18446744073709551615.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  // The whole text must be used up: "12x" stops at the x and is refused. `out` may have been
  // written even when the answer is false.
  return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

// Accepts exactly what Hex writes. from_chars would take capitals too, hence the check of each
// character first.
bool HashText(std::string_view text, std::uint64_t& out) {
  return text.size() == 16 &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
         Number(text, ~0ull, out, 16);
}

// Split at every space: "a  b " is "a", "", "b", "" (so a file has one way to be written).
std::vector<std::string_view> Words(std::string_view line) {
  // There is at least one word, even for an empty line, so callers may look at the first without
  // asking.
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return words;
}

// Walks through the text line by line and holds the reason for a refusal. Fail and Truncated
// return false, so a parser can report and leave in one statement.
struct Reader {
  std::string_view text;
  int number = 0;  // of the line read last
  // The caller's string, which must outlive the reader.
  std::string& error;

  // The next whole line; false at the end of the text or before a line cut off.
  bool Next(std::string_view& line) {
    if (text.empty()) return false;
    const std::size_t nl = text.find('\n');
    // A last line without its newline is left in `text`: it may have been cut in the middle of a
    // number and still look valid.
    if (nl == std::string_view::npos) return false;
    line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    ++number;
    return true;
  }
  bool Fail(const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  }
  // Names a place instead of a line number, because the line concerned is not there.
  bool Truncated(const char* where) {
    error = std::string("truncated ") + where;
    return false;
  }
  // A header line "<word> <value>".
  bool Field(const char* word, std::string& value) {
    std::string_view line;
    if (!Next(line)) return Truncated((std::string("before its ") + word + " line").c_str());
    const std::string_view head = std::string_view(word);
    // The value needs at least one character: "program " has 8 characters, which is not more than
    // the 7 of the word plus one, and is refused.
    if (line.size() <= head.size() + 1 || line.substr(0, head.size()) != head ||
        line[head.size()] != ' ')
      return Fail(std::string("expected \"") + word + " ...\"");
    value = std::string(line.substr(head.size() + 1));
    return true;
  }
};

// One parser for each kind of event line, chosen by its first word and its number of words.
bool ParseMode(Reader& r, const std::vector<std::string_view>& w, File&, Event& e) {
  e.kind = Kind::kMode;
  // Exactly two hex digits. The modes accepted are the ones SetVideoMode accepts.
  if (!Number(w[1], 0xff, e.value, 16) || w[1].size() != 2 ||
      (e.value != kModeText && e.value != kMode13h && e.value != kMode12h))
    return r.Fail("no video mode " + std::string(w[1]));
  return true;
}

bool ParseFrame(Reader& r, const std::vector<std::string_view>& w, File& file, Event& e) {
  e.kind = Kind::kFrame;
  // Frames count from 1 without a gap, so a lost or doubled line shows up here.
  if (!Number(w[1], ~0ull, e.frame) || e.frame != file.frames + 1)
    return r.Fail("frame " + std::string(w[1]) + " where frame " + std::to_string(file.frames + 1) +
                  " comes next");
  if (!HashText(w[2], e.value)) return r.Fail("a frame hash is 16 hex digits");
  // Counted as the events are read: the next frame's number and KeyFrameKnown both depend on it.
  ++file.frames;
  return true;
}

bool ParseLeft(Reader& r, const std::vector<std::string_view>& w, File&, Event& e) {
  e.kind = Kind::kLeft;
  // Fail answers false, so the whole expression is false with the error set.
  return HashText(w[1], e.value) || r.Fail("a picture's hash is 16 hex digits");
}

bool ParseLine(Reader& r, const std::vector<std::string_view>& w, File&, Event& e) {
  e.kind = Kind::kLine;
  return HashText(w[1], e.value) || r.Fail("a line hash is 16 hex digits");
}

bool ParseSeed(Reader& r, const std::vector<std::string_view>& w, File&, Event& e) {
  e.kind = Kind::kSeed;
  // TimeOfDaySeed hands the value back as 32 bits, so a larger one would be cut.
  return Number(w[1], 0xFFFFFFFFull, e.value) || r.Fail("a seed is 0 to 4294967295");
}

bool ParseClock(Reader& r, const std::vector<std::string_view>& w, File&, Event& e) {
  e.kind = Kind::kClock;
  e.frame = w[1] == "ticks" ? 1 : 0;
  // ClockRead returns the value as a signed 64-bit number, which sets the upper limit. Zero reads
  // are refused because ClockRead counts up from one until it equals this number.
  if ((w[1] != "ticks" && w[1] != "ms") || !Number(w[2], 0x7fffffffffffffffull, e.value) ||
      !Number(w[3], ~0ull, e.polls) || e.polls == 0)
    return r.Fail("a clock is \"clock ms|ticks <value> <reads>\"");
  return true;
}

// A key (seen or read) cannot come after more frames than the file holds so far.
bool KeyFrameKnown(Reader& r, const File& file, const Event& e) {
  // A key line may name an earlier frame, since a key seen after frame 7 can be read after frame
  // 10. A key at frame 5 in a file that has reached frame 3 is refused.
  if (e.frame <= file.frames) return true;
  return r.Fail("a key at frame " + std::to_string(e.frame) + " after only " +
                std::to_string(file.frames) + " frames");
}

bool ParseSeen(Reader& r, const std::vector<std::string_view>& w, File& file, Event& e) {
  e.kind = Kind::kSeen;
  if (!Number(w[1], ~0ull, e.frame) || !Number(w[2], ~0ull, e.polls))
    return r.Fail("a key seen is \"seen <frame> <questions>\"");
  return KeyFrameKnown(r, file, e);
}

bool ParseKey(Reader& r, const std::vector<std::string_view>& w, File& file, Event& e) {
  e.kind = Kind::kKey;
  std::uint64_t ascii = 0, scan = 0;
  if (!Number(w[1], ~0ull, e.frame) || !Number(w[2], ~0ull, e.polls) || !Number(w[3], 255, ascii) ||
      !Number(w[4], 255, scan))
    return r.Fail("a key is \"key <frame> <questions> <ascii> <scan>\"");
  e.key = Key{std::uint8_t(ascii), std::uint8_t(scan)};
  return KeyFrameKnown(r, file, e);
}

// `words` counts the leading word too. The match on it is what lets the parse functions index
// their words without a check.
struct EventParser {
  std::string_view word;
  std::size_t words;
  bool (*parse)(Reader&, const std::vector<std::string_view>&, File&, Event&);
};

// A kind of event line that recording writes needs its entry here, or its own recordings are
// refused as "not an event".
constexpr EventParser kEventParsers[] = {
    {"mode", 2, ParseMode}, {"frame", 3, ParseFrame}, {"left", 2, ParseLeft},
    {"line", 2, ParseLine}, {"seed", 2, ParseSeed},   {"clock", 4, ParseClock},
    {"seen", 3, ParseSeen}, {"key", 5, ParseKey},
};

bool ParseEvent(Reader& r, std::string_view line, File& file, Event& e) {
  const std::vector<std::string_view> w = Words(line);
  for (const EventParser& p : kEventParsers)
    if (w[0] == p.word && w.size() == p.words) return p.parse(r, w, file, e);
  // At most 40 characters are quoted, so a file of something else does not flood the message.
  return r.Fail("not an event: \"" + std::string(line.substr(0, 40)) + "\"");
}

// "pcsim-replay <format>", of this build's format.
bool ParseMagic(Reader& r, std::string_view text) {
  std::string_view line;
  const std::string magic = std::string(kMagic) + " ";
  if (!r.Next(line)) {
    // Without one whole line, a text that agrees with the magic as far as it goes is called cut
    // off; anything else is another sort of file.
    r.error = text.substr(0, magic.size()) == magic.substr(0, std::min(text.size(), magic.size()))
                  ? "truncated in its first line"
                  : "not a replay file";
    return false;
  }
  if (line.substr(0, magic.size()) != magic) {
    r.error = "not a replay file";
    return false;
  }
  std::uint64_t format = 0;
  if (!Number(line.substr(magic.size()), 1000000, format)) return r.Fail("no format number");
  // The format must be equal, not merely older: there is one reader for one format.
  if (format != kFormatVersion) {
    r.error = "replay format " + std::to_string(format) + "; this build reads format " +
              std::to_string(kFormatVersion);
    return false;
  }
  return true;
}

// The program, version and font lines, then the settings up to "events".
bool ParseHeader(Reader& r, File& file) {
  // The order of these three lines is fixed, as StartRecording and Format write them.
  if (!r.Field("program", file.program) || !r.Field("version", file.version) ||
      !r.Field("font", file.font))
    return false;
  std::uint64_t ignored = 0;
  // Only the form is checked here; StartReplay compares the font with the one present.
  if (file.font != "none" && !HashText(file.font, ignored))
    return r.Fail("a font is \"none\" or 16 hex digits");
  for (;;) {
    std::string_view line;
    if (!r.Next(line)) return r.Truncated("before its events");
    if (line == "events") return true;
    if (line.rfind("setting ", 0) != 0) return r.Fail("expected \"setting ...\" or \"events\"");
    // 8 is the length of "setting ". The settings are kept with the file, but StartReplay does not
    // compare them with the present ones.
    file.settings.emplace_back(line.substr(8));
  }
}

// "end return", "end fatal" or "end stop <status> <signal> [<message>]".
bool ParseEnd(Reader& r, std::string_view line, File& file) {
  file.ending = std::string(line.substr(4));
  const std::vector<std::string_view> how = Words(file.ending);
  std::uint64_t status = 0, signal = 0;
  // The status fits an exit status and the signal is at most 64. "stop 1 0 " with a trailing space
  // splits into four words with an empty last one, and is refused.
  const bool stop = how.size() >= 3 && how[0] == "stop" && Number(how[1], 255, status) &&
                    Number(how[2], 64, signal) && (how.size() == 3 || !how[3].empty());
  if (file.ending != "return" && file.ending != "fatal" && !stop)
    return r.Fail("an end is \"end return\", \"end stop ...\" or \"end fatal\"");
  return true;
}

// A key seen is read next, at the point it was seen; keys come at no earlier point than the
// one before.
bool KeyInOrder(Reader& r, const Event& e, Event& last_key) {
  if (e.kind != Kind::kKey && e.kind != Kind::kSeen) return true;
  // After a "seen" line the next key line must be the read of that key, at the same frame and
  // question. StartReplay relies on this when it joins the two.
  if (last_key.kind == Kind::kSeen &&
      (e.kind == Kind::kSeen ||
       std::tie(e.frame, e.polls) != std::tie(last_key.frame, last_key.polls)))
    return r.Fail("a key seen at frame " + std::to_string(last_key.frame) + " was not read next");
  // Equal points are allowed: several keys can be read between two frames without a question in
  // between.
  if (std::tie(e.frame, e.polls) < std::tie(last_key.frame, last_key.polls))
    return r.Fail("a key at frame " + std::to_string(e.frame) +
                  " before the previous key's frame " + std::to_string(last_key.frame));
  last_key = e;
  return true;
}

// The events up to and including the end line, and nothing after it.
bool ParseEvents(Reader& r, File& file) {
  // Starts as a key rather than a key seen, so the file's first key has no earlier one to answer
  // for.
  Event last_key{Kind::kKey};
  for (;;) {
    std::string_view line;
    if (!r.Next(line))
      return r.Truncated(
          ("after frame " + std::to_string(file.frames) + ", before its end line").c_str());
    if (line.rfind("end ", 0) == 0) {
      if (!ParseEnd(r, line, file)) return false;
      break;
    }
    if (line.empty()) return r.Fail("an empty line");
    Event e;
    // Parsing comes first, as the order check needs the frame and question it fills in.
    if (!ParseEvent(r, line, file, e) || !KeyInOrder(r, e, last_key)) return false;
    file.events.push_back(e);
  }
  if (!r.text.empty()) {
    // The count moves on to the line after the end line, which is the one the message is about.
    ++r.number;
    return r.Fail("more after the end line");
  }
  return true;
}

}  // namespace

// FNV-1a in 64 bits: mix in a byte, then multiply. `h` is the value to go on from, so separate
// blocks can be hashed as if they were one.
std::uint64_t Hash(const void* data, std::size_t bytes, std::uint64_t h) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < bytes; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// Covers the mode, the pixels and the palette, so a change of colour alone gives another hash. The
// caller holds the machine's mutex when passing the live memory and DAC.
std::uint64_t FrameHash(std::uint8_t mode, const std::vector<std::uint8_t>& memory,
                        const Palette& dac) {
  std::uint64_t h = Hash(&mode, 1);
  h = Hash(memory.data(), memory.size(), h);
  // 256 colours of three bytes with no padding: the palette can then be hashed as raw bytes with
  // nothing undefined among them.
  static_assert(sizeof(Palette) == 768);
  return Hash(dac.data(), sizeof dac, h);
}

std::string Hex(std::uint64_t value) {
  // 16 digits and the terminating zero. The leading zeros matter, as HashText wants the full
  // length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string FontHash() {
  std::string error;
  const std::string all = ReadWhole("font.dat", error);
  // "none" stands for a font.dat that could not be read. An empty one that could be read still
  // gets a hash.
  if (all.empty() && !error.empty()) return "none";
  return Hex(Hash(all.data(), all.size()));
}

// The counterpart of Parse. Its lines must stay the same as those the recording functions pass to
// Put, since both are read by one set of parsers.
std::string Format(const File& file) {
  std::string text = std::string(kMagic) + " " + std::to_string(file.format) + "\nprogram " +
                     file.program + "\nversion " + file.version + "\nfont " + file.font + "\n";
  for (const std::string& setting : file.settings) text += "setting " + setting + "\n";
  text += "events\n";
  for (const Event& e : file.events) {
    switch (e.kind) {
      case Kind::kMode: text += "mode " + ModeName(e.value).substr(0, 2); break;
      case Kind::kFrame: text += "frame " + std::to_string(e.frame) + " " + Hex(e.value); break;
      case Kind::kLeft: text += "left " + Hex(e.value); break;
      case Kind::kLine: text += "line " + Hex(e.value); break;
      case Kind::kSeed: text += "seed " + std::to_string(e.value); break;
      case Kind::kSeen:
        text += "seen " + std::to_string(e.frame) + " " + std::to_string(e.polls);
        break;
      case Kind::kClock: text += ClockLine(e); break;
      case Kind::kKey:
        text += "key " + std::to_string(e.frame) + " " + std::to_string(e.polls) + " " +
                std::to_string(e.key.ascii) + " " + std::to_string(e.key.scan);
        break;
    }
    text += "\n";
  }
  return text + "end " + file.ending + "\n";
}

std::optional<File> Parse(std::string_view text, std::string& error) {
  if (text.empty()) {
    error = "the file is empty";
    return std::nullopt;
  }
  Reader r{text, 0, error};
  File file;
  // The parsers run in file order on one reader, and each takes up where the last one stopped.
  if (!ParseMagic(r, text) || !ParseHeader(r, file) || !ParseEvents(r, file)) return std::nullopt;
  return file;
}

// Writes the end line when recording, closes the file and resets the session. Also called at the
// start of a new session, so an earlier recording gets its ending first.
void FinishSession() {
  Session& s = S();
  if (s.mode == Mode::kRecord) {
    PutClock();
    std::string end = "end return\n";
    std::optional<Stop> stop = s.stop;
    // A signal that did not arrive as a Stop through the backend is recorded too, as 128 plus its
    // number: signal 2 gives status 130.
    if (!stop && PendingSignal() != 0) stop = Stop{128 + PendingSignal(), "", PendingSignal()};
    if (stop) {
      std::string message = OneLine(stop->message);
      // The program's name is taken off the front because Prefix puts it there again when a replay
      // tells the message.
      if (const std::string name = std::string(ProgramName()) + ": "; message.rfind(name, 0) == 0)
        message.erase(0, name.size());
      end = "end stop " + std::to_string(stop->status) + " " + std::to_string(stop->signal) +
            (message.empty() ? "" : " " + message) + "\n";
    }
    Put(end);
  }
  // As in AbandonRecording, the signal handler must let go of the descriptor before it is closed.
  g_fatal_fd = -1;
  if (s.fd >= 0) ::close(s.fd);
  s = Session{};
}

void StartRecording(const std::string& path, const std::string& program) {
  FinishSession();
  Session& s = S();
  // O_EXCL makes the check for an existing file and the creation one step. O_CLOEXEC keeps
  // programs started from this one from inheriting the recording.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved at once, because building the message may change errno.
    const int error = errno;
    throw Stop{kStatusBadReplay,
               std::string(ProgramName()) + ": cannot record into " + path + ": " +
                   (error == EEXIST ? "the file exists (a recording never replaces a file)"
                                    : std::strerror(error))};
  }
  s.mode = Mode::kRecord;
  s.path = path;
  s.fd = fd;
  std::string head = std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\nprogram " +
                     OneLine(program) + "\nversion " GRAPH_VERSION "\nfont " + FontHash() + "\n";
  std::vector<std::string> settings;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view v(*e);
    // The two settings that choose recording and replaying are left out: they describe this
    // session, not how the program ran.
    if (v.rfind("PCSIM_", 0) == 0 && v.rfind("PCSIM_RECORD=", 0) != 0 &&
        v.rfind("PCSIM_REPLAY=", 0) != 0)
      settings.emplace_back(OneLine(std::string(v)));
  }
  // The environment has no fixed order; sorted, equal settings give equal headers.
  std::sort(settings.begin(), settings.end());
  for (const std::string& setting : settings) head += "setting " + setting + "\n";
  Put(head + "events\n");
  g_fatal_fd = fd;
  AtExit(FinishAtExit);
  AtFatalSignal(FatalEnd);
}

void StartReplay(const std::string& path, const std::string& program) {
  FinishSession();
  Session& s = S();
  s.path = path;
  // Throws, so the code after a failed check is not reached. The mode is still kNone at that
  // point, and with the path cleared no half-started session remains.
  const auto refuse = [&](const std::string& why) {
    const std::string message = std::string(ProgramName()) + ": cannot replay " + path + ": " + why;
    s.path.clear();
    throw Stop{kStatusBadReplay, message};
  };
  std::string error;
  const std::string text = ReadWhole(path, error);
  if (!error.empty()) refuse(error);
  std::optional<File> file = Parse(text, error);
  if (!file) refuse(error);
  if (file->program != program)
    refuse("it is a replay of " + file->program + ", not of " + program);
  // The version and the font must be the same, since either could change the pictures without a
  // change in the program's behaviour.
  if (file->version != GRAPH_VERSION)
    refuse("it was recorded with version " + file->version + "; this is version " GRAPH_VERSION);
  if (const std::string font = FontHash(); file->font != font)
    refuse(
        "it was recorded with " +
        (file->font == "none" ? std::string("no font.dat") : "another font (" + file->font + ")") +
        "; here font.dat is " + (font == "none" ? std::string("missing") : font));
  s.mode = Mode::kReplay;
  for (const Event& e : file->events) {
    // "seen 12 3" followed by "key 12 3 27 1" becomes a single key entry. A kSeen entry that
    // remains is a key the recorded run noticed and did not read.
    if (e.kind == Kind::kKey && !s.keys.empty() && s.keys.back().kind == Kind::kSeen)
      s.keys.back() = e;  // the key seen, read
    else
      (e.kind == Kind::kKey || e.kind == Kind::kSeen ? s.keys : s.checks).push_back(e);
  }
  s.file = std::move(*file);
  AtExit(FinishAtExit);
}

void StartFromSettings() {
  static bool started = false;
  if (started) return;
  // Set before anything can throw: Current() calls this on each use, and a refused start must not
  // be tried again while the run is ending.
  started = true;
  const Settings& settings = PlatformSettings();
  if (!settings.record.empty() && !settings.replay.empty())
    throw Stop{kStatusBadReplay,
               std::string(ProgramName()) + ": PCSIM_RECORD and PCSIM_REPLAY together: choose one"};
  if (!settings.record.empty()) StartRecording(settings.record, ProgramName());
  if (!settings.replay.empty()) StartReplay(settings.replay, ProgramName());
}

bool Recording() { return S().mode == Mode::kRecord; }
bool Replaying() { return S().mode == Mode::kReplay; }
std::uint64_t Frames() { return S().frames; }

// The ids count up from 1 and are not used again, so an old id cannot remove a newer watcher.
int AddFrameWatcher(FrameWatcher watcher) {
  static int last = 0;
  Watchers().emplace_back(++last, std::move(watcher));
  return last;
}

void RemoveFrameWatcher(int id) {
  std::erase_if(Watchers(), [id](const auto& w) { return w.first == id; });
}

// To be called before SetVideoMode clears the memory. It catches what was drawn or recoloured
// after the last copied frame, which no frame hash would show.
void ModeLeaving(Vga& vga) {
  Session& s = S();
  if (s.mode == Mode::kNone) return;
  std::uint64_t hash;
  {
    std::lock_guard lock(vga.mutex);
    // Text mode has no video memory, so leaving it makes no event, in a recording or in a replay.
    if (vga.mode == kModeText) return;
    hash = FrameHash(vga.mode, vga.memory, vga.dac);
  }
  if (s.mode == Mode::kReplay) {
    const Event& e = Expect(Kind::kLeft, "left its graphics mode");
    if (e.value != hash)
      Differs("when it left its graphics mode after frame " + std::to_string(s.frames) +
              ": recorded " + Hex(e.value) + ", this run " + Hex(hash));
  }
  if (s.mode == Mode::kRecord) Put("left " + Hex(hash) + "\n");
}

void ModeSet(Backend& b, Vga& vga) {
  Session& s = S();
  if (s.mode == Mode::kReplay) {
    const Event& e = Expect(Kind::kMode, "switched to mode " + ModeName(vga.mode));
    if (e.value != vga.mode)
      Differs("after frame " + std::to_string(s.frames) + ": the recorded run switched to mode " +
              ModeName(e.value) + ", this run to mode " + ModeName(vga.mode));
  }
  // The replay has checked the switch before the display sees it, while the recording writes its
  // line after the display returned. A display that stops the run here thus leaves no mode line,
  // and the replay ends at this same call.
  Noting([&] { b.ModeSet(vga.mode); });
  if (s.mode == Mode::kRecord) Put("mode " + ModeName(vga.mode).substr(0, 2) + "\n");
}

void FrameCopied(Backend& b, Vga& vga, std::size_t bytes) {
  Session& s = S();
  // Without a session or a watcher the hash is not computed, and frames are not counted either.
  if (s.mode == Mode::kNone && Watchers().empty()) return b.FrameCopied(bytes);
  std::uint64_t hash;
  {
    std::lock_guard lock(vga.mutex);
    hash = FrameHash(vga.mode, vga.memory, vga.dac);
  }
  ++s.frames;
  // Questions are counted from the latest frame, so the first one after it has number 0.
  s.polls = 0;
  // A copy: a watcher may remove itself.
  for (const auto& [id, watcher] : std::vector(Watchers())) watcher(vga, s.frames, hash);
  if (s.mode == Mode::kReplay) {
    const Event& e = Expect(Kind::kFrame, "copied frame " + std::to_string(s.frames));
    if (e.value != hash)
      Differs("at frame " + std::to_string(s.frames) + ": recorded " + Hex(e.value) +
              ", this run " + Hex(hash));
  }
  Noting([&] { b.FrameCopied(bytes); });
  if (s.mode == Mode::kRecord) Put("frame " + std::to_string(s.frames) + " " + Hex(hash) + "\n");
}

bool KeyWaiting(Backend& b) {
  Session& s = S();
  if (s.mode == Mode::kNone) return b.KeyWaiting();
  const bool backend_says = Noting([&] { return b.KeyWaiting(); });
  // The number before counting, so this question and the key point recorded for it agree.
  const std::uint64_t polls = s.polls++;
  if (s.mode == Mode::kRecord) {
    if (backend_says && !s.seen) {
      s.seen = std::pair(s.frames, polls);
      Put("seen " + std::to_string(s.frames) + " " + std::to_string(polls) + "\n");
    }
    return backend_says;
  }
  // The replay's keys, not the display's; the display was asked for its own events and
  // for a stop.
  ThrowIfStopped();
  // With no keys left the answer is false, unless the checks are used up as well and the recorded
  // run was cut off: then the replay is over.
  if (s.next_key == s.keys.size()) {
    if (s.next_check == s.checks.size() && !RecordedRunReturned()) EndOfRecording();
    return false;
  }
  const Event& k = s.keys[s.next_key];
  // For a key at frame 12, question 3, question 2 says no and question 3 says yes. So does
  // question 0 after frame 13, since a key stays waiting until it is read.
  return std::tie(s.frames, polls) >= std::tie(k.frame, k.polls);
}

namespace {

// Recording: the key the display gives, with the point it was first seen (where it was read,
// for a program that waited for it).
Key RecordKey(Backend& b) {
  Session& s = S();
  Key key;
  try {
    key = Noting([&] { return b.WaitKey(); });
  } catch (...) {
    // The point belongs to the key that was not delivered, and must not be given to a later one.
    s.seen.reset();
    throw;
  }
  const auto [frame, polls] = s.seen.value_or(std::pair(s.frames, s.polls));
  s.seen.reset();
  Put("key " + std::to_string(frame) + " " + std::to_string(polls) + " " +
      std::to_string(key.ascii) + " " + std::to_string(key.scan) + "\n");
  return key;
}

// Replaying: the next recorded key, when the recorded run read one here.
Key ReplayKey(Backend& b) {
  Session& s = S();
  // The answer is dropped, because the key comes from the file.
  b.KeyWaiting();  // the display's own events, and a stop
  ThrowIfStopped();
  const std::string after = "after frame " + std::to_string(s.frames);
  // No key left: the message depends on whether the recorded run did something else at this point
  // or was over.
  if (s.next_key == s.keys.size()) {
    if (s.next_check == s.checks.size()) {
      if (!RecordedRunReturned()) EndOfRecording();
      Differs(after + ": the recorded run ended there, this run waited for a key");
    }
    Differs(after + ": the recorded run " + Describe(s.checks[s.next_check]) +
            ", this run waited for a key");
  }
  if (s.keys[s.next_key].kind == Kind::kSeen) {
    // The recorded run never read this key.
    if (s.next_check == s.checks.size() && !RecordedRunReturned()) EndOfRecording();
    Differs(after + ": this run read a key the recorded run left unread");
  }
  // Given without waiting for its recorded point: a program that asks for a key gets the next one
  // at once.
  return s.keys[s.next_key++].key;
}

}  // namespace

Key WaitKey(Backend& b) {
  switch (S().mode) {
    case Mode::kNone: return b.WaitKey();
    case Mode::kRecord: return RecordKey(b);
    case Mode::kReplay: return ReplayKey(b);
  }
  // For a value outside the enumerators, as in Describe.
  return b.WaitKey();
}

void WriteLine(Backend& b, std::string_view line) {
  Session& s = S();
  // The recording keeps a hash in place of the text, which is why a difference can quote this
  // run's line but not the recorded one.
  const std::uint64_t hash = Hash(line.data(), line.size());
  if (s.mode == Mode::kReplay && Expect(Kind::kLine, "wrote a line").value != hash)
    Differs("after frame " + std::to_string(s.frames) +
            ": this run wrote another line than the recorded run (\"" +
            std::string(line.substr(0, 60)) + "\")");
  Noting([&] { b.WriteLine(line); });
  if (s.mode == Mode::kRecord) Put("line " + Hex(hash) + "\n");
}

std::uint32_t TimeOfDaySeed(Backend& b) {
  Session& s = S();
  // The backend is not asked at all: the recorded seed makes the generator repeat its draws.
  if (s.mode == Mode::kReplay)
    return std::uint32_t(Expect(Kind::kSeed, "took the time-of-day seed").value);
  const std::uint32_t seed = Noting([&] { return b.TimeOfDaySeed(); });
  if (s.mode == Mode::kRecord) Put("seed " + std::to_string(seed) + "\n");
  return seed;
}

// Recording passes `now` through and notes it; replaying ignores it and answers the recorded
// value. Equal reads in a row are held as one event, so a loop that polls the clock does not fill
// the file.
std::int64_t ClockRead(bool ticks, std::int64_t now) {
  Session& s = S();
  if (s.mode == Mode::kRecord) {
    // The file format has no negative clock values, so one is written as 0.
    const std::uint64_t value = std::uint64_t(std::max<std::int64_t>(now, 0));
    if (s.clock && s.clock->frame == (ticks ? 1u : 0u) && s.clock->value == value) {
      ++s.clock->polls;
    } else {
      PutClock();
      s.clock = Event{Kind::kClock, value, ticks ? 1u : 0u, 1};
    }
    return now;
  }
  if (s.mode != Mode::kReplay) return now;
  const std::string what =
      std::string("read the clock (") + (ticks ? "pc::Ticks" : "pc::Milliseconds") + ")";
  if (s.clock_reads == 0) {
    Expect(Kind::kClock, what);
    // Expect has moved past the event, but "clock ms 40 3" must answer three reads. While it is
    // held, any other event meets it in Expect and differs, which catches a run that reads too few
    // times.
    --s.next_check;  // held until its reads are all given
  }
  const Event& e = s.checks[s.next_check];
  // Checked at each read, as the program may ask for the other unit in the middle of a held run.
  if (e.kind != Kind::kClock || e.frame != (ticks ? 1u : 0u))
    Differs("after frame " + std::to_string(s.frames) + ": the recorded run read the clock " +
            (e.frame == 1 ? "in ticks" : "in milliseconds") + ", this run " + what);
  if (++s.clock_reads == e.polls) {
    s.clock_reads = 0;
    ++s.next_check;
  }
  return std::int64_t(e.value);
}

// Called by ShutdownBackend once the backend is shut down. Checks left over mean this run ended
// too early; keys left over are not counted as a difference.
void RunEnded() {
  Session& s = S();
  if (s.mode != Mode::kReplay) return;
  if (s.next_check < s.checks.size()) {
    const std::string what = "after frame " + std::to_string(s.frames) +
                             ": this run ended there, the recorded run " +
                             Describe(s.checks[s.next_check]);
    Differs(what);
  }
}

}  // namespace pc::replay
