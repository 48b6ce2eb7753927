// replay_harness.cpp - the replay-file harness (see harness.h).
#include <string>
#include <string_view>
#include <tuple>

#include "fuzz/harness.h"
#include "pc/core/replay.h"

namespace fuzzing {

std::string RunReplayFile(std::span<const std::uint8_t> input) {
  namespace replay = pc::replay;
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  std::string error;
  const std::optional<replay::File> file = replay::Parse(text, error);
  if (!file) return error.empty() ? "refused without a reason" : "";
  if (!error.empty()) return "accepted, with an error: " + error;
  if (replay::Format(*file) != text)
    return "accepted a text other than the one way to write its file";
  // What a replay relies on: frames numbered from 1 without a gap, each key no earlier than
  // the one before and seen after no more frames than came before it.
  std::uint64_t frames = 0, key_frame = 0, key_polls = 0;
  for (const replay::Event& e : file->events) {
    if (e.kind == replay::Kind::kFrame && e.frame != ++frames) return "frame numbers with a gap";
    if (e.kind == replay::Kind::kKey || e.kind == replay::Kind::kSeen) {
      if (e.frame > frames) return "a key after more frames than came before it";
      if (std::tie(e.frame, e.polls) < std::tie(key_frame, key_polls)) return "keys out of order";
      key_frame = e.frame;
      key_polls = e.polls;
    }
  }
  if (frames != file->frames) return "frame count other than the frames read";
  return "";
}

}  // namespace fuzzing
