// surface.cpp - the display surface: module state, start and stop, the colour cube,
// showing and clearing the frame.
#include <cstring>
#include <new>

#include "graphlib/internal.h"
#include "pc/pc.h"

namespace graph {

std::uint8_t* BackBuffer = nullptr;
std::int16_t MaxX = 0;
std::int16_t MaxY = 0;
std::uint8_t ClearColor = 0;
std::uint8_t CurrentColor = 0;
bool FillMode = false;
fontfile::FontTable FontTable{};

void LoadFont() {
  // The block is left uninitialised, as allocated; ClearBuffer defines it.
  if (BackBuffer == nullptr) BackBuffer = new std::uint8_t[kBufferBytes];
  FillMode = false;
  if (fontfile::ReadProgramFont(FontTable) == fontfile::ReadResult::kNotOpened) {
    pc::WriteLine("Font.dat NOT found");
    pc::WriteLine("Sorry but you will not be able to plot text on screen");
    pc::WriteLine("Press any key to continue");
    pc::ReadKey();
  }
}

void SetCubePalette() {
  // Level n is n/5 of full scale; the DAC is 8 bits wide, so that is n*51.
  int reg = 0;
  for (int r = 0; r <= 5; ++r)
    for (int g = 0; g <= 5; ++g)
      for (int b = 0; b <= 5; ++b)
        pc::SetDacRegister(std::uint8_t(reg++), std::uint8_t(r * 51), std::uint8_t(g * 51),
                           std::uint8_t(b * 51));
}

void StartGraphics() {
  LoadFont();
  pc::SetVideoMode(pc::kMode13h);
  MaxX = 320;
  MaxY = 200;
  SetCubePalette();
}

void StopGraphics() {
  delete[] BackBuffer;
  BackBuffer = nullptr;
  pc::SetVideoMode(pc::kModeText);
}

void ShowBuffer() {
  if (BackBuffer == nullptr) return;
  pc::CopyToVideoMemory(BackBuffer, kBufferBytes);
}

void ClearBuffer() {
  if (BackBuffer == nullptr) return;
  std::memset(BackBuffer, ClearColor, kBufferBytes);
}

void SetFill(bool filled) { FillMode = filled; }

std::int16_t GetMaxX() { return MaxX; }
std::int16_t GetMaxY() { return MaxY; }

}  // namespace graph
