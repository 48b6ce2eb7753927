// interactive.cpp - the choice between the window, the terminal and no display, for real
// programs.
#include <cstdio>
#include <cstdlib>

#include "pc/backend.h"
#include "pc/terminal.h"

namespace pc {

// Tries window, then terminal, then no display, and installs the first backend obtained. A null
// pointer from a maker means that display is unavailable: kAuto moves on to the next, while a
// display asked for by name ends the process with status 1.
void UseInteractiveBackend() {
  const Settings& set = PlatformSettings();
  std::unique_ptr<Backend> b;
  if (set.display == DisplayChoice::kAuto || set.display == DisplayChoice::kWindow)
    b = MakeWindowBackend();
  if (!b && set.display == DisplayChoice::kWindow) {
    std::fprintf(stderr, "%s: PCSIM_DISPLAY=window, but no window can be opened\n",
                 term::ProgramName());
    std::exit(1);
  }
  if (!b && (set.display == DisplayChoice::kAuto || set.display == DisplayChoice::kTerminal))
    b = MakeTerminalBackend();
  if (!b && set.display == DisplayChoice::kTerminal) {
    std::fprintf(stderr, "%s: PCSIM_DISPLAY=terminal, but standard output is not a terminal "
                 "(or TERM is dumb)\n", term::ProgramName());
    std::exit(1);
  }
  // Under kAuto this is reached when both makers returned null.
  if (!b) b = MakeNoDisplayBackend();
  InstallBackend(std::move(b));
}

}  // namespace pc
