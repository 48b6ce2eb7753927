// nodisplay.cpp - placeholder: keys as bytes from standard input.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "pc/backend.h"

namespace pc {
namespace {
class NoDisplay final : public Backend {
 public:
  void ModeSet(Vga&) override {}
  void FrameCopied(Vga&) override {}
  bool KeyWaiting() override { return true; }
  Key WaitKey() override {
    const int c = std::getchar();
    if (c == EOF) throw Stop{kStatusInputEnded, "keyboard input ended"};
    return Key{std::uint8_t(c), 0};
  }
  void WriteLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  std::uint32_t TimeOfDaySeed() override { return std::uint32_t(std::time(nullptr)); }
};
}  // namespace
std::unique_ptr<Backend> MakeNoDisplayBackend() { return std::make_unique<NoDisplay>(); }
}  // namespace pc
