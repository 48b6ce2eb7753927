// captures.h - a pixel display's screenshots and recording, as one object the display
// owns: it hands over what it shows and when, and the keys' wishes; the object writes the
// files into the capture folder (pc/capture_file.h) and says what became of them.
//
// Every call comes from the display's own thread. A screenshot is compressed on a thread
// of its own (a 1600x1200 picture takes several refreshes) and reported by a later Poll;
// the recording is written as the pictures come (pc/gif.h). Shutdown finishes both and is
// where every way out of the display must pass; it only touches files, never a display,
// so it may run where the display is gone.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <string>

#include "pc/gif.h"
#include "pc/picture.h"

namespace pc::capture {

class Captures {
 public:
  using Clock = gif::Clock;
  // One line for the user ("graphdemo: screenshot saved as ..."), without its newline.
  using Say = std::function<void(const std::string& line)>;

  // Captures into `folder` (made at the first capture), named after `program`, whose
  // name also starts each line said; `say` writes to standard error when not given.
  Captures(std::string folder, std::string program, Say say = {});
  ~Captures();  // Shutdown
  Captures(const Captures&) = delete;
  Captures& operator=(const Captures&) = delete;

  // A screenshot of `picture` (nothing in text mode, said so).
  void Screenshot(const Picture& picture);
  // Starts a recording with `shown`, the picture on the display since `now`, or finishes
  // the recording under way.
  void ToggleRecording(const Picture& shown, Clock::time_point now);
  // The display shows `picture` from `now` on.
  void Frame(const Picture& picture, Clock::time_point now);
  // The recording under way finished and named (a recording holds one mode's pictures).
  void FinishRecording(Clock::time_point now);
  bool Recording() const;

  // Reports the screenshots written by now.
  void Poll(Clock::time_point now);
  // Screenshots being written, for a later Poll to report.
  bool Saving() const { return !saving_.empty(); }
  // A word for a title or status line for a while after a capture ("screenshot saved"),
  // or "".
  const std::string& Note(Clock::time_point now);

  // Waits for the screenshots being written and finishes the recording.
  void Shutdown();

 private:
  struct Saved {
    std::string path, error;
  };
  void Report(const Saved& s, Clock::time_point now);

  std::string folder_, program_;
  Say say_;
  gif::Recorder recorder_;
  std::deque<std::future<Saved>> saving_;  // oldest first
  std::string note_;
  Clock::time_point note_until_{};
};

}  // namespace pc::capture
