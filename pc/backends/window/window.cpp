// window.cpp - the backend with a window: a VGA monitor on the desktop.
//
// One frame's way to the glass: the program copies a frame into video memory (pc.cpp,
// under Vga::mutex). Independently, 70 times a second, the render thread locks the same
// mutex, turns the 256 DAC registers into a lookup table of RGB pixels, runs the video
// memory through it into a streaming texture and presents the texture scaled to the
// largest 4:3 rectangle of the window, with nearest-neighbour pixels.
//
// The render thread owns SDL: it initialises the video subsystem, creates and destroys
// the window (mode 13h or 12h opens it, text mode closes it), and pumps the events, since
// on X11 the events of a window belong to the thread that made it. Keys pressed in the
// window go into a queue that the main thread reads; in text mode the main thread reads
// the terminal instead. Closing the window, or Ctrl-C in it, makes the next platform call
// on the main thread throw Stop.
//
// The display's own keys (pc/shared/hotkeys.h) are taken by the render thread before the keys
// reach the queue: it toggles fullscreen, and hands screenshots and the recording of what
// it presents to its captures (pc/capture/captures.h); speed and pause go to the shared
// Controls, which the main thread looks at in each copy.
//
// Losing the display (the X server gone, the window destroyed by another client) ends the
// run in order too: Xlib's own handlers would exit() from the render thread, with the
// main thread still running (pc/backends/window/x11.h). A render thread that a display
// server which stopped answering keeps inside a library is given a second at the end and
// then left behind; every wait on it also looks for signals.
#include "pc/backends/window/window.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pc/capture/captures.h"
#include "pc/capture_file.h"
#include "pc/core/displays.h"
#include "pc/core/settings.h"
#include "pc/picture.h"
#include "pc/shared/hotkeys.h"
#include "pc/shared/keymap.h"
#include "pc/shared/picture.h"
#include "pc/tty/tty.h"
#include "pc/backends/window/sdl_keys.h"
#include "pc/backends/window/x11.h"

namespace pc {
namespace window {

Size InitialSize(std::uint8_t mode) {
  // 320x200 is stretched to 4:3 as a monitor did; 640x480 is 4:3 already.
  if (mode == kMode12h) return {640, 480};
  return {960, 720};
}

}  // namespace window

namespace {

// Whether a renderer draws through OpenGL that the processor rasterizes (no graphics
// hardware, as on a virtual display): scaling each frame that way costs far more
// processor time than SDL's own software renderer, which only scales the picture.
bool RasterizedByProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;  // "opengl" and "opengles2"; their context is current on this thread
  using GetString = const unsigned char* (*)(unsigned);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(get(0x1F01));  // GL_RENDERER
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(name, soft) != nullptr) return true;
  return false;
}

using display::kRefresh;
using tty::Clock;

// What the main thread and the render thread share, under `mutex`.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  // Render thread -> main thread.
  bool started = false;  // SDL initialised (or failed: see `usable`)
  bool usable = false;
  std::deque<Key> keys;         // pressed in the window, oldest first
  bool closed = false;          // the user closed the window
  bool lost = false;            // the display went away: the render thread is gone for good
  bool finished = false;        // the render thread has nothing more to do
  std::uint64_t mode_done = 0;  // number of the last mode request carried out
  std::string error;            // why the last mode request failed, if it did
  // Main thread -> render thread.
  std::uint64_t mode_requests = 0;
  std::uint8_t mode = kModeText;
  bool quit = false;
  // Both ways: the keys set it, each copy to video memory reads it.
  hotkeys::Controls controls{PlatformSettings().speed_percent};
};

// The window's shared state, for Xlib's handlers, which are told nothing else.
std::atomic<Shared*> g_shared{nullptr};

// Called on the render thread by Xlib's handler when the display went away; the thread
// never returns from Xlib after it.
void OnDisplayLost();

// The render thread: SDL from start-up to the end, on one thread. Once a refresh it takes
// the events, carries out a mode request and presents the picture.
class RenderThread {
 public:
  // The state is shared, not borrowed: a render thread left behind in a library that
  // never returns (see Window::Shutdown) must not outlive it.
  explicit RenderThread(std::shared_ptr<Shared> shared) : own_(std::move(shared)), sh_(*own_) {}
  // Screenshots being written and a recording, finished (they touch no display).
  void FinishCaptures() { captures_->Shutdown(); }
  void operator()();

 private:
  // ---- Start and end ----
  void Run();
  bool StartSdl(std::string& why);
  void Started(bool ok, const std::string& why);
  void End();
  // ---- Each refresh ----
  void PumpEvents();
  void TakeModeRequest(std::uint64_t& done);
  // ---- Events ----
  void Handle(const SDL_Event& e);
  void WindowDestroyed();
  void Closed();
  void KeyDown(const SDL_KeyboardEvent& e);
  void TextInput(const char* text);
  void PushKey(Key k);
  // ---- The window and what draws into it ----
  std::string ApplyMode(std::uint8_t mode);  // the reason when it fails
  void OpenWindow(std::uint8_t mode);
  window::Size FittedSize(std::uint8_t mode) const;
  void ChooseRenderer();
  bool EnsureTexture(int w, int h);
  void CloseWindow();
  void ForgetWindow();
  // ---- A picture on the glass ----
  void Present();
  void PresentToTexture(bool fresh);
  void PresentToSurface();
  display::Rect Placement(int area_w, int area_h) const;
  // ---- The display's own keys ----
  bool HotkeyDown(const SDL_KeyboardEvent& e);
  void HotkeyUp(const SDL_KeyboardEvent& e);
  void ToggleFullscreen();
  void UpdateTitle();

  std::shared_ptr<Shared> own_;
  Shared& sh_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Without a renderer: the frame is scaled straight into the window's own surface, where
  // the only renderer at hand would be rasterized by the processor.
  bool surface_ = false;
  int tex_w_ = 0, tex_h_ = 0;
  std::uint64_t shown_version_ = ~std::uint64_t(0);
  Picture shown_;  // the video memory and DAC being shown
  bool dirty_ = true;
  bool destroyed_ = false;  // another client destroyed the window
  bool fullscreen_ = PlatformSettings().fullscreen;
  // On the heap: this object is moved into its thread, the captures cannot be.
  std::unique_ptr<capture::Captures> captures_ =
      std::make_unique<capture::Captures>(PlatformSettings().capture_folder, pc::ProgramName());
  std::string title_;
};

// The render thread's own object, for the display-lost handler that runs on it.
thread_local RenderThread* t_render = nullptr;

void OnDisplayLost() {
  // The display libraries' own exit handlers would wait for the connection's lock, which
  // the render thread keeps to the end.
  SkipExitHandlers();
  // Captures are finished here, as on every way out: they touch no display.
  if (t_render != nullptr) t_render->FinishCaptures();
  if (Shared* sh = g_shared.load()) {
    std::lock_guard lock(sh->mutex);
    sh->lost = true;
    sh->changed.notify_all();
  }
  WakeWaits();  // the main thread may be waiting for a key on the terminal
}

// ---- Start and end ----

void RenderThread::operator()() {
  Run();
  std::lock_guard lock(sh_.mutex);
  sh_.finished = true;
  sh_.changed.notify_all();
}

void RenderThread::Run() {
  t_render = this;
  pthread_setname_np(pthread_self(), "pc-render");
  std::string why;
  const bool ok = StartSdl(why);
  Started(ok, why);
  if (!ok) return;

  std::uint64_t requests_done = 0;
  auto next_tick = Clock::now() + kRefresh;
  for (;;) {
    // Events are taken once a refresh, never waited for: SDL's wait on X11 wakes itself
    // with a message sent to a window over a second connection, which fails when the
    // window has gone by the time the server reads it, and Xlib ends the process at
    // SDL_Quit for that. A refresh (1/70 s) is as soon as anything must be seen.
    std::this_thread::sleep_until(next_tick);
    PumpEvents();
    {
      std::lock_guard lock(sh_.mutex);
      if (sh_.quit) break;
      if (pc::PendingSignal() != 0) sh_.changed.notify_all();  // wake a key wait
    }
    TakeModeRequest(requests_done);
    const auto now = Clock::now();
    captures_->Poll(now);
    UpdateTitle();
    if (now >= next_tick) {
      Present();
      next_tick += kRefresh;
      if (next_tick <= now) next_tick = now + kRefresh;  // fell behind: do not race to catch up
    }
  }
  End();
}

bool RenderThread::StartSdl(std::string& why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C is the platform's business
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // SDL falls back to drivers that show nothing; those are no display to us.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    SDL_Quit();
    const char* display = std::getenv("DISPLAY");
    why = "SDL reaches no display server";
    if (display != nullptr && *display != '\0') why += std::string(" at DISPLAY=") + display;
    return false;
  }
  if (driver == "x11") x11::GuardConnection(OnDisplayLost);
  return true;
}

void RenderThread::Started(bool ok, const std::string& why) {
  std::lock_guard lock(sh_.mutex);
  sh_.started = true;
  sh_.usable = ok;
  sh_.error = why;
  sh_.changed.notify_all();
}

void RenderThread::End() {
  FinishCaptures();  // every way out passes here: the recording is never left cut off
  // After the window was destroyed under it, SDL's clean-up would make requests about it
  // with Xlib's exiting error handler back in place; the process is ending anyway.
  if (destroyed_) return;
  CloseWindow();
  SDL_Quit();
}

// ---- Each refresh ----

void RenderThread::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(e);
}

void RenderThread::TakeModeRequest(std::uint64_t& done) {
  std::uint64_t requests;
  std::uint8_t mode;
  {
    std::lock_guard lock(sh_.mutex);
    requests = sh_.mode_requests;
    mode = sh_.mode;
  }
  if (requests == done) return;
  std::string error = ApplyMode(mode);
  done = requests;
  std::lock_guard lock(sh_.mutex);
  sh_.error = std::move(error);
  sh_.mode_done = requests;
  sh_.changed.notify_all();
}

// ---- Events ----

void RenderThread::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_SYSWMEVENT:
      if (x11::WindowDestroyed(e, window_)) WindowDestroyed();
      break;
    case SDL_QUIT:
      if (window_ != nullptr) Closed();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        Closed();
      } else {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sh_.controls.EndFastForward();
        dirty_ = true;  // exposed, resized, restored: draw again
      }
      break;
    case SDL_KEYUP: HotkeyUp(e.key); break;
    case SDL_KEYDOWN: KeyDown(e.key); break;
    case SDL_TEXTINPUT: TextInput(e.text.text); break;
    default: break;
  }
}

void RenderThread::WindowDestroyed() {
  ForgetWindow();
  x11::Sync();
  destroyed_ = true;
  Closed();
}

void RenderThread::Closed() {
  std::lock_guard lock(sh_.mutex);
  sh_.closed = true;
  sh_.changed.notify_all();
}

void RenderThread::KeyDown(const SDL_KeyboardEvent& e) {
  if (HotkeyDown(e)) return;
  const SDL_Keysym& k = e.keysym;
  if ((k.mod & KMOD_CTRL) != 0 && k.sym == SDLK_c) {
    if (e.repeat == 0) pc::RaiseInterrupt();  // held down is still one Ctrl-C
    std::lock_guard lock(sh_.mutex);
    sh_.changed.notify_all();
    return;
  }
  if (auto key = window::KeyFromKeysym(k.sym, k.mod)) PushKey(*key);
}

void RenderThread::TextInput(const char* text) {
  // Characters: the PC reads their codes. Only ASCII has the same code on the PC.
  for (const char* p = text; *p != '\0'; ++p) {
    if (auto key = keymap::Character(static_cast<unsigned char>(*p))) PushKey(*key);
  }
}

void RenderThread::PushKey(Key k) {
  std::lock_guard lock(sh_.mutex);
  sh_.keys.push_back(k);
  sh_.changed.notify_all();
}

// ---- The window and what draws into it ----

std::string RenderThread::ApplyMode(std::uint8_t mode) {
  captures_->FinishRecording(Clock::now());  // a recording holds one mode's pictures
  if (mode == kModeText) {
    CloseWindow();
    return "";
  }
  if (window_ == nullptr) OpenWindow(mode);
  dirty_ = true;
  if (EnsureTexture(ModeWidth(mode), ModeHeight(mode))) return "";
  std::string error = SDL_GetError();
  CloseWindow();
  return error;
}

void RenderThread::OpenWindow(std::uint8_t mode) {
  const window::Size size = FittedSize(mode);
  const Uint32 flags =
      SDL_WINDOW_RESIZABLE | (fullscreen_ ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  window_ = SDL_CreateWindow(pc::ProgramName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.w, size.h, flags);
  title_.clear();
  if (window_ == nullptr) return;
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  SDL_SetWindowMinimumSize(window_, 320, 240);
  ChooseRenderer();
  SDL_RaiseWindow(window_);
  std::lock_guard lock(sh_.mutex);
  sh_.keys.clear();  // a fresh window has heard no keys
}

window::Size RenderThread::FittedSize(std::uint8_t mode) const {
  window::Size size = window::InitialSize(mode);
  SDL_Rect desk{};
  if (SDL_GetDisplayUsableBounds(0, &desk) == 0 && (size.w > desk.w || size.h > desk.h)) {
    const display::Rect fit = display::Letterbox(desk.w * 9 / 10, desk.h * 9 / 10);
    size = {fit.w, fit.h};  // a small desktop: as large as fits, still 4:3
  }
  return size;
}

void RenderThread::ChooseRenderer() {
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && RasterizedByProcessor(renderer_)) {
    // Scaling each frame ourselves into the window's surface costs a fraction of that;
    // the surface must then go straight to the display, not through another such OpenGL
    // texture.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    surface_ = surface != nullptr && surface->format->BytesPerPixel == 4;
  }
  if (renderer_ == nullptr && !surface_)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
}

bool RenderThread::EnsureTexture(int w, int h) {
  if (surface_) {
    tex_w_ = w;
    tex_h_ = h;
    return true;
  }
  if (renderer_ == nullptr) return false;
  if (texture_ != nullptr && tex_w_ == w && tex_h_ == h) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  tex_w_ = w;
  tex_h_ = h;
  return texture_ != nullptr;
}

void RenderThread::CloseWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  ForgetWindow();
}

void RenderThread::ForgetWindow() {
  // Alone (another client destroyed the X window): SDL's destroying it would wait for the
  // window to be unmapped, which under a window manager never comes. Its objects are
  // left as they are; the run is ending.
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surface_ = false;
  tex_w_ = tex_h_ = 0;
}

// ---- A picture on the glass ----

void RenderThread::Present() {
  if (texture_ == nullptr && !surface_) return;
  // Take a copy and let go: the program's next frame copy need not wait for the GPU.
  const bool fresh = TakePicture(Machine(), shown_version_, shown_);
  if (!fresh && !dirty_) return;  // the same picture is on the glass already
  if (shown_.pixels.size() != std::size_t(tex_w_) * std::size_t(tex_h_)) {
    shown_version_ = ~std::uint64_t(0);  // mid-switch: take it again at the next tick
    return;
  }
  if (fresh) captures_->Frame(shown_, Clock::now());
  if (surface_)
    PresentToSurface();
  else
    PresentToTexture(fresh);
}

void RenderThread::PresentToTexture(bool fresh) {
  if (fresh) {
    std::uint32_t lut[256];
    display::DacToArgb(shown_.dac, lut);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    display::ConvertFrame(shown_.pixels.data(), tex_w_, tex_h_, lut,
                          static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture_);
  }
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const display::Rect r = Placement(ow, oh);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  if (r.x > 0 || r.y > 0 || r.w < ow || r.h < oh) {  // black bars beside the picture
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  dirty_ = false;
}

void RenderThread::PresentToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  std::uint32_t lut[256];
  for (std::size_t i = 0; i < 256; ++i)
    lut[i] = SDL_MapRGB(surface->format, shown_.dac[i].r, shown_.dac[i].g, shown_.dac[i].b);
  const display::Rect r = Placement(surface->w, surface->h);
  if (r.x > 0 || r.y > 0 || r.w < surface->w || r.h < surface->h)
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the bars
  display::ScaleFrame(shown_.pixels.data(), tex_w_, tex_h_, lut, r,
                      static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
  dirty_ = false;
}

// ---- The display's own keys ----

bool RenderThread::HotkeyDown(const SDL_KeyboardEvent& e) {
  const hotkeys::Action a =
      hotkeys::Decide(window::HotkeyFromKeysym(e.keysym.sym), window::HotkeyMods(e.keysym.mod));
  if (a == hotkeys::Action::kNone) return false;
  if (e.repeat != 0) return true;  // held down: still the window's, but only once
  if (sh_.controls.Apply(a)) return true;
  switch (a) {
    case hotkeys::Action::kFullscreen: ToggleFullscreen(); break;
    // What the next refresh shows.
    case hotkeys::Action::kScreenshot: captures_->Screenshot(CurrentPicture(Machine())); break;
    case hotkeys::Action::kRecord: captures_->ToggleRecording(shown_, Clock::now()); break;
    default: break;
  }
  return true;
}

void RenderThread::HotkeyUp(const SDL_KeyboardEvent& e) {
  if (hotkeys::EndsFastForward(window::HotkeyFromKeysym(e.keysym.sym)))
    sh_.controls.EndFastForward();
}

void RenderThread::ToggleFullscreen() {
  if (window_ == nullptr) return;
  const bool on = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "%s: cannot switch fullscreen: %s\n", pc::ProgramName(), SDL_GetError());
    return;
  }
  fullscreen_ = on;
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  dirty_ = true;
}

void RenderThread::UpdateTitle() {
  if (window_ == nullptr) return;
  std::string title = hotkeys::Title(pc::ProgramName(), sh_.controls, captures_->Recording(),
                                     captures_->Note(Clock::now()));
  if (title == title_) return;
  SDL_SetWindowTitle(window_, title.c_str());
  title_ = std::move(title);
}

display::Rect RenderThread::Placement(int area_w, int area_h) const {
  if (PlatformSettings().scaling == Scaling::kInteger)
    return display::IntegerScale(area_w, area_h, tex_h_);
  return display::Letterbox(area_w, area_h);
}

class Window final : public Backend {
 public:
  // Starts the render thread; null when it cannot initialise a display.
  static std::unique_ptr<Window> Open(std::string& why) {
    // Without a display server to talk to there is nothing to try (and probing one
    // only prints warnings); SDL_VIDEODRIVER still lets a user pick e.g. kmsdrm.
    auto set = [](const char* name) {
      const char* v = std::getenv(name);
      return v != nullptr && *v != '\0';
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
      why = "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return nullptr;
    }
    std::unique_ptr<Window> w(new Window);
    {
      std::unique_lock lock(w->sh_.mutex);
      // A display server that does not answer (stopped, say) keeps SDL waiting: a signal
      // must still end the run, which has not begun.
      while (!w->sh_.changed.wait_for(lock, kWakeCheck,
                                      [&] { return w->sh_.started || w->sh_.lost; })) {
        if (pc::PendingSignal() != 0) {
          lock.unlock();
          w->Shutdown(std::chrono::milliseconds(0));
          EndBySignal();
        }
      }
      if (w->sh_.usable && !w->sh_.lost) return w;
      why = w->sh_.lost ? std::string("no window can be opened (the display connection was lost)")
                        : "no window can be opened (" + w->sh_.error + ")";
      w->sh_.error.clear();
    }
    w->Shutdown();
    return nullptr;
  }

  ~Window() override { Shutdown(); }

  void Shutdown() override { Shutdown(kRenderThreadEnd); }

  void ModeSet(std::uint8_t mode) override {
    CheckOpen();  // a window closed during a capture ends it, as during a scene
    std::string error;
    {
      std::unique_lock lock(sh_.mutex);
      sh_.mode = mode;
      const std::uint64_t request = ++sh_.mode_requests;
      // The switch is done when the window is open (or closed): keys typed from then on
      // go to the right place. A display server that stopped answering keeps it from
      // being done; a signal ends the wait.
      while (!sh_.changed.wait_for(lock, kWakeCheck,
                                   [&] { return sh_.mode_done >= request || sh_.lost; })) {
        lock.unlock();
        pc::ThrowIfStopped();
        lock.lock();
      }
      if (sh_.lost) {
        lock.unlock();
        CheckOpen();
      }
      error = sh_.error;
      graphics_ = mode != kModeText && error.empty();
    }
    if (!error.empty()) {
      throw Stop{1, std::string(pc::ProgramName()) + ": cannot open the window: " + error};
    }
    if (graphics_) keyboard_.Release();  // the terminal is the user's while the window has the keys
  }

  void FrameCopied(std::size_t bytes) override {
    CheckOpen();
    // Paused: the program waits here, in its copy, while the window goes on.
    HoldWhilePaused(sh_.controls, [&] {
      sh_.controls.WaitWhilePaused(100);
      CheckOpen();
    });
    PaceCopy(bus_, bytes, sh_.controls.EffectiveSpeed());
    CheckOpen();
  }

  bool KeyWaiting() override {
    if (!graphics_) return keyboard_.Waiting();
    CheckOpen();
    std::lock_guard lock(sh_.mutex);
    return !sh_.keys.empty();
  }

  Key WaitKey() override {
    if (!graphics_) return keyboard_.Wait();
    for (;;) {
      CheckOpen();
      std::unique_lock lock(sh_.mutex);
      // The render thread wakes us for keys, a close and a signal; the timeout is a
      // second line of defence against a missed wake-up, not a polling loop.
      sh_.changed.wait_for(lock, std::chrono::milliseconds(100), [&] {
        return !sh_.keys.empty() || sh_.closed || sh_.lost || pc::PendingSignal() != 0;
      });
      if (!sh_.keys.empty() && !sh_.closed && !sh_.lost && pc::PendingSignal() == 0) {
        const Key k = sh_.keys.front();
        sh_.keys.pop_front();
        return k;
      }
    }
  }

  void WriteLine(std::string_view line) override {
    pc::ThrowIfStopped();
    tty::WriteLine(line);
  }

  std::uint32_t TimeOfDaySeed() override { return ClockSeed(); }

  // Waits up to `limit` for the render thread to finish (its captures first, then SDL).
  // One that does not is left behind, inside a library waiting for a display server
  // that will not answer, and the process ends without the exit handlers, which could
  // wait for that library's locks.
  void Shutdown(std::chrono::milliseconds limit) {
    if (thread_.joinable()) {
      bool finished;
      {
        // Under the lock: the render thread quits SDL only after it has seen `quit`.
        std::unique_lock lock(sh_.mutex);
        sh_.quit = true;
        // A render thread that lost the display never comes back; nor can a thread join
        // itself (an exit() from inside a library on it).
        if (!sh_.lost && thread_.get_id() != std::this_thread::get_id())
          sh_.changed.wait_for(lock, limit, [&] { return sh_.finished; });
        finished = sh_.finished;
      }
      if (finished) {
        thread_.join();
      } else {
        thread_.detach();
        SkipExitHandlers();
        // Its captures cannot be finished; what they wrote so far goes.
        if (capture::TempFile::RemoveAllUnnamed() > 0)
          std::fprintf(stderr, "%s: the display does not answer: the captures under way are lost\n",
                       pc::ProgramName());
      }
    }
    Shared* self = &sh_;
    g_shared.compare_exchange_strong(self, nullptr);
    graphics_ = false;
    keyboard_.Release();
  }

 private:
  Window() {
    pc::InstallSignalHandlers();
    g_shared.store(&sh_);
    keyboard_.SetCheck([](void* self) { static_cast<Window*>(self)->CheckOpen(); }, this);
    // The render thread only passes the word of a signal on.
    thread_ = tty::StartHelperThread(RenderThread(own_));
  }

  // How often a wait on the render thread looks for a signal when nothing wakes it.
  static constexpr std::chrono::milliseconds kWakeCheck{100};
  // How long the render thread is given to finish at the end: its captures and SDL's
  // clean-up take a fraction of it.
  static constexpr std::chrono::milliseconds kRenderThreadEnd{1000};

  // A signal before the run began: the process ends by it, as a second signal does.
  [[noreturn]] static void EndBySignal() {
    const int sig = pc::PendingSignal();
    try {
      pc::ThrowIfStopped();
    } catch (const Stop& stop) {
      if (!stop.message.empty()) std::fprintf(stderr, "%s\n", stop.message.c_str());
    }
    std::fflush(stderr);
    ::raise(sig);  // the second time: the handler ends the process by it
    std::_Exit(128 + sig);
  }

  // The render thread looks at its requests once a refresh (1/70 s): nothing wakes it.

  void CheckOpen() {
    pc::ThrowIfStopped();
    std::lock_guard lock(sh_.mutex);
    if (sh_.lost) {
      throw Stop{kStatusDisplayLost, std::string(pc::ProgramName()) + ": display connection lost"};
    }
    if (sh_.closed) {
      throw Stop{kStatusInputEnded, std::string(pc::ProgramName()) + ": window closed"};
    }
  }

  std::shared_ptr<Shared> own_ = std::make_shared<Shared>();
  Shared& sh_ = *own_;
  std::thread thread_;
  bool graphics_ = false;  // a graphics mode is on: the window is open and has the keys
  tty::Keyboard keyboard_;
  pc::PeriodBus bus_;
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(std::string& why) { return Window::Open(why); }

}  // namespace pc
