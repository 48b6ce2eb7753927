// gif.cpp - recordings through giflib; see pc/gif.h.
#include "pc/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pc::gif {
namespace {

constexpr int kMinDelay = 2;      // 1/100 s; shorter delays are stretched by players
constexpr int kMaxDelay = 65535;  // what the field holds

struct ColourMap {
  explicit ColourMap(const Palette& dac) {
    GifColorType colours[256];
    for (std::size_t i = 0; i < 256; ++i) colours[i] = {dac[i].r, dac[i].g, dac[i].b};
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
  held_ = Held{};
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
  const std::int64_t shown = std::max<std::int64_t>(end_cs - written_cs_, 0);
  written_cs_ = std::max(written_cs_, end_cs);
  if (any_written_ && SameShow(pending_, written_)) {  // the frame before goes on
    held_.delay += shown;
    return;
  }
  Flush();
  const int w = display::Width(pending_), h = display::Height(pending_);
  Rect r{0, 0, w, h};
  if (any_written_ && pending_.dac == written_.dac) {
    r = {w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* a = pending_.pixels.data() + std::size_t(y) * std::size_t(w);
      const std::uint8_t* b = written_.pixels.data() + std::size_t(y) * std::size_t(w);
      if (std::memcmp(a, b, std::size_t(w)) == 0) continue;
      int l = 0, rr = w - 1;
      while (a[l] == b[l]) ++l;
      while (a[rr] == b[rr]) --rr;
      r.x0 = std::min(r.x0, l), r.x1 = std::max(r.x1, rr + 1);
      r.y0 = std::min(r.y0, y), r.y1 = y + 1;
    }
  }
  written_ = pending_;
  any_written_ = true;
  held_ = {true, r, std::max<std::int64_t>(shown, 1)};
}

bool Recorder::PutControl(std::int64_t delay, int transparent) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
  gcb.UserInputFlag = false;
  gcb.DelayTime = int(delay);
  gcb.TransparentColor = transparent;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  return EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
}

void Recorder::Flush() {
  if (!held_.any || failed_) return;
  held_.any = false;
  // A delay holds at most 655.35 s: a picture shown longer is the picture, then frames
  // that change nothing (one pixel, transparent), with the time shared out evenly so that
  // none is too short to be played as written.
  const std::int64_t parts = (held_.delay + kMaxDelay - 1) / kMaxDelay;
  auto part = [&](std::int64_t i) {
    return held_.delay / parts + (i < held_.delay % parts ? 1 : 0);
  };
  const Rect& r = held_.rect;
  const int w = display::Width(written_);
  const bool local = written_.dac != global_;
  std::optional<ColourMap> map;
  if (local) map.emplace(written_.dac);
  // giflib keeps its own copy of the last local table and drops the pointer, unfreed,
  // when an image without one follows: free it first.
  if (!local && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (!PutControl(part(0), NO_TRANSPARENT_COLOR) ||
      EGifPutImageDesc(gif_, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, false,
                       local ? map->map : nullptr) != GIF_OK) {
    Fail();
    return;
  }
  for (int y = r.y0; y < r.y1; ++y) {
    const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(r.x0);
    auto* row = const_cast<GifPixelType*>(written_.pixels.data() + at);  // giflib does not write it
    if (EGifPutLine(gif_, row, r.x1 - r.x0) != GIF_OK) {
      Fail();
      return;
    }
  }
  for (std::int64_t i = 1; i < parts; ++i) {
    GifPixelType nothing = 0;
    if (!PutControl(part(i), 0) || EGifPutImageDesc(gif_, 0, 0, 1, 1, false, nullptr) != GIF_OK ||
        EGifPutLine(gif_, &nothing, 1) != GIF_OK) {
      Fail();
      return;
    }
  }
  ++frames_;
}

void Recorder::Fail() { failed_ = true; }  // the file is dropped at Finish

bool Recorder::Finish(Clock::time_point t, std::string& error) {
  if (!Active()) {
    error = "not recording";
    return false;
  }
  if (!failed_) {
    // The last picture too short to be seen gives way to the one before, as the others
    // give way to the one after: players stretch a delay that short to 1/10 s.
    if (held_.any && Centis(t) - written_cs_ < kMinDelay)
      held_.delay += std::max<std::int64_t>(Centis(t) - written_cs_, 0);
    else
      WritePending(t);
    Flush();
  }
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
