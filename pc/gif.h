// gif.h - the project's one GIF writer: a recording of the display, as it is shown.
//
// Frames are the palette indices straight from video memory, with the DAC in force as
// their colour table, so nothing is quantised or dithered. The file's global table is
// the DAC when the recording starts; a frame whose DAC differs from it carries a local
// table. A frame whose DAC is that of the frame before holds only the rectangle of pixels
// that changed (the rest stays from before), which keeps recordings of programs that add
// a little each frame small.
//
// Timing: a frame's delay (in 1/100 s) runs until the next picture was shown. Delays are
// taken from the time since the start, rounded, so no rounding error builds up and the
// whole plays as long as it ran. A picture shown for less than 2/100 s gives way to the
// one after it (the last one, to the one before): players stretch shorter delays to
// 1/10 s, which would play a 70 Hz recording at a fraction of its speed. A picture shown
// longer than a delay can say (655.35 s) is followed by frames that change nothing, which
// carry the rest of its time.
//
// The file is written as the frames come, one frame behind (the recorder holds two
// pictures, however long it runs), under a temporary name that it only takes when it is
// closed (Finish), so a recording is complete or absent.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "pc/capture_file.h"
#include "pc/picture.h"

struct GifFileType;

namespace pc::gif {

using Clock = std::chrono::steady_clock;

class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();  // an unfinished recording is dropped, not left half written

  // Starts a recording in `folder` (which must exist) with `first` shown from `t` on;
  // false with `error` set when the file cannot be made or the picture is not a graphics
  // mode's.
  bool Start(const std::string& folder, const Picture& first, Clock::time_point t,
             std::string& error);
  bool Active() const { return gif_ != nullptr; }
  // The picture of the same mode shown from `t` on; equal pictures are nothing new.
  void Add(const Picture& picture, Clock::time_point t);
  // Ends the last frame at `t`, and closes the file. Its name is then given with the
  // temporary file's ReplaceAs or a capture folder's numbering (pc/capture_file.h).
  // False with `error` set when the file could not be written whole.
  bool Finish(Clock::time_point t, std::string& error);
  capture::TempFile* File() { return file_ ? &*file_ : nullptr; }
  int FramesWritten() const { return frames_; }

 private:
  struct Rect {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
  };
  // The last frame (`written_`'s pixels in `rect`), kept back until the time it is shown
  // is known, so that a picture after it too short to be seen can give its time to it.
  struct Held {
    bool any = false;
    Rect rect{};
    std::int64_t delay = 0;  // 1/100 s, any length
  };
  void WritePending(Clock::time_point end);
  void Flush();
  bool PutControl(std::int64_t delay, int transparent);
  void Fail();
  std::int64_t Centis(Clock::time_point t) const;

  std::optional<capture::TempFile> file_;
  GifFileType* gif_ = nullptr;
  bool failed_ = false;
  Palette global_{};
  Picture written_;  // what a player shows after the frames written so far and held_
  bool any_written_ = false;
  Picture pending_;  // shown since `pending_since_`; written once its end is known
  Clock::time_point start_{}, pending_since_{};
  Held held_;
  std::int64_t written_cs_ = 0;  // sum of the delays written and held
  int frames_ = 0;
};

// Records pictures into exactly `path` (replaced when finished). The tools' way.
class FileRecorder {
 public:
  explicit FileRecorder(std::string path) : path_(std::move(path)) {}
  bool Start(const Picture& first, Clock::time_point t, std::string& error) {
    return recorder_.Start(capture::FolderOf(path_), first, t, error);
  }
  Recorder& recorder() { return recorder_; }
  bool Finish(Clock::time_point t, std::string& error);

 private:
  std::string path_;
  Recorder recorder_;
};

}  // namespace pc::gif
