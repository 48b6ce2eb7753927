// replay.h - a run kept as a file and played again (docs/replay.md describes the file).
//
// Recording writes, as the run goes, every mode switch, every frame copied (as a hash of
// mode, video memory and DAC), every text line (as a hash), every seed the program was
// given and every key with the point at which the program first saw it: the frames copied
// before it and the "is a key waiting" questions asked since the last of them. A replay
// feeds those keys at those points, gives the same seeds and checks every hash, so a
// deterministic program does exactly what it did, in any display and at any speed.
//
// The machine (machine.cpp) calls its backend through the wrappers below; with no session
// they only pass the call on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/core/backend.h"
#include "pc/core/machine.h"

namespace pc::replay {

inline constexpr int kFormatVersion = 1;
inline constexpr std::string_view kMagic = "pcsim-replay";

// Replay statuses: a file that cannot be replayed (nothing runs), and a run that went
// another way than the recorded one.
inline constexpr int kStatusBadReplay = 2;
inline constexpr int kStatusDiffers = 6;

// 64-bit FNV-1a, continuing from `h`.
inline constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;
std::uint64_t Hash(const void* data, std::size_t bytes, std::uint64_t h = kHashStart);
// A frame's hash: the mode byte, the video memory, then the 256 DAC registers (r, g, b).
std::uint64_t FrameHash(std::uint8_t mode, const std::vector<std::uint8_t>& memory,
                        const Palette& dac);
// The font the run reads: 16 hex digits of the hash of font.dat in the current directory,
// or "none" when there is no such file.
std::string FontHash();
std::string Hex(std::uint64_t value);

// ---- The file ----

// kSeen: the program was first told that a key waits (which it reads later, or never);
// kKey: a key read, with where it was seen.
enum class Kind { kMode, kFrame, kLine, kSeed, kSeen, kKey };
struct Event {
  Kind kind = Kind::kFrame;
  std::uint64_t value = 0;  // mode, frame hash, line hash, seed
  std::uint64_t frame = 0;  // a frame's number (from 1); a key's frames copied before it
  std::uint64_t polls = 0;  // a key: questions asked since that frame before it was seen
  Key key{};
};

struct File {
  int format = kFormatVersion;
  std::string program, version, font;
  std::vector<std::string> settings;  // NAME=value, as they were (not enforced)
  std::vector<Event> events;          // in the order they were written
  std::string ending;                 // the end line after "end "
  std::uint64_t frames = 0;
};

// Reads a replay file's text; nothing, with `error` saying where and what, when it is not
// a whole replay file.
std::optional<File> Parse(std::string_view text, std::string& error);
// The file's text, as a recording writes it: Parse(Format(f)) is f, and a text Parse takes
// is Format of what it gives (one way to write each file).
std::string Format(const File& file);

// ---- Sessions (one at a time) ----

// Starts recording into `path`, a file that must not exist yet. Throws Stop
// (kStatusBadReplay) when it cannot be made.
void StartRecording(const std::string& path, const std::string& program);
// Reads `path` and checks it is a replay of this `program`, version and font; throws Stop
// (kStatusBadReplay) with the reason otherwise.
void StartReplay(const std::string& path, const std::string& program);
// Ends the session: a recording gets its end line (how the run ended) and is closed.
void FinishSession();
// Starts what PCSIM_RECORD or PCSIM_REPLAY asks, once per process (the first platform
// call makes it).
void StartFromSettings();
bool Recording();
bool Replaying();
// Frames copied in the session so far.
std::uint64_t Frames();

// A look at every frame as it is copied, with its number in the session and its hash
// (the replay tool, a recording the program asked for), in the order added, sessions or
// not; RemoveFrameWatcher takes the id AddFrameWatcher gave.
using FrameWatcher = std::function<void(Vga& vga, std::uint64_t frame, std::uint64_t hash)>;
int AddFrameWatcher(FrameWatcher watcher);
void RemoveFrameWatcher(int id);

// ---- The machine's calls to its backend ----

void ModeSet(Backend& b, Vga& vga);
void FrameCopied(Backend& b, Vga& vga, std::size_t bytes);
bool KeyWaiting(Backend& b);
Key WaitKey(Backend& b);
void WriteLine(Backend& b, std::string_view line);
std::uint32_t TimeOfDaySeed(Backend& b);
// The run is ending (the backend has shut down): a replay whose run stopped short of the
// recorded one throws the Stop that says so.
void RunEnded();

}  // namespace pc::replay
