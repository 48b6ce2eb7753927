// gallery_record - linked in place of the interactive platform, it makes an example
// program, unchanged, run headless for the gallery: its first graphics mode recorded as
// an animated GIF at period speed, its keys from a script, and the lines it writes
// printed on standard output when it ends.
//
//   GALLERY_GIF=<out.gif> GALLERY_KEYS='<frames>:<key> ...' <example built with it>
//   GALLERY_GIF=<out.gif> PCSIM_REPLAY=<kept.replay> <example built with it>
//
// The gallery's GIFs are made the second way, from the runs kept in docs/replays/ (made
// the first way, with PCSIM_RECORD): the keys then come from the file, every frame checked.
//
// A key is a character code (27 is Esc) or 0/<scan code> for a key read in two parts
// (0/75 is Left); it is waiting once that many frames have been copied in all.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "pc/headless.h"
#include "pc/pc.h"

namespace {

[[noreturn]] void BadScript(const std::string& item) {
  std::fprintf(stderr,
               "gallery_record: GALLERY_KEYS: [%s] is not <frames>:<key> or <frames>:0/<scan>\n",
               item.c_str());
  std::exit(2);
}

int Number(const std::string& text, const std::string& item, int max) {
  std::size_t used = 0;
  int n = -1;
  try {
    n = std::stoi(text, &used);
  } catch (const std::exception&) {}
  if (used != text.size() || n < 0 || n > max) BadScript(item);
  return n;
}

void PrintLines() {
  const pc::headless::Record& r = pc::headless::Recorded();
  for (const std::string& line : r.lines) std::printf("%s\n", line.c_str());
  if (!r.gif_written)
    std::fprintf(stderr, "gallery_record: no GIF written: %s\n", r.gif_error.c_str());
}

}  // namespace

namespace pc {

void UseInteractiveBackend() {
  headless::Options options;
  options.keep_frames = 0;  // the GIF is written as the frames come; nothing else is kept
  options.keep_last_frame = false;
  if (const char* gif = std::getenv("GALLERY_GIF")) options.record_gif = gif;
  headless::Install(options);
  std::istringstream script(std::getenv("GALLERY_KEYS") ? std::getenv("GALLERY_KEYS") : "");
  for (std::string item; script >> item;) {
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) BadScript(item);
    const int frames = Number(item.substr(0, colon), item, 1'000'000);
    const std::string key = item.substr(colon + 1);
    if (key.rfind("0/", 0) == 0)
      headless::QueueKeyAfterFrame(std::size_t(frames), 0,
                                   std::uint8_t(Number(key.substr(2), item, 255)));
    else
      headless::QueueKeyAfterFrame(std::size_t(frames), std::uint8_t(Number(key, item, 255)));
  }
  AtExit(PrintLines);
}

}  // namespace pc
