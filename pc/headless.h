// headless.h - the backend for tests and tools: no window, no terminal. It records every
// frame copied to video memory (with the DAC in force), every text line, every mode
// switch and every key read, and feeds keys from a script.
//
// Keys: QueueKeys() makes keys wait at once; QueueKeyAfterFrame(n, ...) makes a key wait
// once n frames have been copied in all. When the script is used up, input has ended:
// KeyPressed() answers yes and the next ReadKey() throws pc::Stop (kStatusInputEnded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display.h"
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
  std::size_t frame_count = 0;      // frames copied, also those not kept
  std::size_t keys_read = 0;        // ReadKey() calls answered (a two-read key is two)
};

struct Options {
  std::uint32_t seed = 1;           // what the time-of-day seed reads as
  std::size_t keep_frames = 1000;   // frames kept in Record::frames (the first ones)
  bool keep_last_frame = true;      // always keep the latest frame as Record::frames.back()
  bool record = true;               // false: only count frames and keys (benchmarks)
};

// Installs a fresh headless backend and resets the machine (text mode, no keys).
void Install(const Options& options = {});

void QueueKeys(std::string_view keys);                     // characters, waiting now
void QueueExtendedKey(std::uint8_t scan);                  // 0 then scan, waiting now
void QueueKeyAfterFrame(std::size_t frames, std::uint8_t ascii, std::uint8_t scan = 0);

const Record& Recorded();
// A fresh headless backend, not installed (the platform's fallback).
std::unique_ptr<Backend> MakeBackend(const Options& options = {});
// The current video memory and DAC, as a frame.
Frame Screen();

}  // namespace pc::headless
