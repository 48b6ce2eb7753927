// captures.cpp - a display's screenshots and recording; see captures.h.
#include "pc/capture/captures.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "pc/capture_file.h"
#include "pc/png.h"

namespace pc::capture {

// Each screenshot goes to a std::async task whose future queues in saving_; Poll, or Shutdown at
// the end, takes the results back in the order of the requests and turns them into a line said and
// a note. A recording runs on the calling thread instead, through recorder_, from ToggleRecording
// over Frame to FinishRecording, which names the file once it is complete.
Captures::Captures(std::string folder, std::string program, Say say)
    : folder_(std::move(folder)), program_(std::move(program)), say_(std::move(say)) {
  if (!say_) say_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

Captures::~Captures() { Shutdown(); }

void Captures::Screenshot(const Picture& picture) {
  // The task holds copies of the picture and both names and touches no member, so the display may
  // go on to its next picture meanwhile.
  saving_.push_back(std::async(std::launch::async, [picture, folder = folder_, program = program_] {
    Saved s;
    try {
      s.path = SaveScreenshot(picture, folder, program, s.error);
    } catch (const std::exception& e) {  // nothing that goes wrong on disk may end the display
      s.path.clear();
      s.error = e.what();
    }
    return s;
  }));
}

void Captures::Poll(Clock::time_point now) {
  // The zero wait only asks whether the oldest is ready. A slow one at the front holds back later
  // ones already done, which keeps the reports in order.
  while (!saving_.empty() &&
         saving_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    Saved s = saving_.front().get();
    saving_.pop_front();
    Report(s, now);
  }
}

void Captures::Report(const Saved& s, Clock::time_point now) {
  if (s.path.empty()) {
    say_(program_ + ": no screenshot: " + s.error);
    return;
  }
  say_(program_ + ": screenshot saved as " + s.path);
  note_ = "screenshot saved";
  note_until_ = now + std::chrono::seconds(2);
}

const std::string& Captures::Note(Clock::time_point now) {
  if (!note_.empty() && now >= note_until_) note_.clear();
  return note_;
}

bool Captures::Recording() const { return recorder_.Active(); }

void Captures::ToggleRecording(const Picture& shown, Clock::time_point now) {
  if (recorder_.Active()) {
    FinishRecording(now);
    return;
  }
  std::string error;
  // Checked left to right: an incomplete picture stops before a folder is made and leaves error
  // empty, which is how the message below tells it apart.
  if (!display::Complete(shown) || !MakeFolder(folder_, error) ||
      !recorder_.Start(folder_, shown, now, error)) {
    if (error.empty()) error = "nothing shown yet";
    say_(program_ + ": no recording: " + error);
    return;
  }
  say_(program_ + ": recording into " + folder_);
}

void Captures::Frame(const Picture& picture, Clock::time_point now) { recorder_.Add(picture, now); }

void Captures::FinishRecording(Clock::time_point now) {
  if (!recorder_.Active()) return;
  std::string error;
  int n = 0;
  if (recorder_.Finish(now, error))
    n = NameWithNextNumber(*recorder_.File(), folder_, program_, ".gif", error);
  // Still 0 when finishing failed and also when no number could be taken; error has the reason
  // either way.
  if (n == 0) {
    say_(program_ + ": recording lost: " + error);
    return;
  }
  say_(program_ + ": recording saved as " + folder_ + "/" + NumberedName(program_, n, ".gif") +
       " (" + std::to_string(recorder_.FramesWritten()) + " frames)");
}

void Captures::Shutdown() {
  const auto now = Clock::now();
  while (!saving_.empty()) {
    Saved s = saving_.front().get();
    saving_.pop_front();
    Report(s, now);
  }
  FinishRecording(now);
}

}  // namespace pc::capture
