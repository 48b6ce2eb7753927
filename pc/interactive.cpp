// interactive.cpp - the choice between the window and no display, for real programs.
#include <cstdio>
#include <cstdlib>

#include "pc/backend.h"
#include "pc/terminal.h"

namespace pc {

void UseInteractiveBackend() {
  const Settings& set = PlatformSettings();
  std::unique_ptr<Backend> b;
  if (set.display != DisplayChoice::kNone) b = MakeWindowBackend();
  if (!b && set.display == DisplayChoice::kWindow) {
    std::fprintf(stderr, "%s: PCSIM_DISPLAY=window, but no window can be opened\n",
                 term::ProgramName());
    std::exit(1);
  }
  if (!b) b = MakeNoDisplayBackend();
  InstallBackend(std::move(b));
}

}  // namespace pc
