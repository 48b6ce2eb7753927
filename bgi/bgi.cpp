// bgi.cpp - the graphics driver stand-in. All state is module-level: whether graphics are
// up, the loaded font, the drawing and fill settings, and the mode to return to.
#include "bgi/bgi.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "bgi/driverfile.h"
#include "pc/pc.h"

namespace bgi {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool Active = false;
int Result = Ok;
driverfile::GlyphRows Font{};
std::uint8_t DrawColour = 15;
std::uint8_t FillColour = 15;
int FillPattern = SolidFill;
std::uint8_t ModeBefore = pc::kModeText;
// Why the latest InitGraph found no driver, for the one line that names the file.
std::string DriverTrouble;

std::uint8_t ColourNumber(int colour) { return std::uint8_t(colour & 15); }

void RequireGraphics() {
  if (Active) return;
  // Printed here rather than by pc::Run, so that it reaches the text screen like any
  // other line of the program, exactly once.
  pc::WriteLine("BGI Error: Graphics not initialized (use InitGraph)");
  throw pc::Stop{1, DriverTrouble};  // pc::Run puts the message on standard error
}

// "<program>: the graphics driver file /abs/dir/pcvga.drv does not exist", and the like.
std::string DescribeDriverTrouble(const std::string& file, driverfile::Fault fault) {
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::absolute(file, ec);
  const bool exists = std::filesystem::exists(where, ec);
  return std::string(pc::ProgramName()) + ": the graphics driver file " +
         (ec ? file : where.lexically_normal().string()) + " " +
         (!exists ? "does not exist" : driverfile::Describe(fault));
}

void Plot(long long x, long long y, std::uint8_t colour) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  pc::WriteVideoMemory(std::size_t(y) * kWidth + std::size_t(x), &colour, 1);
}

}  // namespace

void InitGraph(int& driver, int& mode, std::string_view path) {
  auto fail = [&](int why) {
    Result = why;
    driver = why;
  };
  DriverTrouble.clear();
  if (driver != Detect && driver != PcVga) return fail(NoAdapter);
  if (driver == PcVga && mode != PcVgaHi) return fail(BadMode);
  std::string file(path);
  if (!file.empty() && file.back() != '/') file += '/';
  file += driverfile::kFileName;
  driverfile::GlyphRows font{};
  const driverfile::Fault fault = driverfile::Load(file, font);
  if (fault != driverfile::Fault::kNone) DriverTrouble = DescribeDriverTrouble(file, fault);
  if (fault == driverfile::Fault::kUnreadable) return fail(DriverMissing);
  if (fault != driverfile::Fault::kNone) return fail(DriverInvalid);

  if (!Active) ModeBefore = pc::VideoMode();
  Font = font;
  pc::SetVideoMode(pc::kMode12h);  // also clears video memory to colour 0
  DrawColour = 15;
  FillColour = 15;
  FillPattern = SolidFill;
  Active = true;
  Result = Ok;
  driver = PcVga;
  mode = PcVgaHi;
}

int GraphResult() {
  const int r = Result;
  Result = Ok;
  return r;
}

void SetColor(int colour) {
  RequireGraphics();
  DrawColour = ColourNumber(colour);
}

void SetFillStyle(int pattern, int colour) {
  RequireGraphics();
  if (pattern != EmptyFill && pattern != SolidFill) {
    Result = BadArgument;  // settings stay as they were
    return;
  }
  FillPattern = pattern;
  FillColour = ColourNumber(colour);
}

void OutTextXY(int x, int y, std::string_view text) {
  RequireGraphics();
  long long cx = x;  // wide, so no start position can overflow
  for (char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (driverfile::Ink(Font, code, col, row)) Plot(cx + col, (long long)y + row, DrawColour);
    cx += 8;
    if (cx >= kWidth) break;  // the rest lies off the right edge
  }
}

std::uint16_t GetPixel(int x, int y) {
  RequireGraphics();
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  return pc::ReadVideoMemory(std::size_t(y) * kWidth + std::size_t(x));
}

void Bar(int left, int top, int right, int bottom) {
  RequireGraphics();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kWidth - 1);
  bottom = std::min(bottom, kHeight - 1);
  if (left > right || top > bottom) return;
  const std::uint8_t colour = FillPattern == SolidFill ? FillColour : 0;
  const std::basic_string<std::uint8_t> span(std::size_t(right - left + 1), colour);
  for (int y = top; y <= bottom; ++y)
    pc::WriteVideoMemory(std::size_t(y) * kWidth + std::size_t(left), span.data(), span.size());
}

void CloseGraph() {
  RequireGraphics();
  Active = false;
  pc::SetVideoMode(ModeBefore);
}

}  // namespace bgi
