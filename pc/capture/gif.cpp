// gif.cpp - recordings through giflib; see pc/gif.h.
#include "pc/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pc::gif {
namespace {

constexpr int kMinDelay = 2;         // 1/100 s; shorter delays are stretched by players
constexpr int kMaxDelay = 65535;     // what the field holds

struct ColourMap {
  explicit ColourMap(const Palette& dac) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {dac[i].r, dac[i].g, dac[i].b};
    map = GifMakeMapObject(256, colours);
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
  ColorMapObject* map;
};

bool SameShow(const Picture& a, const Picture& b) {
  return a.mode == b.mode && a.pixels == b.pixels && a.dac == b.dac;
}

}  // namespace

Recorder::~Recorder() {
  if (gif_ != nullptr) {
    int err = 0;
    EGifCloseFile(gif_, &err);
  }
  // file_'s destructor removes the unnamed file.
}

std::int64_t Recorder::Centis(Clock::time_point t) const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - start_).count();
  return (std::max<std::int64_t>(ns, 0) + 5'000'000) / 10'000'000;
}

bool Recorder::Start(const std::string& folder, const Picture& first, Clock::time_point t,
                     std::string& error) {
  if (Active()) {
    error = "already recording";
    return false;
  }
  if (!display::Complete(first)) {
    error = "nothing to record in text mode";
    return false;
  }
  file_ = capture::TempFile::Create(folder, error);
  if (!file_) return false;
  int err = 0;
  gif_ = EGifOpenFileHandle(file_->TakeDescriptor(), &err);  // owns the descriptor now
  if (gif_ == nullptr) {
    error = std::string("cannot start a recording: ") + GifErrorString(err);
    file_.reset();
    return false;
  }
  EGifSetGifVersion(gif_, true);
  failed_ = false;
  global_ = first.dac;
  // The shape of a pixel, for players that heed it: (byte + 15) / 64 is width / height.
  const display::Aspect a = display::PixelAspect(display::Width(first), display::Height(first));
  gif_->AspectByte = GifByteType((64 * a.x + a.y / 2) / a.y - 15);
  {
    ColourMap map(global_);
    if (EGifPutScreenDesc(gif_, display::Width(first), display::Height(first), 8, 0, map.map) !=
        GIF_OK)
      failed_ = true;
  }
  // Loop for ever, as a player is expected to.
  static const unsigned char kApp[] = "NETSCAPE2.0";
  static const unsigned char kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, kApp) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
    failed_ = true;
  any_written_ = false;
  written_ = Picture{};
  pending_ = first;
  start_ = pending_since_ = t;
  written_cs_ = 0;
  frames_ = 0;
  return true;
}

void Recorder::Add(const Picture& picture, Clock::time_point t) {
  if (!Active() || SameShow(picture, pending_)) return;
  if (picture.mode != pending_.mode || !display::Complete(picture)) return;  // the caller ends it
  if (Centis(t) - written_cs_ >= kMinDelay) {
    WritePending(t);
    pending_since_ = t;
  }
  pending_ = picture;  // too short to be seen on its own: the newer picture takes its place
}

void Recorder::WritePending(Clock::time_point end) {
  if (failed_) return;
  const std::int64_t end_cs = Centis(end);
  if (any_written_ && SameShow(pending_, written_)) return;  // its time goes to the next frame
  const int w = display::Width(pending_), h = display::Height(pending_);
  int x0 = 0, y0 = 0, x1 = w, y1 = h;  // the rectangle written, [x0, x1) x [y0, y1)
  if (any_written_ && pending_.dac == written_.dac) {
    x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* a = pending_.pixels.data() + std::size_t(y) * std::size_t(w);
      const std::uint8_t* b = written_.pixels.data() + std::size_t(y) * std::size_t(w);
      if (std::memcmp(a, b, std::size_t(w)) == 0) continue;
      int l = 0, r = w - 1;
      while (a[l] == b[l]) ++l;
      while (a[r] == b[r]) --r;
      x0 = std::min(x0, l), x1 = std::max(x1, r + 1);
      y0 = std::min(y0, y), y1 = y + 1;
    }
  }
  const std::int64_t delay = std::clamp<std::int64_t>(end_cs - written_cs_, 1, kMaxDelay);
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
  gcb.UserInputFlag = false;
  gcb.DelayTime = int(delay);
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  const bool local = pending_.dac != global_;
  std::optional<ColourMap> map;
  if (local) map.emplace(pending_.dac);
  // giflib keeps its own copy of the last local table and drops the pointer, unfreed,
  // when an image without one follows: free it first.
  if (!local && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_OK ||
      EGifPutImageDesc(gif_, x0, y0, x1 - x0, y1 - y0, false, local ? map->map : nullptr) !=
          GIF_OK) {
    Fail();
    return;
  }
  for (int y = y0; y < y1; ++y) {
    const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x0);
    auto* row = const_cast<GifPixelType*>(pending_.pixels.data() + at);  // giflib does not write it
    if (EGifPutLine(gif_, row, x1 - x0) != GIF_OK) {
      Fail();
      return;
    }
  }
  written_cs_ += delay;
  written_ = pending_;
  any_written_ = true;
  ++frames_;
}

void Recorder::Fail() { failed_ = true; }  // the file is dropped at Finish

bool Recorder::Finish(Clock::time_point t, std::string& error) {
  if (!Active()) {
    error = "not recording";
    return false;
  }
  if (!failed_) WritePending(t);
  int err = 0;
  const bool closed = EGifCloseFile(gif_, &err) == GIF_OK;  // also closes the descriptor
  gif_ = nullptr;
  if (failed_ || !closed) {
    error = "cannot write the recording (" + std::string(GifErrorString(err)) + ")";
    file_.reset();
    return false;
  }
  return true;
}

bool FileRecorder::Finish(Clock::time_point t, std::string& error) {
  if (!recorder_.Finish(t, error)) return false;
  if (!recorder_.File()->ReplaceAs(path_)) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace pc::gif
