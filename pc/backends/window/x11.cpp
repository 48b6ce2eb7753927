// x11.cpp - the X connection's failures, caught before Xlib ends the process; see x11.h.
// Kept apart from window.cpp: Xlib's headers define names (Window, None, Bool, Status)
// that the rest of the backend must not see.
#include "pc/backends/window/x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace pc::x11 {
namespace {

void (*g_lost)() = nullptr;
Display* g_display = nullptr;  // SDL's connection, once a window has shown it to us

int OnConnectionLost(Display*) {
  if (g_lost != nullptr) g_lost();
  // Returning would let Xlib exit() the process from this thread, with the main thread
  // still running; every later Xlib call would fail the same way. This thread blocks all
  // signals, so pause() sleeps until the process ends.
  for (;;) pause();
}

int OnRequestFailed(Display*, XErrorEvent*) { return 0; }

}  // namespace

void GuardConnection(void (*lost)()) {
  g_lost = lost;
  XSetIOErrorHandler(OnConnectionLost);
  XSetErrorHandler(OnRequestFailed);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowDestroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || window == nullptr) return false;
  const SDL_SysWMmsg* msg = event.syswm.msg;
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return false;
  if (msg->msg.x11.event.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  g_display = info.info.x11.display;
  return msg->msg.x11.event.xdestroywindow.window == info.info.x11.window;
}

void Sync() {
  if (g_display != nullptr) XSync(g_display, False);
}

}  // namespace pc::x11
