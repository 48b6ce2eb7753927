// x11.h - what the window backend needs to know of X11 beneath SDL: failures of the X
// connection that would otherwise end the process from inside Xlib.
#pragma once

#include <SDL.h>

namespace pc::x11 {

// On the thread that owns the SDL window, after SDL_Init, when SDL's video driver is x11:
// a lost connection to the X server calls `lost` and then keeps that thread out of Xlib
// for good (it sleeps until the process ends), where Xlib would call exit() from it; a
// failed request (a window destroyed by another client, say) is ignored, where Xlib
// would exit. Also asks SDL for the X events it does not translate (see WindowDestroyed).
void GuardConnection(void (*lost)());

// The event says that the X window of `window` was destroyed by someone else.
bool WindowDestroyed(const SDL_Event& event, SDL_Window* window);
// Waits for the answers to the requests made so far, so that the failures of those that
// concerned a destroyed window are ignored now; SDL_Quit puts Xlib's own handler (which
// exits) back before its last requests are answered.
void Sync();

}  // namespace pc::x11
