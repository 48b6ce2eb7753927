/*
 * Settles the command line first, then selects the interactive backend and runs the demo through
 * pc::Run, whose result becomes the exit status.
 */
#include "graphdemo/demo.h"
#include "pc/pc.h"
#include "cli/cli.h"

namespace {

constexpr cli::Program kProgram{
    "graphdemo", "graphdemo [--help | --version]",
    "The demonstration: a banner, then twelve animated scenes, each until a key is\n"
    "pressed, then a closing banner. It reads its font from font.dat in the current\n"
    "directory (fontsnatch writes it). The frames go to a window when a display can be\n"
    "opened, else to the terminal when it is one; the platform settings (PCSIM_DISPLAY:\n"
    "auto, window, terminal or none; PCSIM_SPEED: period, host or a percentage; and more)\n"
    "are described in README.md.\n"};

}  // namespace

int main(int argc, char** argv) {
  // A status held here ends the program before any backend is selected; an empty result lets the
  // demo start.
  if (const auto status = cli::NoArguments(kProgram, argc, argv)) return *status;
  pc::UseInteractiveBackend();
  return pc::Run(demo::RunDemo);
}
