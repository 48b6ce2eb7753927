// headless.cpp - the recording backend of tests and tools; its calls are pc/headless.h.
//
// PLATFORM   headless::Install (tests, tools, the scene pictures), and the web page's
//            fallback for a program that chose no backend. No thread, no terminal.
// EVENTS     Keys from a script (QueueKeys, QueueKeyAfterFrame); when it is used up, input
//            has ended. A key not yet due is delivered when the program waits for one.
// PICTURE    Every frame, mode switch, text line and key read is kept in the Record; with
//            Options::record_gif the first graphics mode is recorded as a GIF, timed as
//            the copies would take at period speed.
// ENDING     Shutdown (or the next mode switch) finishes the GIF.
// LIMITATIONS No pacing: copies cost nothing and time is the script's. No display keys,
//            no text screen (lines are only recorded), and no stop by signal: it never
//            looks at one, so under pc::Run a Ctrl-C ends the run only as a second one.
#include "pc/headless.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "pc/core/backend.h"
#include "pc/shared/picture.h"
#include "pc/gif.h"
#include "pc/shared/pacing.h"

namespace pc::headless {
namespace {

struct Scripted {
  std::size_t after_frames;
  Key key;
};

class Headless final : public Backend {
 public:
  explicit Headless(const Options& o) : options_(o) {
    if (!o.record_gif.empty()) gif_.emplace(o.record_gif);
  }
  ~Headless() override { FinishGif(); }

  void ModeSet(std::uint8_t mode) override {
    FinishGif();
    if (!options_.record) return;
    record_.modes.push_back(mode);
    record_.events.push_back("mode " + Hex(mode));
  }

  void FrameCopied(std::size_t bytes) override {
    ++record_.frame_count;
    const std::chrono::nanoseconds copy_started = time_;
    time_ += pc::PeriodBus::CopyCost(bytes);
    if (!options_.record && !gif_) return;
    Frame f = CurrentPicture(Machine());
    RecordGif(f, copy_started);
    if (!options_.record) return;
    record_.events.push_back("frame " + std::to_string(record_.frame_count));
    if (record_.frames.size() < options_.keep_frames) {
      record_.frames.push_back(std::move(f));
      last_is_extra_ = false;
    } else if (options_.keep_last_frame) {
      if (last_is_extra_)
        record_.frames.back() = std::move(f);
      else
        record_.frames.push_back(std::move(f));
      last_is_extra_ = true;
    }
  }

  bool KeyWaiting() override {
    if (keys_.empty()) return true;  // input has ended: the next read says so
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

  // The period time of the frames copied, so that runs repeat exactly; a program waiting
  // on the clock without copying frames moves it on itself, after a grace of reads.
  std::chrono::nanoseconds SinceStart() override {
    constexpr int kFreeReads = 100;
    if (record_.frame_count != frames_at_last_read_) {
      frames_at_last_read_ = record_.frame_count;
      idle_reads_ = 0;
    } else if (++idle_reads_ > kFreeReads) {
      time_ += std::chrono::milliseconds(1);
    }
    return time_;
  }

  void Shutdown() override { FinishGif(); }

  Options options_;
  Record record_;
  std::deque<Scripted> keys_;
  bool last_is_extra_ = false;
  std::chrono::nanoseconds time_{0};  // the run's period time: copies, and waits on the clock
  std::size_t frames_at_last_read_ = 0;
  int idle_reads_ = 0;

 private:
  // The period time a program would have taken: the copies' cost, back to back.
  // Each frame shown from the start of its copy, at the run's period time.
  void RecordGif(const Frame& f, std::chrono::nanoseconds at) {
    if (!gif_ || gif_done_) return;
    gif::Recorder& r = gif_->recorder();
    const gif::Clock::time_point t{std::chrono::duration_cast<gif::Clock::duration>(at)};
    if (!r.Active()) {
      if (!gif_->Start(f, t, record_.gif_error)) gif_done_ = true;
    } else {
      r.Add(f, t);
    }
  }

  void FinishGif() {
    if (!gif_ || gif_done_ || !gif_->recorder().Active()) return;
    gif_done_ = true;
    const gif::Clock::time_point end{std::chrono::duration_cast<gif::Clock::duration>(time_)};
    record_.gif_written = gif_->Finish(end, record_.gif_error);
  }

  std::optional<gif::FileRecorder> gif_;
  bool gif_done_ = false;  // one recording per backend

  static std::string Hex(std::uint8_t v) {
    static const char* d = "0123456789abcdef";
    return std::string{d[v >> 4], d[v & 15]};
  }
};

// The installed backend when it is a headless one; otherwise a fresh one is installed.
// (Never a pointer kept aside: a backend made with MakeBackend may be gone by now.)
Headless& Cur() {
  if (auto* h = dynamic_cast<Headless*>(CurrentBackend())) return *h;
  Install();
  return *static_cast<Headless*>(CurrentBackend());
}

}  // namespace

std::unique_ptr<Backend> MakeBackend(const Options& options) {
  return std::make_unique<Headless>(options);
}

void Install(const Options& options) { InstallBackend(MakeBackend(options)); }

void QueueKeys(std::string_view keys) {
  for (char c : keys) Cur().keys_.push_back({0, Key{std::uint8_t(c), 0}});
}

void QueueExtendedKey(std::uint8_t scan) { Cur().keys_.push_back({0, Key{0, scan}}); }

void QueueKeyAfterFrame(std::size_t frames, std::uint8_t ascii, std::uint8_t scan) {
  Cur().keys_.push_back({frames, Key{ascii, scan}});
}

const Record& Recorded() { return Cur().record_; }

Frame Screen() { return CurrentPicture(Machine()); }

}  // namespace pc::headless
