// machine.h - the machine state every backend shows: the emulated VGA, one key as the
// keyboard controller delivers it, and which backend is installed. machine.cpp owns the
// state and the two-read key split; only the platform (pc/) includes this header.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "pc/pc.h"

namespace pc {

class Backend;

// The emulated VGA. A backend that reads it from another thread takes `mutex`.
struct Vga {
  std::mutex mutex;
  std::uint8_t mode = kModeText;
  Palette dac{};
  std::vector<std::uint8_t> memory;  // ModeWidth*ModeHeight bytes; empty in text mode
  std::uint64_t version = 0;         // bumped on every change of mode, DAC or memory
};

// One key as the keyboard controller sees it: a character code, or 0 and a scan code.
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
};

Vga& Machine();

// Replaces the current backend (shutting the old one down) and resets the machine to
// text mode with fresh state.
void InstallBackend(std::unique_ptr<Backend> backend);
// The installed backend, or null (never makes one).
Backend* CurrentBackend();
// Shuts the installed backend down, if there is one (the first step of the ending,
// docs/architecture.md).
void ShutdownBackend();

// The time-of-day seed of a backend on a real machine: the clock, or PCSIM_SEED.
std::uint32_t ClockSeed();

}  // namespace pc
