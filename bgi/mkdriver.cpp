// mkdriver - builds the driver file from the font's text art.
//   mkdriver <font8x8.txt> <pcvga.drv>
// A malformed font source is refused with its line number and status 1; no output is
// written then.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "bgi/driverfile.h"
#include "cli/cli.h"

namespace {

constexpr cli::Program kProgram{
    "mkdriver", "mkdriver FONT8X8.TXT PCVGA.DRV",
    "Builds the graphics driver file (PCVGA.DRV) from the font's text art (FONT8X8.TXT).\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = cli::Positional(kProgram, argc, argv, 2, 2)) return *status;
  const std::string in_path = argv[1];
  const std::string out_path = argv[2];
  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mkdriver: cannot read %s\n", in_path.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  bgi::driverfile::GlyphRows font{};
  std::string error;
  if (!bgi::driverfile::ParseFontText(text.str(), font, error)) {
    std::fprintf(stderr, "mkdriver: %s: %s\n", in_path.c_str(), error.c_str());
    return 1;
  }
  // Written aside and renamed, so an interrupted build never leaves a half driver file
  // that looks up to date.
  const auto image = bgi::driverfile::Encode(font);
  const std::string part_path = out_path + ".part";
  std::ofstream out(part_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  out.close();
  if (!out || std::rename(part_path.c_str(), out_path.c_str()) != 0) {
    std::remove(part_path.c_str());
    std::fprintf(stderr, "mkdriver: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
