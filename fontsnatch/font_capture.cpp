// font_capture.cpp - the build's own font.dat, for the install: the capture run in a
// folder that holds the driver, on the headless backend, with its closing key given. It
// needs no display and no terminal, so the web build runs it too (under node).
#include <filesystem>
#include <system_error>

#include "cli/cli.h"
#include "fontsnatch/capture.h"
#include "pc/headless.h"
#include "pc/pc.h"

namespace {

constexpr cli::Program kProgram{
    "font_capture", "font_capture FOLDER",
    "Captures the font of FOLDER/pcvga.drv into FOLDER/font.dat, as fontsnatch run there\n"
    "would, with no display and no key to type.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = cli::Positional(kProgram, argc, argv, 1, 1)) return *status;
  std::error_code ec;
  std::filesystem::current_path(argv[1], ec);
  if (ec) return cli::Usage(kProgram, std::string(argv[1]) + ": " + ec.message());
  pc::headless::Install();
  pc::headless::QueueKeys("\r");  // the key the capture waits for at its end
  return pc::Run(fontsnatch::RunCapture);
}
