// web.cpp - the backend of the web page: a canvas for the screen, the page's key events
// for the keyboard, a text panel for the text screen (web/page.js is the page's side).
//
// PLATFORM   UseInteractiveBackend in the page's build: the one display there is. The
//            browser runs the page on one thread, and its refresh, its key events and its
//            storage all wait until the program returns to it. So there is no render
//            thread and no blocking wait here: every wait of the program (a key read, the
//            period cost of a frame copy, a pause) becomes a yield to the browser, through
//            ASYNCIFY (emscripten_sleep, and an awaited promise that a key or a stop
//            settles); at host speed a frame copy yields once a refresh period has passed,
//            so the page never freezes.
// EVENTS     The page passes each key event's name (KeyboardEvent.key) or character to
//            the exported calls at the end of this file; page_keys.h translates names.
//            The display's own keys are the window's (pc/shared/hotkeys.h): speed and
//            pause go to the shared Controls, which each frame copy looks at; fullscreen
//            is the browser's fullscreen of the screen element. Ctrl-C cannot be a
//            signal: it and the page's stop button set a flag that the program's next
//            platform call turns into Stop.
// PICTURE    At each animation frame of the browser, at most 70 times a second, the page
//            asks web_refresh() for the picture, which takes it only when it changed
//            (TakePicture), turns the DAC into a lookup table and runs video memory
//            through it into RGBA bytes, the order a canvas's ImageData holds them; the
//            page puts them on a canvas of the mode's size that its style sheet
//            stretches, with sharp pixels, to the largest 4:3 rectangle of the screen's
//            area, with black bars beside it.
// ENDING     Shutdown keeps what the program wrote (font.dat) in the browser's storage,
//            as every key wait does; the page shows how the run ended.
// LIMITATIONS Screenshots and recordings: the browser has its own (said once in the
//            status line). No integer scaling (PCSIM_SCALE is the window's). No signals.
#include <emscripten.h>
#include <errno.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/core/backend.h"
#include "pc/core/displays.h"
#include "pc/core/settings.h"
#include "pc/picture.h"
#include "pc/backends/web/page_keys.h"
#include "pc/shared/hotkeys.h"
#include "pc/shared/keymap.h"
#include "pc/shared/pacing.h"
#include "pc/shared/picture.h"

namespace pc {
namespace {

// ---- The page's side (web/page.js puts these on the module) ----
// (JavaScript inside the macros: out of the C++ formatter's reach.)
// clang-format off

// A mode switch: the page shows the canvas, or the text panel, cleared, as the return to
// text mode clears the screen.
EM_JS(void, JsModeSet, (int mode), { Module["pageModeSet"](mode); });
EM_JS(void, JsWriteLine, (const char* line, int length),
      { Module["pageWriteLine"](UTF8ToString(line, length)); });
// Keep what the program wrote (font.dat) in the browser's storage.
EM_JS(void, JsPersist, (), { Module["pagePersist"](); });
// Until a key arrives or the program is stopped.
EM_ASYNC_JS(void, JsWaitForPage, (), {
  await new Promise(resolve => { Module["pageWake"] = resolve; });
});
// A hook on frame copies and key reads, which a test of the page sets: it may hold the
// program at a chosen frame (the promise it answers settles when the program may go on).
EM_JS(int, JsFrameHooked, (), { return Module["pageOnFrame"] ? 1 : 0; });
EM_ASYNC_JS(void, JsFrameShown, (int count), { await Module["pageOnFrame"](count); });
// The status line: the speed, paused or not, a note.
EM_JS(void, JsStatus, (const char* text), { Module["pageStatus"](UTF8ToString(text)); });
EM_JS(void, JsKeyRead, (int value), {
  if (Module["pageOnKeyRead"]) Module["pageOnKeyRead"](value);
});
// clang-format on

using display::kRefresh;

std::string g_program = "program";  // named by the page, for the status line
using Clock = PeriodBus::Clock;

class Web final : public Backend {
 public:
  void ModeSet(std::uint8_t mode) override {
    ThrowIfStopped();
    JsModeSet(mode);
  }

  void FrameCopied(std::size_t bytes) override {
    ThrowIfStopped();
    ++frames_;
    if (JsFrameHooked()) JsFrameShown(int(frames_));
    HoldWhilePaused(controls, [&] {  // the key that resumes wakes the page's wait
      ShowStatus();
      JsWaitForPage();
      ThrowIfStopped();
    });
    ShowStatus();
    const Clock::time_point now = Clock::now();
    if (const int speed = controls.EffectiveSpeed(); speed != speed::kHostSpeed) {
      const auto end = bus_.CopyEnds(bytes, now, speed);
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(end - now);
      if (wait.count() > 0) Yield(unsigned(wait.count()));
    } else if (now - last_yield_ >= kRefresh) {
      Yield(0);
    }
    ThrowIfStopped();
  }

  bool KeyWaiting() override {
    ThrowIfStopped();
    return !keys_.empty();
  }

  Key WaitKey() override {
    // What the program wrote so far is kept now: the user may close the page at a wait.
    JsPersist();
    for (;;) {
      ThrowIfStopped();
      if (!keys_.empty()) {
        const Key k = keys_.front();
        keys_.pop_front();
        return k;
      }
      JsWaitForPage();
    }
  }

  void KeyRead(std::uint8_t value) override { JsKeyRead(value); }

  void WriteLine(std::string_view line) override {
    ThrowIfStopped();
    JsWriteLine(line.data(), int(line.size()));
  }

  std::uint32_t TimeOfDaySeed() override { return ClockSeed(); }

  void Shutdown() override { JsPersist(); }

  void Push(Key k) { keys_.push_back(k); }
  void Interrupt() { interrupted_ = true; }
  // The status line, when the speed or the pause changed, or with a note.
  void ShowStatus(std::string_view note = {}) {
    if (note.empty() && controls.Version() == status_version_) return;
    status_version_ = controls.Version();
    JsStatus(hotkeys::Title(g_program, controls, false, note).c_str());
  }

  hotkeys::Controls controls{PlatformSettings().speed_percent};
  bool said_no_captures = false;

 private:
  void ThrowIfStopped() {
    if (interrupted_) throw Stop{kStatusInterrupted, "stopped"};
  }
  void Yield(unsigned ms) {
    emscripten_sleep(ms);
    last_yield_ = Clock::now();
  }

  std::deque<Key> keys_;
  bool interrupted_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t status_version_ = 0;
  PeriodBus bus_;
  Clock::time_point last_yield_ = Clock::now();
};

Web* g_web = nullptr;

// The picture the canvas shows, as RGBA bytes.
struct Canvas {
  std::uint64_t shown_version = ~std::uint64_t(0);
  Picture picture;
  std::vector<std::uint32_t> rgba;
  int width = 0, height = 0;
};
Canvas g_canvas;

void Wake() {
  // clang-format off
  EM_ASM({
    const wake = Module["pageWake"];
    Module["pageWake"] = null;
    if (wake) wake();
  });
  // clang-format on
}

void Push(Key k) {
  if (g_web == nullptr) return;
  g_web->Push(k);
  Wake();
}

std::unique_ptr<Backend> MakeWeb() {
  // The page's file system starts with a creation mask of 0777, which a program that
  // gives a new file the usual mode (0666 less the mask) turns into a file that nobody
  // may read; a shell's 022 is what the programs expect.
  ::umask(022);
  auto b = std::make_unique<Web>();
  g_web = b.get();
  return b;
}

}  // namespace

void UseInteractiveBackend() { InstallBackend(MakeWeb()); }

// A page's program that chose no backend shows on the page too. Defined here, beside
// UseInteractiveBackend, it keeps the core's fallback (the headless backend, for the
// build's tools under node) out of every page.
std::unique_ptr<Backend> MakeFallbackBackend() { return MakeWeb(); }

}  // namespace pc

// ---- What the page calls ----

extern "C" {

// Where the page writes a key's name for web_key_name: 32 bytes, the name and a zero.
EMSCRIPTEN_KEEPALIVE char* web_key_name_buffer() {
  static char name[32];
  return name;
}

// A key the page's keyboard event names (KeyboardEvent.key): 1 when it is one the PC
// has, so the page keeps it from the browser.
EMSCRIPTEN_KEEPALIVE int web_key_name(const char* name) {
  const auto named = pc::web::NamedFromKeyName(name);
  if (!named) return 0;
  pc::Push(pc::keymap::ToPc(*named));
  return 1;
}

// A character typed (a code point), with Ctrl held or not. Ctrl-C stops the program,
// as in the window.
EMSCRIPTEN_KEEPALIVE int web_key_char(std::uint32_t code_point, int ctrl) {
  if (ctrl != 0) {
    if (code_point == 'c' || code_point == 'C') {
      if (pc::g_web != nullptr) pc::g_web->Interrupt();
      pc::Wake();
      return 1;
    }
    const auto key = code_point < 0x80 ? pc::keymap::CtrlLetter(char(code_point)) : std::nullopt;
    if (!key) return 0;
    pc::Push(*key);
    return 1;
  }
  const auto key = pc::keymap::Character(code_point);
  if (!key) return 0;
  pc::Push(*key);
  return 1;
}

// The page names the program it runs (for the status line), through the key name buffer.
// The page calls main with no argv[0], so this is also the name the platform's messages
// and replay files give the program.
EMSCRIPTEN_KEEPALIVE void web_set_program(const char* name) {
  pc::g_program = name;
  program_invocation_name = program_invocation_short_name = pc::g_program.data();
}

// A key pressed (its KeyboardEvent.key) with these modifiers, when it is one of the
// display's own keys: 0 not the display's (it goes to the program); 1 taken; 2 taken, and
// the page is to switch its screen to fullscreen or back.
EMSCRIPTEN_KEEPALIVE int web_hotkey(const char* name, int ctrl, int alt, int shift) {
  namespace hk = pc::hotkeys;
  if (pc::g_web == nullptr) return 0;
  const hk::Action a =
      hk::Decide(pc::web::TriggerFromName(name), {ctrl != 0, alt != 0, shift != 0});
  if (a == hk::Action::kNone) return 0;
  if (a == hk::Action::kFullscreen) return 2;
  if (hk::IsDisplays(a)) {
    if (!pc::g_web->said_no_captures)
      pc::g_web->ShowStatus("screenshots and recordings: use the browser's own");
    pc::g_web->said_no_captures = true;
    return 1;
  }
  pc::g_web->controls.Apply(a);
  pc::g_web->ShowStatus();
  pc::Wake();  // a pause ends
  return 1;
}

// A key let go: F12 or Alt ends a fast-forward.
EMSCRIPTEN_KEEPALIVE void web_key_up(const char* name) {
  if (pc::g_web != nullptr && pc::hotkeys::EndsFastForward(pc::web::TriggerFromName(name)))
    pc::g_web->controls.EndFastForward();
}

// The page's stop button.
EMSCRIPTEN_KEEPALIVE void web_stop() {
  if (pc::g_web != nullptr) pc::g_web->Interrupt();
  pc::Wake();
}

// 1 when the picture changed since the last call, and web_pixels() etc. hold it now.
EMSCRIPTEN_KEEPALIVE int web_refresh() {
  pc::Canvas& c = pc::g_canvas;
  if (!pc::TakePicture(pc::Machine(), c.shown_version, c.picture)) return 0;
  c.width = pc::display::Width(c.picture);
  c.height = pc::display::Height(c.picture);
  if (!pc::display::Complete(c.picture)) {
    c.width = c.height = 0;  // text mode: the page shows its text panel
    return 1;
  }
  std::uint32_t lut[256];
  pc::display::DacToArgb(c.picture.dac, lut);
  // 0xAARRGGBB to the bytes R, G, B, A in memory: on this little-endian machine that is
  // the word 0xAABBGGRR.
  for (std::uint32_t& v : lut) v = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
  c.rgba.resize(std::size_t(c.width) * std::size_t(c.height));
  pc::display::ConvertFrame(c.picture.pixels.data(), c.width, c.height, lut, c.rgba.data(),
                            c.width);
  return 1;
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* web_pixels() { return pc::g_canvas.rgba.data(); }
EMSCRIPTEN_KEEPALIVE int web_width() { return pc::g_canvas.width; }
EMSCRIPTEN_KEEPALIVE int web_height() { return pc::g_canvas.height; }

}  // extern "C"
