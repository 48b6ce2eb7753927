// displays.cpp - the choice between the window, the terminal and no display, for real
// programs: one table of the displays, in the order PCSIM_DISPLAY=auto tries them.
#include "pc/core/displays.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/core/settings.h"
#include "pc/pc.h"

namespace pc {
namespace {

struct Display {
  DisplayChoice choice;
  // Null when the display cannot open here, with the reason in `why`.
  std::unique_ptr<Backend> (*open)(std::string& why);
  // What is said (then status 1) when this display was asked for and cannot open: the
  // line goes on with `why`.
  const char* cannot;
};

std::unique_ptr<Backend> OpenTerminal(std::string& why) {
  std::unique_ptr<Backend> b = MakeTerminalBackend();
  if (!b) why = "standard output is not a terminal (or TERM is dumb)";
  return b;
}

// Tried in this order by auto; no display is what is left.
constexpr Display kDisplays[] = {
    {DisplayChoice::kWindow, MakeWindowBackend, "cannot open the window: "},
    {DisplayChoice::kTerminal, OpenTerminal, "PCSIM_DISPLAY=terminal, but "},
};

}  // namespace

void UseInteractiveBackend() {
  const DisplayChoice chosen = PlatformSettings().display;
  std::string why_no_window;  // the first display's reason: what no display says
  for (const Display& d : kDisplays) {
    if (chosen != DisplayChoice::kAuto && chosen != d.choice) continue;
    std::string why;
    if (std::unique_ptr<Backend> b = d.open(why)) {
      // A form asked for while auto opens a window would be ignored without a word: a
      // terminal of a desktop has DISPLAY set, and the window lies over it.
      const std::string& form = PlatformSettings().terminal_form;
      if (chosen == DisplayChoice::kAuto && d.choice == DisplayChoice::kWindow && !form.empty())
        std::fprintf(stderr,
                     "%s: PCSIM_TERMINAL=%s is not for the window; PCSIM_DISPLAY=terminal"
                     " draws in the terminal\n",
                     pc::ProgramName(), form.c_str());
      InstallBackend(std::move(b));
      return;
    }
    if (chosen == d.choice) {
      std::fprintf(stderr, "%s: %s%s\n", pc::ProgramName(), d.cannot, why.c_str());
      std::exit(1);
    }
    if (why_no_window.empty()) why_no_window = why;
  }
  // With PCSIM_DISPLAY=none no window was asked for, so there is nothing to explain.
  if (chosen == DisplayChoice::kAuto) {
    why_no_window +=
        "; run it where a window can be opened (on a desktop, or with DISPLAY"
        " naming a running X server), or with standard output a terminal, to"
        " see them";
  }
  InstallBackend(MakeNoDisplayBackend(chosen == DisplayChoice::kAuto ? why_no_window : ""));
}

}  // namespace pc
