// displays.cpp - the choice between the window, the terminal and no display, for real
// programs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/core/backend.h"
#include "pc/tty/tty.h"

namespace pc {

void UseInteractiveBackend() {
  const Settings& set = PlatformSettings();
  std::unique_ptr<Backend> b;
  std::string why;
  if (set.display == DisplayChoice::kAuto || set.display == DisplayChoice::kWindow)
    b = MakeWindowBackend(why);
  if (!b && set.display == DisplayChoice::kWindow) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", pc::ProgramName(), why.c_str());
    std::exit(1);
  }
  if (!b && (set.display == DisplayChoice::kAuto || set.display == DisplayChoice::kTerminal))
    b = MakeTerminalBackend();
  if (!b && set.display == DisplayChoice::kTerminal) {
    std::fprintf(stderr, "%s: PCSIM_DISPLAY=terminal, but standard output is not a terminal "
                 "(or TERM is dumb)\n", pc::ProgramName());
    std::exit(1);
  }
  // With PCSIM_DISPLAY=none no window was asked for, so there is nothing to explain.
  if (!b && set.display == DisplayChoice::kAuto) {
    why += "; run it where a window can be opened (on a desktop, or with DISPLAY naming a"
           " running X server), or with standard output a terminal, to see them";
  }
  if (!b) b = MakeNoDisplayBackend(why);
  InstallBackend(std::move(b));
}

}  // namespace pc
