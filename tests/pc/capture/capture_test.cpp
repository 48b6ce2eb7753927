// Captures of the display: recordings read back by giflib frame by frame, screenshots
// read back by libpng, their names in a shared folder, and the settings and keys around
// them.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "pc/core/backend.h"
#include "pc/core/settings.h"
#include "pc/shared/picture.h"
#include "pc/capture/captures.h"
#include "pc/capture_file.h"
#include "pc/picture.h"
#include "pc/gif.h"
#include "pc/headless.h"
#include "pc/png.h"
#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pc::gif::Clock;

// Every pixel holds index 0 and the buffer matches the mode's size, 320 x 200 = 64000 for mode
// 13h. Tests draw their dots on top of this, so a nonzero index is a difference from it.
pc::Picture Blank(std::uint8_t mode = pc::kMode13h) {
  return {mode,
          std::vector<std::uint8_t>(std::size_t(pc::ModeWidth(mode)) *
                                    std::size_t(pc::ModeHeight(mode))),
          pc::DefaultPalette(mode)};
}

// A GIF as a player shows it: one RGB picture per frame, and the frames' delays.
struct Played {
  std::vector<std::vector<pc::Rgb>> frames;
  std::vector<int> delays;
  std::vector<bool> local_table;
  int aspect_byte = 0;
};

// Replays the file the way a player does: the images are painted one after another on a single
// canvas, and the whole canvas is copied out after each. An image that covers only part of the
// screen therefore still yields a full picture. A file that cannot be opened or read fails the
// test and returns an empty result, so callers check the frame count before using frames.
Played Play(const std::string& path) {
  Played out;
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (gif == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(err);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot read " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &err);
    return out;
  }
  out.aspect_byte = gif->AspectByte;
  std::vector<pc::Rgb> canvas(std::size_t(gif->SWidth) * std::size_t(gif->SHeight));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& im = gif->SavedImages[i];
    // A frame's own colour table wins over the file's shared one; which of the two was used is
    // kept in local_table.
    const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb{};
    // An image without a control block gets giflib's defaults: no delay, and a transparent colour
    // of -1, which no raster byte equals.
    DGifSavedExtensionToGCB(gif, i, &gcb);
    for (int y = 0; y < im.ImageDesc.Height; ++y)
      for (int x = 0; x < im.ImageDesc.Width; ++x) {
        const int index = im.RasterBits[y * im.ImageDesc.Width + x];
        if (index == gcb.TransparentColor) continue;  // what was there shows through
        const GifColorType c = map->Colors[index];
        canvas[std::size_t(im.ImageDesc.Top + y) * std::size_t(gif->SWidth) +
               std::size_t(im.ImageDesc.Left + x)] = {c.Red, c.Green, c.Blue};
      }
    out.frames.push_back(canvas);
    out.delays.push_back(gcb.DelayTime);
    out.local_table.push_back(im.ImageDesc.ColorMap != nullptr);
  }
  DGifCloseFile(gif, &err);
  return out;
}

// Resolves the indices through the picture's own DAC, so the result compares directly with a
// played frame. Pictures with different indices but the same colours come out equal here.
std::vector<pc::Rgb> Seen(const pc::Picture& p) {
  std::vector<pc::Rgb> rgb;
  for (std::uint8_t i : p.pixels) rgb.push_back(p.dac[i]);
  return rgb;
}

// Sorted because directory iteration has no defined order. Names that start with a dot are listed
// too, which is how leftover temporaries are noticed.
std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Capture : public ::testing::Test {
  // The tests use relative names and compare the whole contents of the current folder, so each one
  // relies on starting in an empty folder of its own.
  testing_dirs::ScratchDir dir_;
};

// A program that adds a dot each frame, at 70 frames a second, and changes the DAC once.
TEST_F(Capture, RecordingPlaysTheFramesShownInOrderAndForAsLongAsTheyRan) {
  std::vector<pc::Picture> shown;
  pc::Picture p = Blank();
  // A fixed start instead of the real time keeps the delays the same on every run.
  const auto t0 = Clock::time_point{} + 1h;
  pc::gif::FileRecorder rec("out.gif");
  std::string error;
  ASSERT_TRUE(rec.Start(p, t0, error)) << error;
  shown.push_back(p);
  auto t = t0;
  for (int k = 1; k <= 150; ++k) {
    t += 14ms;
    // The largest offset is 150 * 397 = 59550, below 64000, so each step hits a fresh pixel. The
    // index runs from 2 to 151 and is never the 0 that was there.
    p.pixels[std::size_t(k * 397 % 64000)] = std::uint8_t(k % 200 + 1);
    // Entry 5 is already on screen, drawn at k = 4, so this change recolours an old dot as well as
    // altering the table. The picture is shown[100], since shown[0] is the blank start.
    if (k == 100) p.dac[5] = {1, 2, 3};        // from here on, frames carry a table of their own
    if (k % 7 == 0) rec.recorder().Add(p, t);  // the same picture again is nothing new
    rec.recorder().Add(p, t);
    shown.push_back(p);
  }
  const auto end = t + 500ms;
  ASSERT_TRUE(rec.Finish(end, error)) << error;
  EXPECT_EQ(Files("."), std::vector<std::string>{"out.gif"});  // no temporary left

  const Played played = Play("out.gif");
  // Steps of 14 ms are shorter than the 2/100 s a played frame needs, so fewer frames than
  // pictures is expected. The bound only catches a recorder that drops far too many.
  ASSERT_GE(played.frames.size(), 40u);
  // Each frame played is a picture that was shown, later than the one before.
  std::size_t at = 0;
  // The position in shown only moves forward, so a frame that is out of order runs off the end and
  // fails. It stays on the match, which is why repeated frames need the separate comparison with
  // the frame before.
  for (std::size_t i = 0; i < played.frames.size(); ++i) {
    while (at < shown.size() && Seen(shown[at]) != played.frames[i]) ++at;
    ASSERT_LT(at, shown.size()) << "frame " << i << " was never shown, or is out of order";
    if (i > 0) { EXPECT_NE(played.frames[i], played.frames[i - 1]) << "frame " << i; }
    EXPECT_EQ(played.local_table[i], at >= 100) << "frame " << i;
  }
  EXPECT_EQ(played.frames.back(), Seen(shown.back()));
  int total = 0;
  for (std::size_t i = 0; i < played.delays.size(); ++i) {
    if (i + 1 < played.delays.size()) { EXPECT_GE(played.delays[i], 2) << "frame " << i; }
    total += played.delays[i];
  }
  // The run lasts 2100 + 500 = 2600 ms, so 260 is expected. Rounding each 14 ms step to 1 by
  // itself would give only 150 + 50 = 200; delays have to come from rounded points in time.
  EXPECT_EQ(total, (150 * 14 + 500 + 5) / 10);  // the rounding error does not add up
  EXPECT_EQ(played.aspect_byte, 38);            // (38 + 15) / 64 is nearest to 5/6
}

// Leaving the inner scope destroys the recorder without a Finish, which must remove whatever it
// had written. While it runs, files may exist only under names starting with a dot.
TEST_F(Capture, ARecordingHasNoFileUntilItIsFinishedAndNoneWhenDropped) {
  {
    pc::gif::Recorder rec;
    std::string error;
    ASSERT_TRUE(rec.Start(".", Blank(), Clock::now(), error)) << error;
    pc::Picture p = Blank();
    p.pixels[7] = 3;
    rec.Add(p, Clock::now() + 1s);
    for (const std::string& name : Files("."))
      EXPECT_EQ(name.front(), '.') << name << ": a recording under its final name too soon";
  }
  EXPECT_TRUE(Files(".").empty());
  pc::gif::Recorder rec;
  std::string error;
  // An empty picture and a missing folder are both refused by the return value, and the first must
  // also explain itself in the error text.
  EXPECT_FALSE(rec.Start(".", pc::Picture{}, Clock::now(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(rec.Start("no-such-folder", Blank(), Clock::now(), error));
}

TEST_F(Capture, HeadlessBackendRecordsTheFramesAtPeriodSpeed) {
  pc::headless::Options options;
  options.record_gif = "run.gif";
  pc::headless::Install(options);
  pc::SetVideoMode(pc::kMode13h);
  std::vector<std::uint8_t> frame(64000);
  for (int k = 0; k < 70; ++k) {  // one second at period speed
    frame[std::size_t(k)] = std::uint8_t(k + 1);
    pc::CopyToVideoMemory(frame.data(), frame.size());
  }
  // Leaving the graphics mode ends the recording, so the file and the gif_written flag can be
  // checked from here on.
  pc::SetVideoMode(pc::kModeText);
  ASSERT_TRUE(pc::headless::Recorded().gif_written) << pc::headless::Recorded().gif_error;
  const Played played = Play("run.gif");
  ASSERT_FALSE(played.frames.empty());
  int total = 0;
  for (int d : played.delays) total += d;
  EXPECT_EQ(total, 98);  // 70 copies of 14 ms; the last one is shown for its own copy's time
  // That last copy is shown for 1/100 s of the whole, which players would stretch to
  // 1/10 s: it gives its time to the one before, as every picture too short to be seen does.
  for (std::size_t i = 0; i < played.delays.size(); ++i) EXPECT_GE(played.delays[i], 2) << i;
  // Copy 69 set pixel 68 to index 69, and copy 70 would have set pixel 69. The final frame having
  // the first dot but not the second shows that it is the 69th picture: 966 ms rounds to 97,
  // leaving the 70th just 1 of the 98.
  EXPECT_EQ(played.frames.back()[68], pc::DefaultPalette(pc::kMode13h)[69]);
  EXPECT_EQ(played.frames.back()[69], pc::DefaultPalette(pc::kMode13h)[0]);
}

// A delay holds at most 655.35 s; a picture shown longer plays for its whole time all the
// same, as frames that change nothing after it.
TEST_F(Capture, PicturesShownLongerThanADelayCanHoldPlayForTheirWholeTime) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> shown;  // 1/100 s each picture is shown, the last until the end
  };
  const Case cases[] = {
      {"a long one between short ones", {100, 70000, 100}},
      {"paused long, then stopped", {100, 70000}},
      {"exactly what a delay holds", {65535, 100}},
      {"one more than a delay holds", {65536, 100}},
      {"several delays' worth", {200000, 3, 250000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto t0 = Clock::time_point{} + 1h;
    pc::gif::FileRecorder rec("long.gif");
    std::vector<std::vector<pc::Rgb>> want;
    auto t = t0;
    std::string error;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      pc::Picture p = Blank();
      // Each picture starts blank and has its dot in a different place, so neighbours differ and
      // the joining of equal frames below cannot merge two of them.
      p.pixels[i * 1000] = std::uint8_t(i + 1);
      if (i == 0) {
        ASSERT_TRUE(rec.Start(p, t, error)) << error;
      } else {
        rec.recorder().Add(p, t);
      }
      want.push_back(Seen(p));
      t += std::chrono::milliseconds(c.shown[i] * 10);
    }
    ASSERT_TRUE(rec.Finish(t, error)) << error;
    const Played played = Play("long.gif");
    // What a player shows, and for how long: runs of equal frames joined.
    std::vector<std::vector<pc::Rgb>> seen;
    std::vector<std::int64_t> lasted;
    for (std::size_t i = 0; i < played.frames.size(); ++i) {
      // The lower bound also applies to the pieces of a split picture. For 65536, pieces of 65535
      // and 1 would fail here, while 65534 and 2 would pass.
      EXPECT_GE(played.delays[i], 2) << "frame " << i;
      EXPECT_LE(played.delays[i], 65535) << "frame " << i;
      // A long picture is spread over several equal frames, so a new entry starts only when the
      // canvas changes, and the delays of a run are added up to compare with the time asked for.
      if (seen.empty() || seen.back() != played.frames[i]) {
        seen.push_back(played.frames[i]);
        lasted.push_back(0);
      }
      lasted.back() += played.delays[i];
    }
    EXPECT_TRUE(seen == want) << seen.size() << " pictures played of " << want.size();
    EXPECT_EQ(lasted, c.shown);
  }
}

struct ReadPng {
  png_uint_32 w = 0, h = 0;
  int colour_type = -1;
  png_uint_32 phys_x = 0, phys_y = 0;
  std::vector<std::uint8_t> rows;  // bytes as stored
  std::vector<pc::Rgb> palette;
};

// Reads the file with no libpng transformations, so the rows are the stored bytes: one index per
// pixel for an 8-bit palette image, three bytes for RGB. A missing or bad file fails the test, and
// callers check sizes before indexing rows.
ReadPng Load(const std::string& path) {
  ReadPng r;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    ADD_FAILURE() << "no file " << path;
    return r;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point with a nonzero value, so both outcomes
  // reach the cleanup below.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "bad PNG " << path;
  } else {
    png_init_io(png, f);
    png_read_info(png, info);
    r.w = png_get_image_width(png, info);
    r.h = png_get_image_height(png, info);
    r.colour_type = png_get_color_type(png, info);
    int unit = 0;
    // Without a pHYs chunk the two values stay 0. The unit is read but not kept, as the tests only
    // look at the ratio.
    png_get_pHYs(png, info, &r.phys_x, &r.phys_y, &unit);
    png_colorp colours = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &colours, &n) != 0)
      for (int i = 0; i < n; ++i)
        r.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    const std::size_t stride = png_get_rowbytes(png, info);
    r.rows.resize(stride * r.h);
    for (png_uint_32 y = 0; y < r.h; ++y) png_read_row(png, r.rows.data() + y * stride, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return r;
}

TEST_F(Capture, ScreenshotIsTheRawPictureAndItsFourByThreeForm) {
  struct Case {
    std::uint8_t mode;
    png_uint_32 big_w, big_h, block_w, block_h, phys_x, phys_y;
  };
  // Mode 13h grows by 5 x 6, 320 * 5 = 1600 and 200 * 6 = 1200; mode 12h already has square pixels
  // and just doubles to 1280 x 960.
  for (const Case c :
       {Case{pc::kMode13h, 1600, 1200, 5, 6, 6, 5}, Case{pc::kMode12h, 1280, 960, 2, 2, 1, 1}}) {
    SCOPED_TRACE(int(c.mode));
    pc::Picture p = Blank(c.mode);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = std::uint8_t(i * 7 % 16);
    p.dac[3] = {9, 8, 7};
    std::string error;
    // Neither folder exists on the first pass, so saving has to create both levels. The second
    // pass finds number 1 taken and must move on to 2.
    const std::string path = pc::capture::SaveScreenshot(p, "shots/deeper", "prog", error);
    ASSERT_FALSE(path.empty()) << error;
    const std::string stem =
        "shots/deeper/prog-000" + std::to_string(c.mode == pc::kMode13h ? 1 : 2);
    EXPECT_EQ(path, stem + ".png");
    const ReadPng raw = Load(stem + ".png");
    EXPECT_EQ(raw.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(raw.w, png_uint_32(pc::ModeWidth(c.mode)));
    EXPECT_EQ(raw.h, png_uint_32(pc::ModeHeight(c.mode)));
    EXPECT_EQ(raw.rows, p.pixels);
    EXPECT_EQ(raw.palette, std::vector<pc::Rgb>(p.dac.begin(), p.dac.end()));
    EXPECT_EQ(raw.phys_x, c.phys_x);  // pixels per unit: a narrow pixel has more of them
    EXPECT_EQ(raw.phys_y, c.phys_y);
    const ReadPng big = Load(stem + "-4x3.png");
    ASSERT_EQ(big.colour_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(big.w, c.big_w);
    EXPECT_EQ(big.h, c.big_h);
    EXPECT_EQ(big.phys_x, big.phys_y);
    const int w = pc::ModeWidth(c.mode);
    // The steps 7 and 3 share no factor with the block heights 6 and 2 or the widths 5 and 2, so
    // the samples fall on every position within a block without visiting each pixel.
    for (png_uint_32 y = 0; y < big.h; y += 7)
      for (png_uint_32 x = 0; x < big.w; x += 3) {
        // In mode 13h, the point x = 12, y = 21 lies in column 12 / 5 = 2 and row 21 / 6 = 3,
        // which is source pixel 3 * 320 + 2 = 962.
        const pc::Rgb want =
            p.dac[p.pixels[std::size_t(y / c.block_h) * std::size_t(w) + x / c.block_w]];
        const std::uint8_t* got = &big.rows[(std::size_t(y) * big.w + x) * 3];
        ASSERT_EQ((pc::Rgb{got[0], got[1], got[2]}), want) << x << "," << y;
      }
  }
  std::string error;
  EXPECT_EQ(pc::capture::SaveScreenshot(pc::Picture{}, "shots", "prog", error), "");
  EXPECT_FALSE(error.empty());
}

TEST_F(Capture, ScreenshotNeverFollowsASymlinkOrReplacesAFile) {
  fs::create_directory("shots");
  { std::ofstream("precious") << "keep me"; }
  // The target is resolved from the link's own folder, so it is the file written just above. A
  // writer that opened the name and followed the link would destroy its text.
  fs::create_symlink("../precious", "shots/prog-0001.png");
  { std::ofstream("shots/prog-0002-4x3.png") << "someone else's"; }
  std::string error;
  // 0001 is taken by the link; 0002's raw name is free but its twin is not: a number is
  // taken only with both its names, and 0002's raw name is left free.
  EXPECT_EQ(pc::capture::SaveScreenshot(Blank(), "shots", "prog", error), "shots/prog-0003.png")
      << error;
  EXPECT_FALSE(fs::exists("shots/prog-0002.png"));
  EXPECT_TRUE(fs::exists("shots/prog-0003-4x3.png"));
  std::ifstream in("precious");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
  std::ifstream twin("shots/prog-0002-4x3.png");
  std::getline(twin, text);
  EXPECT_EQ(text, "someone else's");
  for (const std::string& name : Files("shots")) EXPECT_NE(name.front(), '.') << name;
}

TEST_F(Capture, AScreenshotWhoseTwinCannotBeNamedLeavesNoHalf) {
  // A folder where the raw name just fits and its twin's name ("-4x3" longer) does not.
  const long name_max = pathconf(".", _PC_NAME_MAX);
  // Also catches the -1 that pathconf gives when there is no limit or it fails, and keeps the
  // subtraction below from wrapping around.
  ASSERT_GT(name_max, 20);
  // With a limit of 255 the program name gets 255 - 9 = 246 letters: the raw file's name is
  // exactly 255 long, the twin's 259.
  const std::string program(std::size_t(name_max) - std::string("-0001.png").size(), 'p');
  std::string error;
  EXPECT_EQ(pc::capture::SaveScreenshot(Blank(), ".", program, error), "");
  EXPECT_NE(error.find(std::strerror(ENAMETOOLONG)), std::string::npos) << error;
  EXPECT_TRUE(Files(".").empty());  // neither the raw file nor a temporary
}

// A capture folder that cannot be used is a message naming it, never an exception: the
// display's thread that takes the capture must go on.
TEST_F(Capture, AFolderThatCannotBeUsedIsNamedInTheMessage) {
  { std::ofstream("file") << "x"; }
  // A link to itself can never be resolved, so any use of it as a folder fails with ELOOP.
  fs::create_symlink("loop", "loop");
  fs::create_directory("locked");
  // Read and write without execute lets the folder be listed but nothing inside it be reached.
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_write);
  const std::string long_name(300, 'n');
  struct Case {
    const char* what;
    std::string folder;
  };
  std::vector<Case> cases = {
      {"a file in the way", "file"},  {"under a file", "file/shots"},
      {"a loop of symlinks", "loop"}, {"under a loop", "loop/shots"},
      {"a name too long", long_name}, {"under a name too long", long_name + "/shots"},
  };
  if (geteuid() != 0) {  // root enters any folder
    cases.push_back({"no search permission", "locked/shots"});
    cases.push_back({"deeper without search permission", "locked/a/b"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // Starts as the wrong answer, as does path below, so a call that throws before assigning fails
    // the value check too.
    bool made = true;
    EXPECT_NO_THROW(made = pc::capture::MakeFolder(c.folder, error));
    EXPECT_FALSE(made);
    EXPECT_NE(error.find(c.folder), std::string::npos) << error;
    error.clear();
    std::string path = "x";
    EXPECT_NO_THROW(path = pc::capture::SaveScreenshot(Blank(), c.folder, "prog", error));
    EXPECT_EQ(path, "");
    EXPECT_NE(error.find(c.folder), std::string::npos) << error;
  }
  fs::permissions("locked", fs::perms::owner_all);
}

// The captures a display owns: what it says of each, and the recording finished at the end.
TEST_F(Capture, ADisplaysCapturesSayWhatBecameOfThem) {
  // A failed start leaves recording off, so in the loop case all three toggles are attempts to
  // start, and each gives the same message.
  fs::create_symlink("loop", "loop");
  const std::string kLoop =
      "cannot make the capture folder loop: " + std::string(std::strerror(ELOOP));
  struct Case {
    std::string folder;
    std::vector<std::string> said;  // in order
  };
  const Case cases[] = {
      {"caps",
       {"prog: recording into caps", "prog: recording saved as caps/prog-0001.gif (2 frames)",
        "prog: recording into caps", "prog: screenshot saved as caps/prog-0001.png",
        "prog: recording saved as caps/prog-0002.gif (1 frames)"}},
      {"loop",
       {"prog: no recording: " + kLoop, "prog: no recording: " + kLoop,
        "prog: no recording: " + kLoop, "prog: no screenshot: " + kLoop}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::vector<std::string> said;
    const auto t0 = Clock::now();
    pc::Picture second = Blank();
    second.pixels[5] = 9;
    {
      // The callback holds a reference to said, which is declared outside this scope and so
      // outlives the object. Closing the scope runs the destructor, whose messages must have
      // arrived before the comparison.
      pc::capture::Captures captures(c.folder, "prog",
                                     [&](const std::string& line) { said.push_back(line); });
      captures.ToggleRecording(Blank(), t0);
      captures.Frame(second, t0 + 1s);
      captures.ToggleRecording(second, t0 + 2s);  // finished
      EXPECT_FALSE(captures.Recording());
      captures.ToggleRecording(second, t0 + 3s);
      captures.Screenshot(second);
      // Destroyed mid-recording: the screenshot is waited for, the recording finished.
    }
    EXPECT_EQ(said, c.said);
  }
  // Pictures and recordings are numbered separately: the screenshot is 0001 although a recording
  // with that number was already there.
  EXPECT_EQ(Files("caps"), (std::vector<std::string>{"prog-0001-4x3.png", "prog-0001.gif",
                                                     "prog-0001.png", "prog-0002.gif"}));
  std::vector<std::string> said;
  pc::capture::Captures captures("caps", "prog",
                                 [&](const std::string& line) { said.push_back(line); });
  captures.Screenshot(pc::Picture{});
  captures.ToggleRecording(pc::Picture{}, Clock::now());
  // Waits for the screenshot, so the list is complete when compared. The recording's refusal comes
  // first although the screenshot was asked for earlier.
  captures.Shutdown();
  EXPECT_EQ(said, (std::vector<std::string>{
                      "prog: no recording: nothing shown yet",
                      "prog: no screenshot: nothing to take a screenshot of in text mode"}));
}

TEST_F(Capture, ABrokenPngIsRefusedWithoutLibpngsOwnWords) {
  pc::Picture p = Blank();
  ASSERT_TRUE(pc::headless::SaveIndexedPng(p, "whole.png"));
  const auto size = fs::file_size("whole.png");
  fs::copy_file("whole.png", "cut.png");
  fs::resize_file("cut.png", size / 2);
  pc::headless::Frame frame;
  // The refusal must come through the return value alone; anything libpng prints by itself would
  // show up in the captured text.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::headless::LoadIndexedPng("cut.png", frame));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each process fills its pictures with its own index, so the contents of a file tell who wrote it.
// Together they must use the numbers 1 to 24 without a gap, 12 each, and both files of a number
// must come from the same process.
TEST_F(Capture, TwoProgramsTakingScreenshotsIntoOneFolderNeverOverwriteEachOther) {
  constexpr int kShots = 12;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      pc::Picture p = Blank();
      std::fill(p.pixels.begin(), p.pixels.end(), std::uint8_t(c + 1));  // whose it is
      int saved = 0;
      for (int i = 0; i < kShots; ++i) {
        std::string error;
        if (!pc::capture::SaveScreenshot(p, "shared", "prog", error).empty()) ++saved;
      }
      // _exit skips destructors and exit handlers, so the child leaves the fixture and the rest of
      // the test to the parent; its result travels in the exit status.
      _exit(saved == kShots ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int of[2] = {0, 0};
  for (int n = 1; n <= 2 * kShots; ++n) {
    const std::string stem = "shared/" + pc::capture::NumberedName("prog", n, "");
    const ReadPng raw = Load(stem + ".png");
    const ReadPng big = Load(stem + "-4x3.png");
    ASSERT_EQ(raw.rows.size(), 64000u) << stem;
    const int owner = raw.rows[0];
    ASSERT_TRUE(owner == 1 || owner == 2) << stem;
    ++of[owner - 1];
    const pc::Rgb c = pc::DefaultPalette(pc::kMode13h)[std::size_t(owner)];
    ASSERT_FALSE(big.rows.empty()) << stem;
    EXPECT_EQ((pc::Rgb{big.rows[0], big.rows[1], big.rows[2]}), c)
        << stem << ": a twin of another's";
  }
  EXPECT_EQ(of[0], kShots);
  EXPECT_EQ(of[1], kShots);
  // 24 numbers with two files each make 48; a leftover temporary would raise the count.
  EXPECT_EQ(Files("shared").size(), std::size_t(4 * kShots));
}

}  // namespace
