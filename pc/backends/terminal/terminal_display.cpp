// terminal_display.cpp - the backend for a terminal without a window (over SSH, say): the
// frames are drawn in the terminal itself, keys come from it, text lines go to it.
//
// PLATFORM   PCSIM_DISPLAY=terminal, or auto without a window, when standard output is a
//            terminal and TERM is not dumb. The terminal's form of picture is PCSIM_TERMINAL
//            (read by the settings), else what the terminal says it is (TERM, COLORTERM,
//            TERM_PROGRAM) and its answer to Primary Device Attributes, which lists sixel
//            graphics. The keyboard is switched to single keys at once, so keys typed
//            while the banner prints are kept and not echoed. A drawing thread starts.
// EVENTS     Keys from the terminal (tty::Keyboard, escape sequences decoded in pc/tty/);
//            Ctrl-C is the terminal's SIGINT. A resize (SIGWINCH) draws the picture again
//            at the new size.
// PICTURE    A graphics mode borrows the terminal's alternate screen with the cursor
//            hidden; the bytes that give it back are registered with the one restore path
//            (pc::SetScreenRestore), which writes them on every way out, and text mode
//            hands the screen back through the same path, so the closing banner lands in
//            the user's own screen. Up to 70 times a second the drawing thread takes the
//            picture when it changed, turns it into the terminal's form with chafa and
//            writes it through a tty::ScreenWriter. A write takes as long as the terminal
//            needs; frames that come meanwhile are dropped, never queued, so a slow link
//            costs frames, not the program's pace.
// ENDING     Shutdown stops the drawing thread (a write in progress is cut short), gives
//            the screen back and writes the text lines held meanwhile: lines a program
//            writes while a graphics mode is on would be lost on the alternate screen.
// LIMITATIONS None of the display's own keys (fullscreen, screenshots, recordings,
//            speed, pause): the terminal's keys are the program's, and the speed stays
//            what PCSIM_SPEED set. No integer scaling (PCSIM_SCALE is the window's).
#include "pc/backends/terminal/terminal_display.h"

#include <chafa.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/core/backend.h"
#include "pc/core/displays.h"
#include "pc/core/settings.h"
#include "pc/shared/picture.h"
#include "pc/tty/tty.h"

namespace pc {
namespace termdisplay {

std::string_view FormName(Form form) {
  switch (form) {
    case Form::kSixels: return "sixels";
    case Form::kKitty: return "kitty";
    case Form::kIterm: return "iterm";
    case Form::kSymbols: return "symbols";
    case Form::k256: return "256";
    case Form::k16: return "16";
  }
  return "";
}

std::optional<Form> ParseForm(std::string_view name) {
  for (Form f : {Form::kSixels, Form::kKitty, Form::kIterm, Form::kSymbols, Form::k256, Form::k16})
    if (FormName(f) == name) return f;
  return std::nullopt;
}

bool IsPixels(Form form) {
  return form == Form::kSixels || form == Form::kKitty || form == Form::kIterm;
}

Form Detect(const Identity& id) {
  // Inside tmux or screen TERM names the multiplexer and TERM_PROGRAM is its own, so a
  // protocol of the terminal outside is not taken for one that the pane speaks.
  if (id.term == "xterm-kitty") return Form::kKitty;
  if (id.term_program == "iTerm.app" || id.term_program == "WezTerm") return Form::kIterm;
  if (id.sixels) return Form::kSixels;
  const bool direct = id.term.size() >= 7 && id.term.substr(id.term.size() - 7) == "-direct";
  if (id.colorterm == "truecolor" || id.colorterm == "24bit" || direct) return Form::kSymbols;
  if (id.term.find("256col") != std::string_view::npos) return Form::k256;
  return Form::k16;
}

bool AttributesListSixels(std::string_view reply) {
  if (reply.size() < 4 || reply.substr(0, 3) != "\x1b[?" || reply.back() != 'c') return false;
  // The first parameter is the terminal's class; the attributes follow it.
  const std::string_view params = reply.substr(3, reply.size() - 4);
  for (std::size_t i = params.find(';'); i != std::string_view::npos;) {
    const std::size_t end = params.find(';', i + 1);
    if (params.substr(i + 1, end == std::string_view::npos ? end : end - i - 1) == "4") return true;
    i = end;
  }
  return false;
}

Layout Place(int cols, int rows, int cell_w, int cell_h, bool pixels) {
  if (cell_w <= 0 || cell_h <= 0) {
    cell_w = 10;  // a typical cell, 1:2
    cell_h = 20;
  }
  if (pixels && rows > 1) --rows;
  if (cols <= 0 || rows <= 0) return {};
  const display::Rect r = display::Letterbox(cols * cell_w, rows * cell_h);
  Layout l;
  l.cols = std::clamp((r.w + cell_w / 2) / cell_w, 1, cols);
  l.rows = std::clamp((r.h + cell_h / 2) / cell_h, 1, rows);
  l.col = (cols - l.cols) / 2;
  l.row = (rows - l.rows) / 2;
  l.cell_w = cell_w;
  l.cell_h = cell_h;
  return l;
}

struct Encoder::Impl {
  Form form;
  ChafaTermInfo* term = nullptr;
  ChafaCanvas* canvas = nullptr;
  Layout layout{};
  std::vector<std::uint32_t> argb;
};

Encoder::Encoder(Form form) : impl_(new Impl) {
  impl_->form = form;
  // The fallback knows every sequence chafa can write; the form has been chosen already.
  impl_->term = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

Encoder::~Encoder() {
  if (impl_->canvas != nullptr) chafa_canvas_unref(impl_->canvas);
  chafa_term_info_unref(impl_->term);
  delete impl_;
}

namespace {
void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

ChafaCanvas* MakeCanvas(Form form, const Layout& l) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, l.cols, l.rows);
  // The DAC's colours as they are: no contrast or saturation boost.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  switch (form) {
    case Form::kSixels:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
      chafa_canvas_config_set_cell_geometry(config, l.cell_w, l.cell_h);
      break;
    case Form::kKitty:
    case Form::kIterm:
      // The terminal scales these to the cells itself: a picture of about the mode's
      // 320 columns at 4:3 loses nothing of it and is a fraction of the bytes of one at
      // the cells' full size.
      chafa_canvas_config_set_pixel_mode(
          config, form == Form::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2);
      chafa_canvas_config_set_cell_geometry(config, std::clamp((320 + l.cols - 1) / l.cols, 1, l.cell_w),
                                            std::clamp((240 + l.rows - 1) / l.rows, 1, l.cell_h));
      break;
    default: {
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
      chafa_canvas_config_set_canvas_mode(config, form == Form::kSymbols ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                  : form == Form::k256   ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                         : CHAFA_CANVAS_MODE_INDEXED_16);
      // Sextants need a recent font; a terminal of 24-bit colour is likely to have one.
      ChafaSymbolMap* symbols = chafa_symbol_map_new();
      int tags = CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID;
      if (form == Form::kSymbols) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
      chafa_symbol_map_add_by_tags(symbols, ChafaSymbolTags(tags));
      chafa_canvas_config_set_symbol_map(config, symbols);
      chafa_symbol_map_unref(symbols);
      break;
    }
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}
}  // namespace

void Encoder::Encode(const Picture& picture, const Layout& layout, std::string& out) {
  Impl& m = *impl_;
  if (!display::Complete(picture) || layout.cols <= 0 || layout.rows <= 0) return;
  if (m.canvas == nullptr || !(layout == m.layout)) {
    if (m.canvas != nullptr) chafa_canvas_unref(m.canvas);
    m.canvas = MakeCanvas(m.form, layout);
    m.layout = layout;
  }
  const int w = display::Width(picture), h = display::Height(picture);
  std::uint32_t lut[256];
  display::DacToArgb(picture.dac, lut);
  m.argb.resize(std::size_t(w) * std::size_t(h));
  display::ConvertFrame(picture.pixels.data(), w, h, lut, m.argb.data(), w);
  // 0xAARRGGBB words lie in memory as B, G, R, A on this little-endian machine.
  chafa_canvas_draw_all_pixels(m.canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED,
                               reinterpret_cast<const guint8*>(m.argb.data()), w, h, w * 4);
  GString* text = chafa_canvas_print(m.canvas, m.term);
  if (m.form == Form::kKitty) out += "\x1b_Ga=d,d=A,q=2\x1b\\";  // the last frame's image, freed
  MoveTo(out, layout.row, layout.col);
  if (IsPixels(m.form)) {
    out.append(text->str, text->len);
  } else {
    // Each row of symbols starts at the picture's left edge, not at the screen's.
    int row = layout.row;
    for (std::size_t i = 0; i < text->len; ++i) {
      if (text->str[i] == '\n') MoveTo(out, ++row, layout.col);
      else out += text->str[i];
    }
    out += "\x1b[0m";
  }
  g_string_free(text, TRUE);
}

}  // namespace termdisplay

namespace {

using tty::Clock;
using termdisplay::Form;
using display::kRefresh;

// The screen borrowed: the alternate screen, the cursor hidden. Given back: colours
// reset, the cursor shown, the user's screen back.
constexpr std::string_view kBorrow = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?25h\x1b[?1049l";

std::atomic<int> g_resized{0};
void OnResize(int) { g_resized.store(1); }

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The screen cleared to the black of the bars beside the picture, in the form's colours.
std::string_view ClearToBlack(Form form) {
  if (form == Form::k16) return "\x1b[0;40m\x1b[2J";
  if (form == Form::k256) return "\x1b[0;48;5;16m\x1b[2J";
  return "\x1b[0;48;2;0;0;0m\x1b[2J";
}

class TerminalDisplay final : public Backend {
 public:
  // Asks the terminal what it takes: the keyboard it owns reads the answer, and keeps
  // the keys typed meanwhile.
  TerminalDisplay() : form_(Choose(keyboard_)) {
    keyboard_.Engage();
    struct sigaction sa {};
    sa.sa_handler = OnResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    thread_ = tty::StartHelperThread([this] { Draw(); });
  }

  ~TerminalDisplay() override { Shutdown(); }

  static Form Choose(tty::Keyboard& keyboard);

  void ModeSet(std::uint8_t mode) override {
    pc::ThrowIfStopped();
    const bool graphics = mode != kModeText;
    if (graphics && !borrowed_) {
      pc::SetScreenRestore(kGiveBack);  // first, so that no way out misses it
      const std::string borrow = std::string(kBorrow) + std::string(ClearToBlack(form_));
      std::fwrite(borrow.data(), 1, borrow.size(), stdout);
      std::fflush(stdout);
      borrowed_ = true;
    }
    Request(graphics);
    if (!graphics) GiveBack();
  }

  void FrameCopied(std::size_t bytes) override {
    pc::ThrowIfStopped();
    PaceCopy(bus_, bytes, PlatformSettings().speed_percent);
  }

  bool KeyWaiting() override { return keyboard_.Waiting(); }
  Key WaitKey() override { return keyboard_.Wait(); }

  void WriteLine(std::string_view line) override {
    pc::ThrowIfStopped();
    if (borrowed_) held_lines_.emplace_back(line);
    else tty::WriteLine(line);
  }

  std::uint32_t TimeOfDaySeed() override { return ClockSeed(); }

  void Shutdown() override {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        quit_ = true;
      }
      writer_.Cancel();
      changed_.notify_all();
      thread_.join();
    }
    GiveBack();
    keyboard_.Release();
  }

 private:
  // The user's screen back, with the lines written while it was borrowed.
  void GiveBack() {
    if (borrowed_) pc::GiveBackScreen();
    borrowed_ = false;
    std::vector<std::string> lines;
    lines.swap(held_lines_);
    for (const std::string& line : lines) tty::WriteLine(line);
  }

  // Tells the drawing thread to draw (or to stop) and waits until it has seen it: when
  // this returns after a switch to text mode, no picture is being written.
  void Request(bool graphics) {
    std::unique_lock lock(mutex_);
    if (!graphics) writer_.Cancel();
    else writer_.Resume();
    graphics_ = graphics;
    const std::uint64_t request = ++requests_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_ >= request; });
  }

  termdisplay::Layout Measure() const {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
      ws.ws_col = 80;
      ws.ws_row = 24;
    }
    const int cw = ws.ws_xpixel > 0 ? ws.ws_xpixel / ws.ws_col : 0;
    const int ch = ws.ws_ypixel > 0 ? ws.ws_ypixel / ws.ws_row : 0;
    return termdisplay::Place(ws.ws_col, ws.ws_row, cw, ch, termdisplay::IsPixels(form_));
  }

  void Draw();

  tty::Keyboard keyboard_;  // before form_, which it is asked for
  const Form form_;
  pc::PeriodBus bus_;
  tty::ScreenWriter writer_;
  bool borrowed_ = false;  // main thread: the alternate screen is ours
  std::vector<std::string> held_lines_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool graphics_ = false;
  bool quit_ = false;
  std::uint64_t requests_ = 0, done_ = 0;
  std::thread thread_;
};

void TerminalDisplay::Draw() {
  pthread_setname_np(pthread_self(), "pc-terminal");
  termdisplay::Encoder encoder(form_);
  Picture picture;
  std::uint64_t shown_version = ~std::uint64_t(0);
  termdisplay::Layout layout;
  std::string out;
  bool whole = true;  // the screen is to be cleared and the picture drawn anew
  unsigned continued = pc::TimesContinued();
  auto next = Clock::now();
  for (;;) {
    bool graphics;
    {
      std::unique_lock lock(mutex_);
      changed_.wait_until(lock, next, [&] { return quit_ || done_ != requests_; });
      if (quit_) break;
      if (done_ != requests_) {
        done_ = requests_;
        whole = true;
        shown_version = ~std::uint64_t(0);
        continued = pc::TimesContinued();
        next = Clock::now();  // draw at once, not at the end of the wait of text mode
        changed_.notify_all();
      }
      graphics = graphics_;
    }
    const auto now = Clock::now();
    if (!graphics) {
      next = now + std::chrono::hours(1);  // until the next request
      continue;
    }
    if (now < next) continue;
    out.clear();
    if (const unsigned c = pc::TimesContinued(); c != continued) {
      continued = c;  // continued after Ctrl-Z: the screen is to be borrowed again
      out += kBorrow;
      whole = true;
    }
    if (g_resized.exchange(0) != 0 || layout.cols == 0) {
      const termdisplay::Layout fresh = Measure();
      if (!(fresh == layout)) whole = true;
      layout = fresh;
    }
    const bool changed = TakePicture(Machine(), shown_version, picture);
    if ((changed || whole) && display::Complete(picture)) {
      if (whole) out += ClearToBlack(form_);
      encoder.Encode(picture, layout, out);
      if (writer_.Write(out, continued)) {
        whole = false;
      } else {
        shown_version = ~std::uint64_t(0);  // cut short: draw it whole next time
        whole = true;
      }
    }
    // The next picture a refresh later, or as soon as the terminal has taken this one.
    next = std::max(now + kRefresh, Clock::now());
  }
}

Form TerminalDisplay::Choose(tty::Keyboard& keyboard) {
  if (const auto form = termdisplay::ParseForm(PlatformSettings().terminal_form)) return *form;
  termdisplay::Identity id{Env("TERM"), Env("COLORTERM"), Env("TERM_PROGRAM")};
  const Form said = termdisplay::Detect(id);
  if (said == Form::kKitty || said == Form::kIterm) return said;
  // Every terminal of the VT line answers this one; a reply that comes too late is
  // dropped by the key decoder.
  using namespace std::chrono_literals;
  if (const auto reply = keyboard.Ask("\x1b[c", "\x1b[?", 'c', 500ms))
    id.sixels = termdisplay::AttributesListSixels(*reply);
  return termdisplay::Detect(id);
}

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() {
  const std::string_view term = Env("TERM");
  if (isatty(STDOUT_FILENO) != 1 || term.empty() || term == "dumb") return nullptr;
  return std::make_unique<TerminalDisplay>();
}

}  // namespace pc
