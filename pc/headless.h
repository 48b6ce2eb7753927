// headless.h - the backend for tests and tools: no window, no terminal. It records every
// frame copied to video memory (with the DAC in force), every text line, every mode
// switch and every key read, and feeds keys from a script.
//
// Keys: QueueKeys() makes keys wait at once; QueueKeyAfterFrame(n, ...) makes a key wait
// once n frames have been copied in all. When the script is used up, input has ended:
// KeyPressed() answers yes and the next ReadKey() throws pc::Stop (kStatusInputEnded).
//
// Recording: with Options::record_gif set, the frames copied in the first graphics mode
// are recorded as an animated GIF (pc/gif.h) at the period speed they would run at (each
// copy of 64000 bytes takes 14 ms), written to that path when the mode ends or the
// backend shuts down.
//
// The calls below act on the installed backend; when it is not a headless one (or there
// is none) they install a fresh headless backend first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/picture.h"
#include "pc/pc.h"

namespace pc {
class Backend;
}

namespace pc::headless {

// The whole video memory after a copy, with the DAC when the copy was made.
using Frame = Picture;

// Everything the program did, in order. Each event is one short line: "mode 13",
// "line <text>", "frame <n>", "key <value>", so whole runs can be compared as text.
struct Record {
  std::vector<Frame> frames;
  std::vector<std::string> lines;
  std::vector<std::uint8_t> modes;
  std::vector<std::string> events;
  std::size_t frame_count = 0;  // frames copied, also those not kept
  std::size_t keys_read = 0;    // ReadKey() calls answered (a two-read key is two)
  std::string gif_error;        // why the recording was not written, if it was not
  bool gif_written = false;
};

struct Options {
  std::uint32_t seed = 1;          // what the time-of-day seed reads as
  std::size_t keep_frames = 1000;  // frames kept in Record::frames (the first ones)
  bool keep_last_frame = true;     // always keep the latest frame as Record::frames.back()
  bool record = true;              // false: only count frames and keys (benchmarks)
  std::string record_gif{};        // a path: record the first graphics mode's frames
};

// Installs a fresh headless backend and resets the machine (text mode, no keys).
void Install(const Options& options = {});

void QueueKeys(std::string_view keys);     // characters, waiting now
void QueueExtendedKey(std::uint8_t scan);  // 0 then scan, waiting now
void QueueKeyAfterFrame(std::size_t frames, std::uint8_t ascii, std::uint8_t scan = 0);

const Record& Recorded();
// A fresh headless backend, not installed (the platform's fallback).
std::unique_ptr<Backend> MakeBackend(const Options& options = {});
// The current video memory and DAC, as a frame.
Frame Screen();

}  // namespace pc::headless
