// headless.cpp - a recording backend; see headless.h.
#include "pc/headless.h"

#include <deque>
#include <memory>
#include <string>

#include "pc/backend.h"

namespace pc::headless {
namespace {

// Scripted keys sit in a queue, and the running count of copied frames decides when the front one
// is due. The platform's callbacks advance that count and append to one Record, while the free
// functions at the end queue keys and read results through g_current, which MakeBackend points at
// the newest backend.
struct Scripted {
  std::size_t after_frames;
  Key key;
};

class Headless final : public Backend {
 public:
  explicit Headless(const Options& o) : options_(o) {}

  void ModeSet(Vga& vga) override {
    if (!options_.record) return;
    record_.modes.push_back(vga.mode);
    record_.events.push_back("mode " + Hex(vga.mode));
  }

  void FrameCopied(Vga& vga, std::size_t) override {
    ++record_.frame_count;
    if (!options_.record) return;
    // The copy of pixels and palette comes after the record check, so a run that only counts does
    // not pay for it.
    Frame f{vga.mode, vga.memory, vga.dac};
    record_.events.push_back("frame " + std::to_string(record_.frame_count));
    if (record_.frames.size() < options_.keep_frames) {
      record_.frames.push_back(std::move(f));
      last_is_extra_ = false;
    } else if (options_.keep_last_frame) {
      // Past the limit one extra slot is reused: with keep_frames 2, frame 3 is appended and frame
      // 4 overwrites it, leaving 1, 2, 4.
      if (last_is_extra_) record_.frames.back() = std::move(f);
      else record_.frames.push_back(std::move(f));
      last_is_extra_ = true;
    }
  }

  bool KeyWaiting() override {
    if (keys_.empty()) return true;  // input has ended: the next read says so
    // Only the front key is looked at, so a key due earlier but queued later waits behind it.
    return keys_.front().after_frames <= record_.frame_count;
  }

  Key WaitKey() override {
    if (keys_.empty()) {
      if (options_.record) record_.events.push_back("end of input");
      throw Stop{kStatusInputEnded, std::string(ProgramName()) + ": keyboard input ended"};
    }
    // A scripted key that is not due yet would never arrive: no frames are copied while
    // the program waits. Deliver it now rather than hang.
    const Key k = keys_.front().key;
    keys_.pop_front();
    return k;
  }

  void KeyRead(std::uint8_t value) override {
    ++record_.keys_read;
    if (!options_.record) return;
    record_.events.push_back("key " + std::to_string(value));
  }

  void WriteLine(std::string_view line) override {
    if (!options_.record) return;
    record_.lines.emplace_back(line);
    record_.events.push_back("line " + std::string(line));
  }

  std::uint32_t TimeOfDaySeed() override { return options_.seed; }

  Options options_;
  Record record_;
  std::deque<Scripted> keys_;
  bool last_is_extra_ = false;

 private:
  static std::string Hex(std::uint8_t v) {
    // Two lower-case digits without a prefix: 0x13 gives "13", the form the event lines use.
    static const char* d = "0123456789abcdef";
    return std::string{d[v >> 4], d[v & 15]};
  }
};

Headless* g_current = nullptr;

// Installs a backend with default options on first use, so keys can be queued before any explicit
// Install.
Headless& Cur() {
  if (g_current == nullptr) Install();
  return *g_current;
}

}  // namespace

std::unique_ptr<Backend> MakeBackend(const Options& options) {
  auto b = std::make_unique<Headless>(options);
  g_current = b.get();
  return b;
}

void Install(const Options& options) { InstallBackend(MakeBackend(options)); }

void QueueKeys(std::string_view keys) {
  for (char c : keys) Cur().keys_.push_back({0, Key{std::uint8_t(c), 0}});
}

void QueueExtendedKey(std::uint8_t scan) { Cur().keys_.push_back({0, Key{0, scan}}); }

// The threshold is the total since the backend was made, not since this call; 0 is due at once.
void QueueKeyAfterFrame(std::size_t frames, std::uint8_t ascii, std::uint8_t scan) {
  Cur().keys_.push_back({frames, Key{ascii, scan}});
}

const Record& Recorded() { return Cur().record_; }

Frame Screen() {
  Vga& vga = Machine();
  // Held until the returned copy is built, so mode, pixels and palette belong to the same moment.
  std::lock_guard lock(vga.mutex);
  return Frame{vga.mode, vga.memory, vga.dac};
}

}  // namespace pc::headless
