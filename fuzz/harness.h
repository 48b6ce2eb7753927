// harness.h - the fuzz harnesses, shared by the libFuzzer targets and by the
// regression test that replays their corpora with any compiler.
//
// Library calls: the input is decoded into a sequence of public graphlib calls. Real
// arguments are the input's bytes taken 8 at a time as raw IEEE doubles, so NaN,
// infinities, denormals, huge values and exact halves all occur. The back buffer the
// library draws into is our own block with a guard region around it (see harness.cpp);
// after every call the guards, the frame and the library state are checked.
//
// Font file: the input is written as font.dat in the current directory and loaded by
// StartGraphics; the font table, the text drawn with it and the file afterwards are
// checked against what the bytes say.
//
// Each returns an empty string when every check passed, else what went wrong, with the
// call that did it, so a finding can be read without a debugger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fuzzing {

struct LibraryOptions {
  // A call that takes more CPU time than this is a finding; 0 turns the check off.
  // Only the fuzzer sets it: the regression test asserts no times.
  double call_limit_ms = 0;
};

std::string RunLibraryCalls(std::span<const std::uint8_t> input,
                            const LibraryOptions& options = {});
std::string RunFontFile(std::span<const std::uint8_t> input);
// Replay file: the input is read as a replay file (pc/core/replay.h); a file it takes must
// be written in the one way a recording writes it, and hold what a replay relies on.
std::string RunReplayFile(std::span<const std::uint8_t> input);

// Terminal bytes to keys (inputs_harness.cpp): byte 0 says whether an answer is owed
// (bit 7) and how many reads to cut the rest into (bits 0-2), the next bytes how long each
// read is, the rest is what the terminal sent. Fed in one read, in those reads and one
// byte a read, it must give the same keys, hold back little, and leave nothing after
// the flush.
std::string RunKeyDecoder(std::span<const std::uint8_t> input);
// The driver file (inputs_harness.cpp): the input as an image is accepted exactly when
// it is what its font encodes to, and a refusal changes nothing; as the font's text it
// parses into a font that survives its file, or is refused naming a line.
std::string RunDriverFile(std::span<const std::uint8_t> input);

// Opcodes of the library harness (the first byte of each call, modulo kOpCount).
enum Op : std::uint8_t {
  kStartGraphics,
  kStopGraphics,
  kShowBuffer,
  kClearBuffer,
  kSetColor,   // 3 bytes: r, g, b
  kSetFill,    // 1 byte: bit 0
  kGetMax,     // GetMaxX and GetMaxY
  kPutPixel,   // 2 doubles
  kLine,       // 4 doubles
  kRectangle,  // 4 doubles
  kCircle,     // 3 doubles
  kEllipse,    // 4 doubles
  kTriangle,   // 6 doubles
  kOutTextXY,  // int16 x, int16 y (little-endian), 1 length byte, then the text
  kOpCount
};

}  // namespace fuzzing
