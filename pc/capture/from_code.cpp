// from_code.cpp - the captures a program asks for (pc::Screenshot, pc::StartRecording,
// pc::StopRecording): the files of the display's capture keys, at an exact frame.
//
// The display's own captures are the window's business (its keys, its thread, the wall
// clock); these are made on the program's thread from the machine itself, and a
// recording's time is the period time of the copies, so a replay of the run makes the same
// files byte for byte.
#include <cstdio>
#include <optional>
#include <string>

#include "pc/capture_file.h"
#include "pc/core/machine.h"
#include "pc/core/replay.h"
#include "pc/core/settings.h"
#include "pc/gif.h"
#include "pc/pc.h"
#include "pc/png.h"
#include "pc/shared/pacing.h"
#include "pc/shared/picture.h"

namespace pc {
namespace {

struct Recording {
  std::optional<gif::Recorder> recorder;
  gif::Clock::time_point t{};  // the period time of the copies since the start
  std::uint8_t mode = kModeText;
  int watcher = 0;
};

Recording& R() {
  static Recording recording;
  return recording;
}

void Say(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s%s\n", ProgramName(), what, detail.c_str());
}

std::string Finish() {
  Recording& r = R();
  if (!r.recorder) return "";
  replay::RemoveFrameWatcher(r.watcher);
  const std::string& folder = PlatformSettings().capture_folder;
  std::string error;
  int n = 0;
  // The last picture is shown for one copy's time, as if the next copy came right after.
  const auto end =
      r.t + PeriodBus::CopyCost(std::size_t(ModeWidth(r.mode)) * std::size_t(ModeHeight(r.mode)));
  if (r.recorder->Finish(end, error))
    n = capture::NameWithNextNumber(*r.recorder->File(), folder, ProgramName(), ".gif", error);
  r.recorder.reset();
  if (n == 0) {
    Say("recording lost: ", error);
    return "";
  }
  return folder + "/" + capture::NumberedName(ProgramName(), n, ".gif");
}

void FinishAtExit() {
  if (R().recorder) {
    const std::string path = Finish();
    if (!path.empty()) Say("recording saved as ", path);
  }
}

}  // namespace

std::string Screenshot() {
  std::string error;
  const std::string path = capture::SaveScreenshot(
      CurrentPicture(Machine()), PlatformSettings().capture_folder, ProgramName(), error);
  if (path.empty()) Say("no screenshot: ", error);
  return path;
}

bool StartRecording() {
  Recording& r = R();
  if (r.recorder) return true;
  const Picture now = CurrentPicture(Machine());
  const std::string& folder = PlatformSettings().capture_folder;
  std::string error;
  r.recorder.emplace();
  r.t = {};
  if (!display::Complete(now) || !capture::MakeFolder(folder, error) ||
      !r.recorder->Start(folder, now, r.t, error)) {
    r.recorder.reset();
    Say("no recording: ", error.empty() ? "nothing to record in text mode" : error);
    return false;
  }
  r.mode = now.mode;
  r.watcher = replay::AddFrameWatcher([](Vga& vga, std::uint64_t, std::uint64_t) {
    Recording& rec = R();
    const Picture picture = CurrentPicture(vga);
    if (picture.mode != rec.mode) {
      // A GIF holds one mode: the switch ends the recording, as the display's does.
      const std::string path = Finish();
      if (!path.empty()) Say("recording saved as ", path);
      return;
    }
    rec.t += PeriodBus::CopyCost(picture.pixels.size());
    rec.recorder->Add(picture, rec.t);
  });
  AtExit(FinishAtExit);
  return true;
}

std::string StopRecording() { return Finish(); }

}  // namespace pc
