// no_gif.cpp - the GIF writer of the web build, which writes nothing: no giflib is built
// for WebAssembly among Debian's packages, and a page has no folder to record into. A
// recording cannot start, and says why.
#include "pc/gif.h"

namespace pc::gif {

Recorder::~Recorder() = default;

bool Recorder::Start(const std::string&, const Picture&, Clock::time_point, std::string& error) {
  error = "recordings are not part of the web page";
  return false;
}

void Recorder::Add(const Picture&, Clock::time_point) {}

bool Recorder::Finish(Clock::time_point, std::string& error) {
  error = "recordings are not part of the web page";
  return false;
}

bool FileRecorder::Finish(Clock::time_point t, std::string& error) {
  return recorder_.Finish(t, error);
}

}  // namespace pc::gif
