// The parts of the window backend that are checked without a display: where the picture
// goes in the window, how SDL's keys read, and how a frame becomes the texture's rows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "pc/backends/window/sdl_keys.h"
#include "pc/backends/window/window.h"
#include "pc/picture.h"
#include "tests/keys_text.h"

namespace {

using pc::Key;

using testing_keys::Show;

TEST(Window, PictureIsTheLargestCentred4To3Rectangle) {
  using pc::display::Rect;
  struct Case {
    int w, h;
    Rect r;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},   {1200, 720, {120, 0, 960, 720}},  // bars left and right
      {800, 800, {0, 100, 800, 600}},                                   // bars above and below
      {1001, 750, {0, 0, 1000, 750}},  // a column too many: 1000 is 4:3 of 750
      {321, 240, {0, 0, 320, 240}},   {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(pc::display::Letterbox(c.w, c.h), c.r);
  }
  EXPECT_EQ(pc::window::InitialSize(pc::kMode13h), (pc::window::Size{960, 720}));
  EXPECT_EQ(pc::window::InitialSize(pc::kMode12h), (pc::window::Size{640, 480}));
}

TEST(Window, KeysWithoutTextMapToPcCodes) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    const char* key;  // "" when the key comes as text input instead
  };
  // clang-format off
  const Case cases[] = {
      {SDLK_RETURN, 0, "13"},       {SDLK_KP_ENTER, KMOD_NUM, "13"},
      {SDLK_ESCAPE, 0, "27"},       {SDLK_BACKSPACE, 0, "8"},
      {SDLK_TAB, KMOD_SHIFT, "9"},  {SDLK_UP, 0, "0:72"},
      {SDLK_F1, 0, "0:59"},         {SDLK_F10, 0, "0:68"},
      {SDLK_F11, 0, "0:133"},       {SDLK_F12, 0, "0:134"},
      {SDLK_PAGEDOWN, 0, "0:81"},   {SDLK_DELETE, 0, "0:83"},
      {SDLK_KP_8, 0, "0:72"},       {SDLK_KP_PERIOD, 0, "0:83"},
      {SDLK_KP_8, KMOD_NUM, ""},    // Num Lock: the digit comes as text
      {SDLK_a, 0, ""},              {SDLK_a, KMOD_SHIFT, ""},
      {SDLK_a, KMOD_LCTRL, "1"},    {SDLK_z, KMOD_RCTRL, "26"},
      {SDLK_a, KMOD_LCTRL | KMOD_LALT, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym) + std::string(" mod ") + std::to_string(c.mod));
    const auto k = pc::window::KeyFromKeysym(c.sym, c.mod);
    EXPECT_EQ(k ? Show({*k}) : "", c.key);
  }
}

TEST(Window, KeysAndModifiersAsTheDisplaysOwnKeysSeeThem) {
  using pc::hotkeys::Trigger;
  struct Case {
    SDL_Keycode sym;
    Trigger trigger;
  };
  for (const Case& c : {Case{SDLK_RETURN, Trigger::kEnter}, Case{SDLK_KP_ENTER, Trigger::kEnter},
                        Case{SDLK_F5, Trigger::kF5}, Case{SDLK_F11, Trigger::kF11},
                        Case{SDLK_F12, Trigger::kF12}, Case{SDLK_PAUSE, Trigger::kPause},
                        Case{SDLK_LALT, Trigger::kAlt}, Case{SDLK_RALT, Trigger::kAlt},
                        Case{SDLK_F4, Trigger::kOther}, Case{SDLK_RETURN2, Trigger::kOther}})
    EXPECT_EQ(pc::window::HotkeyFromKeysym(c.sym), c.trigger) << SDL_GetKeyName(c.sym);
  const pc::hotkeys::Mods m = pc::window::HotkeyMods(KMOD_RCTRL | KMOD_LSHIFT | KMOD_NUM);
  EXPECT_TRUE(m.ctrl && m.shift && !m.alt);
  EXPECT_TRUE(pc::window::HotkeyMods(KMOD_RALT).alt);
}

TEST(Window, FrameGoesThroughTheDacIntoRowsOfTheTexturePitch) {
  pc::Palette dac{};
  dac[1] = {255, 0, 0};
  dac[2] = {0x12, 0x34, 0x56};
  dac[255] = {1, 2, 3};
  std::uint32_t lut[256];
  pc::display::DacToArgb(dac, lut);
  const std::uint8_t memory[] = {0,   1, 2,  //
                                 255, 2, 1};
  std::vector<std::uint32_t> pixels(2 * 4, 0xdeadbeef);  // rows padded to 4 pixels
  pc::display::ConvertFrame(memory, 3, 2, lut, pixels.data(), 4);
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xff000000, 0xffff0000, 0xff123456, 0xdeadbeef,
                                                0xff010203, 0xff123456, 0xffff0000, 0xdeadbeef}));
}

// The picture scaled into a rectangle of a larger one: each pixel shows the source pixel
// nearest its centre, and nothing outside the rectangle is touched.
TEST(Window, FrameScalesIntoItsRectangleWithTheNearestPixel) {
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0xff000000u + std::uint32_t(i);
  const std::uint8_t memory[] = {1, 2,  //
                                 3, 4};
  struct Case {
    const char* what;
    pc::display::Rect to;
    int pitch, rows;
    std::vector<std::uint32_t> expected;  // 0 stands for "untouched"
  };
  // clang-format off
  const Case cases[] = {
      {"twice, everywhere", {0, 0, 4, 4}, 4, 4,
       {1, 1, 2, 2,  //
        1, 1, 2, 2,  //
        3, 3, 4, 4,  //
        3, 3, 4, 4}},
      // Centres on a boundary between source pixels (the middle column, the one row)
      // show the right and the lower one.
      {"three wide, one high, offset", {1, 0, 3, 1}, 5, 2,
       {0, 3, 4, 4, 0,  //
        0, 0, 0, 0, 0}},
      {"down to one pixel", {0, 1, 1, 1}, 2, 2,
       {0, 0,  //
        4, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> pixels(std::size_t(c.pitch * c.rows), 0xff000000u);
    pc::display::ScaleFrame(memory, 2, 2, lut, c.to, pixels.data(), c.pitch);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t v : c.expected) expected.push_back(0xff000000u + v);
    EXPECT_EQ(pixels, expected);
  }
}

// A display's writer and the giving back of the screen: no write begins once the screen
// is given back or the program was continued since, and the giving back waits for a
// write in progress.

}  // namespace
