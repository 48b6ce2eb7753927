/*
 * Checks the command line, then runs the capture on the interactive backend and exits with the
 * status pc::Run returns.
 */
#include "fontsnatch/capture.h"
#include "pc/pc.h"
#include "cli/cli.h"

namespace {

constexpr cli::Program kProgram{
    "fontsnatch", "fontsnatch [--help | --version]",
    "The font capture tool: it starts the graphics driver (pcvga.drv, loaded from the\n"
    "current directory), draws every character code of the driver's 8x8 font, reads the\n"
    "pixels back and writes them to font.dat in the current directory, the font file\n"
    "graphdemo draws its text with. Then it waits for a key.\n"};

}  // namespace

int main(int argc, char** argv) {
  // The test is whether a status is present, not its value, so even 0 ends the program here,
  // before a backend is chosen.
  if (const auto status = cli::NoArguments(kProgram, argc, argv)) return *status;
  pc::UseInteractiveBackend();
  return pc::Run(fontsnatch::RunCapture);
}
