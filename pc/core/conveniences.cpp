// conveniences.cpp - what pc.h offers programs beyond the old machine's calls: the
// clock, and the DAC set and read in blocks.
#include <chrono>
#include <string>

#include "pc/core/backend.h"
#include "pc/pc.h"

namespace pc {
namespace {

// Taken while the program's statics are made, before main: "since the program started".
const std::chrono::steady_clock::time_point g_program_start = std::chrono::steady_clock::now();

std::chrono::nanoseconds Now() {
  if (Backend* b = CurrentBackend()) return b->SinceStart();
  return std::chrono::steady_clock::now() - g_program_start;
}

}  // namespace

std::chrono::nanoseconds Backend::SinceStart() {
  return std::chrono::steady_clock::now() - g_program_start;
}

std::int64_t Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Now()).count();
}

std::int64_t Ticks() {
  // floor(us * 1193182 / (65536 * 10^6)), in parts that cannot overflow: the whole
  // seconds' ticks exactly, then what the fractions of both add.
  const std::int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(Now()).count();
  const std::int64_t whole = us / 1'000'000 * 1193182;
  const std::int64_t part = us % 1'000'000 * 1193182;
  return whole / 65536 + (whole % 65536 * 1'000'000 + part) / 65'536'000'000;
}

void SetDacRegisters(std::uint8_t first, std::span<const Rgb> colours) {
  if (colours.size() > std::size_t(256 - first))
    throw Stop{kStatusMisuse, "pc: SetDacRegisters: " + std::to_string(colours.size()) +
                                  " registers from register " + std::to_string(first) +
                                  " go past register 255"};
  Vga& vga = Machine();
  std::lock_guard lock(vga.mutex);
  for (std::size_t i = 0; i < colours.size(); ++i) vga.dac[first + i] = colours[i];
  ++vga.version;
}

Rgb DacRegister(std::uint8_t reg) {
  Vga& vga = Machine();
  std::lock_guard lock(vga.mutex);
  return vga.dac[reg];
}

}  // namespace pc
