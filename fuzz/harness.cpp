// harness.cpp - see harness.h.
//
// The guarded frame: one mapping of
//   [16 MiB no access][4096 guard bytes][64000-byte frame][guard bytes to the page end]
//   [16 MiB no access]
// BackBuffer points at the frame. A stray store near the frame lands in a guard byte and
// is found by the check after the call; a store further out (a 16-bit x + 320*y reaches
// about 10.5 MB either way) hits a page with no access and faults at once, inside the
// call that made it. The guard bytes are kept at a value that neither CurrentColor nor
// the clear colour has, so every store the library can make changes a guard byte it hits.
#include "fuzz/harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "fontfile/fontfile.h"
#include "graphlib/graphlib.h"
#include "graphlib/internal.h"
#include "pc/headless.h"

namespace fuzzing {
namespace {

constexpr std::size_t kFrame = graph::kBufferBytes;
constexpr std::size_t kFar = std::size_t(16) << 20;
constexpr std::size_t kNear = 4096;

class GuardedFrame {
 public:
  GuardedFrame() {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    rw_ = (kNear + kFrame + kNear + page - 1) / page * page;
    void* base = ::mmap(nullptr, kFar + rw_ + kFar, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
      std::perror("fuzz harness: mmap");
      std::abort();
    }
    rw_start_ = static_cast<std::uint8_t*>(base) + kFar;
    if (::mprotect(rw_start_, rw_, PROT_READ | PROT_WRITE) != 0) {
      std::perror("fuzz harness: mprotect");
      std::abort();
    }
    Fill(0x5A);
  }

  std::uint8_t* frame() const { return rw_start_ + kNear; }
  std::uint8_t guard() const { return guard_; }

  // Re-fills the guards only when the value has to change.
  void Fill(std::uint8_t value) {
    if (value == guard_ && filled_) return;
    std::memset(rw_start_, value, kNear);
    std::memset(frame() + kFrame, value, rw_ - kNear - kFrame);
    guard_ = value;
    filled_ = true;
  }

  // Offset from the frame's first byte of the first changed guard byte, or 0 if none.
  // (0 is inside the frame, so it cannot name a guard byte.)
  long FirstChangedGuard() const {
    for (std::size_t i = 0; i < kNear; ++i)
      if (rw_start_[i] != guard_) return long(i) - long(kNear);
    const std::uint8_t* after = frame() + kFrame;
    for (std::size_t i = 0; i < rw_ - kNear - kFrame; ++i)
      if (after[i] != guard_) return long(kFrame + i);
    return 0;
  }

 private:
  std::uint8_t* rw_start_ = nullptr;
  std::size_t rw_ = 0;
  std::uint8_t guard_ = 0;
  bool filled_ = false;
};

GuardedFrame& Guarded() {
  static GuardedFrame g;
  return g;
}

// Reads the input front to back; a call whose arguments run past the end is dropped.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  bool Byte(std::uint8_t& v) {
    if (pos_ + 1 > in_.size()) return false;
    v = in_[pos_++];
    return true;
  }
  bool Real(double& v) {
    if (pos_ + sizeof v > in_.size()) return false;
    std::memcpy(&v, in_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return true;
  }
  bool Int16(std::int16_t& v) {
    if (pos_ + 2 > in_.size()) return false;
    v = std::int16_t(std::uint16_t(in_[pos_] | (in_[pos_ + 1] << 8)));
    pos_ += 2;
    return true;
  }
  std::string_view Text(std::size_t n) {
    n = std::min(n, in_.size() - pos_);
    std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

// CPU time of this thread: unlike the wall clock, it does not grow when the machine is
// busy with other work, so the bound stays a property of the call.
double CpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::string Format(const char* name, std::initializer_list<double> args) {
  std::string s = name;
  s += '(';
  bool first = true;
  for (double a : args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.17g", first ? "" : ", ", a);
    s += buf;
    first = false;
  }
  return s + ')';
}

struct LibState {
  std::uint8_t* buffer;
  std::int16_t max_x, max_y;
  std::uint8_t color, clear;
  bool fill;
  bool operator==(const LibState&) const = default;
};

LibState Snapshot() {
  return {graph::BackBuffer,   graph::MaxX,       graph::MaxY,
          graph::CurrentColor, graph::ClearColor, graph::FillMode};
}

// Program-start values of the library's state, so that every input starts alike.
void ResetLibrary() {
  graph::BackBuffer = nullptr;
  graph::MaxX = 0;
  graph::MaxY = 0;
  graph::ClearColor = 0;
  graph::CurrentColor = 0;
  graph::FillMode = false;
  graph::FontTable = {};
}

class LibraryRun {
 public:
  explicit LibraryRun(const LibraryOptions& o) : options_(o) {
    pc::headless::Options ho;
    ho.keep_frames = 0;  // frames are checked here, not kept
    ho.keep_last_frame = false;
    pc::headless::Install(ho);
    ResetLibrary();
    // The block outlives the input; start each one from the same frame.
    std::memset(Guarded().frame(), 0, kFrame);
    Start();
    // A font in which most cells are ink, so that text stores pixels; words of 2 and
    // 256 are background and must stay so.
    for (int c = 0; c < 256; ++c)
      for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
          graph::FontTable[c][x][y] = (c + x + y) % 5 == 0 ? 2 : (c + x * y) % 7 == 0 ? 256 : 1;
  }

  ~LibraryRun() { Stop(); }

  std::string Run(std::span<const std::uint8_t> input) {
    Reader r(input);
    std::uint8_t op_byte;
    for (calls_ = 0; r.Byte(op_byte); ++calls_) {
      std::string err = Step(r, Op(op_byte % kOpCount));
      if (err == kIncomplete) return {};
      if (!err.empty()) return "call " + std::to_string(calls_) + ": " + err;
    }
    return {};
  }

 private:
  static constexpr const char* kIncomplete = "\x01";

  void Start() {
    // The library waits for a key when font.dat is missing; one is always there.
    pc::headless::QueueKeys("k");
    graph::StartGraphics();
    if (graph::BackBuffer != nullptr && graph::BackBuffer != Guarded().frame()) {
      own_ = graph::BackBuffer;  // the library's block, given back before it frees it
      graph::BackBuffer = Guarded().frame();
    }
  }

  void Stop() {
    if (graph::BackBuffer == Guarded().frame()) graph::BackBuffer = own_;
    own_ = nullptr;
    graph::StopGraphics();
  }

  bool Held() const { return graph::BackBuffer == Guarded().frame(); }

  // One call: decode, prepare the guards, time it, then check what it did.
  std::string Step(Reader& r, Op op) {
    double a[6] = {};
    std::uint8_t b[3] = {};
    std::int16_t tx = 0, ty = 0;
    std::string_view text;
    auto reals = [&](int n) {
      for (int i = 0; i < n; ++i)
        if (!r.Real(a[i])) return false;
      return true;
    };
    bool ok = true;
    switch (op) {
      case kSetColor: ok = r.Byte(b[0]) && r.Byte(b[1]) && r.Byte(b[2]); break;
      case kSetFill: ok = r.Byte(b[0]); break;
      case kPutPixel: ok = reals(2); break;
      case kLine:
      case kRectangle:
      case kEllipse: ok = reals(4); break;
      case kCircle: ok = reals(3); break;
      case kTriangle: ok = reals(6); break;
      case kOutTextXY: {
        std::int16_t len = 0;
        ok = r.Int16(tx) && r.Int16(ty) && r.Int16(len);
        if (ok) text = r.Text(std::size_t(std::uint16_t(len)) % 600);
        break;
      }
      default: break;
    }
    if (!ok) return kIncomplete;

    // A guard value that no store of this call can write.
    std::uint8_t g = std::uint8_t(graph::CurrentColor + 1);
    if (g == graph::ClearColor) ++g;
    if (g == graph::CurrentColor) ++g;
    Guarded().Fill(g);
    const bool held = Held();
    if (held) before_.assign(graph::BackBuffer, graph::BackBuffer + kFrame);
    const LibState state = Snapshot();
    const bool filled = graph::FillMode;

    std::string call;
    const double t0 = CpuMs();
    switch (op) {
      case kStartGraphics:
        call = "StartGraphics()";
        Start();
        break;
      case kStopGraphics:
        call = "StopGraphics()";
        Stop();
        break;
      case kShowBuffer:
        call = "ShowBuffer()";
        graph::ShowBuffer();
        break;
      case kClearBuffer:
        call = "ClearBuffer()";
        graph::ClearBuffer();
        break;
      case kSetColor:
        call = Format("SetColor", {double(b[0]), double(b[1]), double(b[2])});
        graph::SetColor(b[0], b[1], b[2]);
        break;
      case kSetFill:
        call = Format("SetFill", {double(b[0] & 1)});
        graph::SetFill((b[0] & 1) != 0);
        break;
      case kGetMax:
        call = "GetMaxX(), GetMaxY()";
        max_x_ = graph::GetMaxX();
        max_y_ = graph::GetMaxY();
        break;
      case kPutPixel:
        call = Format("PutPixel", {a[0], a[1]});
        graph::PutPixel(a[0], a[1]);
        break;
      case kLine:
        call = Format("Line", {a[0], a[1], a[2], a[3]});
        graph::Line(a[0], a[1], a[2], a[3]);
        break;
      case kRectangle:
        call = Format("Rectangle", {a[0], a[1], a[2], a[3]});
        graph::Rectangle(a[0], a[1], a[2], a[3]);
        break;
      case kCircle:
        call = Format("Circle", {a[0], a[1], a[2]});
        graph::Circle(a[0], a[1], a[2]);
        break;
      case kEllipse:
        call = Format("Ellipse", {a[0], a[1], a[2], a[3]});
        graph::Ellipse(a[0], a[1], a[2], a[3]);
        break;
      case kTriangle:
        call = Format("Triangle", {a[0], a[1], a[2], a[3], a[4], a[5]});
        graph::Triangle(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
      case kOutTextXY:
        call = Format("OutTextXY", {double(tx), double(ty)}) + " with " +
               std::to_string(text.size()) + " characters";
        graph::OutTextXY(tx, ty, text);
        break;
      case kOpCount: break;
    }
    const double ms = CpuMs() - t0;
    if (options_.call_limit_ms > 0 && ms > options_.call_limit_ms)
      return call + " took " + std::to_string(ms) + " ms of CPU time, over the limit of " +
             std::to_string(options_.call_limit_ms) + " ms";

    if (const long off = Guarded().FirstChangedGuard(); off != 0)
      return call + " wrote outside the back buffer, at offset " + std::to_string(off) +
             " from its first byte";
    return Check(op, call, state, held, filled);
  }

  std::string Check(Op op, const std::string& call, const LibState& before, bool held,
                    bool filled) {
    const bool draws = op >= kPutPixel;
    if (draws || op == kShowBuffer || op == kClearBuffer || op == kGetMax) {
      if (!(Snapshot() == before)) return call + " changed the library's state";
    }
    if (op == kGetMax && held && (max_x_ != 320 || max_y_ != 200))
      return call + " gave " + std::to_string(max_x_) + " x " + std::to_string(max_y_) +
             " while graphics are on";
    if (!held || !Held()) return {};
    const std::uint8_t* f = graph::BackBuffer;
    if (op == kClearBuffer) {
      const std::vector<std::uint8_t> cleared(kFrame, graph::ClearColor);
      if (std::memcmp(f, cleared.data(), kFrame) != 0) return call + " left the frame uncleared";
      return {};
    }
    if (op == kShowBuffer) {
      const auto screen = pc::headless::Screen();
      if (screen.pixels.size() != kFrame || std::memcmp(screen.pixels.data(), f, kFrame) != 0)
        return call + " did not copy the frame to video memory";
    }
    // Only the current colour is ever stored. Rows are compared whole first: most
    // calls change few of them.
    for (std::size_t row = 0; row < kFrame; row += 320) {
      if (std::memcmp(f + row, before_.data() + row, 320) == 0) continue;
      for (std::size_t i = row; i < row + 320; ++i) {
        if (f[i] == before_[i]) continue;
        if (!draws || f[i] != before.color)
          return call + " stored " + std::to_string(f[i]) + " at (" + std::to_string(i % 320) +
                 ", " + std::to_string(i / 320) + ") with colour " + std::to_string(before.color);
      }
    }
    // Integer-coordinate drawing never reaches column 0 or row 0; a store there is a
    // clipping fault or a column 320 wrapped into the next row.
    const bool integer_only =
        op == kLine || op == kTriangle || op == kOutTextXY || (op == kRectangle && filled);
    if (integer_only) {
      for (std::size_t x = 0; x < 320; ++x)
        if (f[x] != before_[x]) return call + " drew row 0 at column " + std::to_string(x);
      for (std::size_t i = 0; i < kFrame; i += 320)
        if (f[i] != before_[i]) return call + " drew column 0 at row " + std::to_string(i / 320);
    }
    return {};
  }

  LibraryOptions options_;
  std::uint8_t* own_ = nullptr;
  std::vector<std::uint8_t> before_;
  std::int16_t max_x_ = 0, max_y_ = 0;
  std::size_t calls_ = 0;
};

std::vector<std::uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

std::string RunLibraryCalls(std::span<const std::uint8_t> input, const LibraryOptions& options) {
  try {
    LibraryRun run(options);
    return run.Run(input);
  } catch (const pc::Stop& s) { return "the platform stopped the run: " + s.message; }
}

std::string RunFontFile(std::span<const std::uint8_t> input) {
  const char* name = fontfile::kFileName;
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    if (!out) return "could not write the test's font.dat";
  }
  // Entries beyond a short file keep what they held: start from a pattern to see it.
  auto old_byte = [](std::size_t i) { return std::uint8_t(i % 2 == 0 ? 0x5A : 0xA5); };
  ResetLibrary();
  for (auto& glyph : graph::FontTable)
    for (auto& col : glyph) col.fill(0xA55A);
  pc::headless::Options ho;
  ho.keep_frames = 0;
  ho.keep_last_frame = false;
  pc::headless::Install(ho);

  std::string err;
  try {
    graph::StartGraphics();  // no key is queued: a wait for one would stop the run
    const auto& rec = pc::headless::Recorded();
    if (!rec.lines.empty()) err = "a present font.dat was reported: " + rec.lines.front();

    std::vector<std::uint8_t> want(fontfile::kFileBytes);
    for (std::size_t i = 0; i < want.size(); ++i)
      want[i] = i < input.size() ? input[i] : old_byte(i);
    const auto* table = reinterpret_cast<const std::uint8_t*>(&graph::FontTable);
    for (std::size_t i = 0; err.empty() && i < want.size(); ++i)
      if (table[i] != want[i])
        err = "font table byte " + std::to_string(i) + " is " + std::to_string(table[i]) +
              ", the file gives " + std::to_string(want[i]);

    // Every glyph, 32 to a row at (16, 16 + 10 * row): ink exactly where the word is 1.
    graph::ClearBuffer();
    graph::SetColor(5, 5, 5);
    for (int row = 0; row < 8; ++row) {
      std::string s;
      for (int i = 0; i < 32; ++i) s += char(row * 32 + i);
      graph::OutTextXY(16, std::int16_t(16 + 10 * row), s);
    }
    for (int py = 0; err.empty() && py < 200; ++py) {
      for (int px = 0; px < 320; ++px) {
        std::uint8_t expect = 0;
        const int cx = px - 16, cy = py - 16;
        if (cx >= 0 && cx < 256 && cy >= 0 && cy < 80 && cy % 10 < 8) {
          const std::size_t c = std::size_t(cy / 10 * 32 + cx / 8);
          const std::size_t at = fontfile::ByteOffset(int(c), cx % 8, cy % 10);
          const unsigned word = want[at] | (unsigned(want[at + 1]) << 8);
          if (word == 1) expect = 215;
        }
        if (graph::BackBuffer[px + 320 * py] != expect) {
          err = "text pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") is " +
                std::to_string(graph::BackBuffer[px + 320 * py]) + ", expected " +
                std::to_string(expect);
          break;
        }
      }
    }
    graph::StopGraphics();
  } catch (const pc::Stop& s) {
    err = "the platform stopped the run: " + s.message;
    if (graph::BackBuffer != nullptr) graph::StopGraphics();
  }
  if (err.empty() && ReadAll(name) != std::vector<std::uint8_t>(input.begin(), input.end()))
    err = "font.dat changed";
  std::remove(name);
  return err;
}

}  // namespace fuzzing
