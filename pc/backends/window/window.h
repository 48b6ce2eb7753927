// window.h - the window backend (window.cpp): a VGA monitor on the desktop, and the parts
// of it that can be checked without a display (its key translation is sdl_keys.h, its
// guard against a lost X display x11.h).
//
// PLATFORM   auto or PCSIM_DISPLAY=window, where DISPLAY, WAYLAND_DISPLAY or
//            SDL_VIDEODRIVER names a display that SDL reaches. A render thread starts and
//            owns SDL: it initialises video, opens the window at a graphics mode and
//            closes it at text mode.
// EVENTS     The render thread pumps SDL's events once a refresh (sdl_keys.h translates
//            them) and queues the keys for the program's thread; the display's own keys
//            (pc/shared/hotkeys.h) are taken first. In text mode the keys are the
//            terminal's. Ctrl-C in the window is SIGINT's twin (pc::RaiseInterrupt).
// PICTURE    70 times a second the render thread takes the picture when it changed and
//            presents it scaled to the largest 4:3 rectangle of the window (or whole
//            multiples with PCSIM_SCALE=integer), through a streaming texture, or
//            straight into the window's surface where the only renderer at hand is
//            rasterized by the processor.
// ENDING     Shutdown stops the render thread, which finishes screenshots and a
//            recording and closes the window. Closing the window ends the run (status 3),
//            and so does losing the display (status 4).
// LIMITATIONS Text mode is shown in the terminal, not in the window; the window exists
//            only in graphics modes.
#pragma once

#include <cstdint>

namespace pc::window {

// Initial window size for a graphics mode: the screen shown at 4:3, large enough to see.
struct Size {
  int w, h;
  bool operator==(const Size&) const = default;
};
Size InitialSize(std::uint8_t mode);

}  // namespace pc::window
