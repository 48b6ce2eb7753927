// peer_allegro.cpp - the workloads drawn by Allegro 4 into an 8-bit memory bitmap, with
// no display: the palette index is the colour, as in our frame.
//
// Kept in a library of its own: Allegro and SDL2_gfx both export C functions named
// `line` and `polygon`, and neither header may see the other.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cerrno>
#include <cstring>

#include "bench/workloads.h"

namespace bench {
namespace {

BITMAP* frame = nullptr;
BITMAP* video = nullptr;  // stands for video memory: the target of the frame copy

bool Start(std::string& why) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    why = "install_allegro failed";
    return false;
  }
  frame = create_bitmap_ex(8, 320, 200);
  video = create_bitmap_ex(8, 320, 200);
  if (frame == nullptr || video == nullptr) {
    why = "create_bitmap_ex failed";
    return false;
  }
  clear_bitmap(frame);
  clear_bitmap(video);
  return true;
}

void Run(Work w, const Item* items, std::size_t n) {
  const Item* end = items + n;
  BITMAP* b = frame;
  switch (w) {
    case Work::kPixel:
      for (const Item* it = items; it != end; ++it) putpixel(b, it->v[0], it->v[1], it->Index());
      break;
    case Work::kLine:
    case Work::kLine30000:
      for (const Item* it = items; it != end; ++it)
        line(b, it->v[0], it->v[1], it->v[2], it->v[3], it->Index());
      break;
    case Work::kRect:
      for (const Item* it = items; it != end; ++it)
        rect(b, it->v[0], it->v[1], it->v[2], it->v[3], it->Index());
      break;
    case Work::kRectFill:
      for (const Item* it = items; it != end; ++it)
        rectfill(b, it->v[0], it->v[1], it->v[2], it->v[3], it->Index());
      break;
    case Work::kTriFill:
      for (const Item* it = items; it != end; ++it)
        triangle(b, it->v[0], it->v[1], it->v[2], it->v[3], it->v[4], it->v[5], it->Index());
      break;
    case Work::kTri:  // no outlined triangle of its own: three lines
      for (const Item* it = items; it != end; ++it) {
        const int c = it->Index();
        line(b, it->v[0], it->v[1], it->v[2], it->v[3], c);
        line(b, it->v[2], it->v[3], it->v[4], it->v[5], c);
        line(b, it->v[4], it->v[5], it->v[0], it->v[1], c);
      }
      break;
    case Work::kCircle:
    case Work::kCircleR10000:
      for (const Item* it = items; it != end; ++it)
        circle(b, it->v[0], it->v[1], it->v[2], it->Index());
      break;
    case Work::kCircleFill:
    case Work::kCircleFillR1000:
    case Work::kCircleFillR10000:
      for (const Item* it = items; it != end; ++it)
        circlefill(b, it->v[0], it->v[1], it->v[2], it->Index());
      break;
    case Work::kEllipse:
      for (const Item* it = items; it != end; ++it)
        ellipse(b, it->v[0], it->v[1], it->v[2], it->v[3], it->Index());
      break;
    case Work::kEllipseFill:
    case Work::kEllipseFillR1000:
      for (const Item* it = items; it != end; ++it)
        ellipsefill(b, it->v[0], it->v[1], it->v[2], it->v[3], it->Index());
      break;
    case Work::kText:
      for (const Item* it = items; it != end; ++it)
        textout_ex(b, font, kTitle, it->v[0], it->v[1], it->Index(), -1);
      break;
    case Work::kClearCopy:
      for (const Item* it = items; it != end; ++it) {
        clear_bitmap(b);
        blit(b, video, 0, 0, 0, 0, 320, 200);
      }
      break;
    case Work::kScene1:
      for (const Item* it = items; it != end; ++it) {
        clear_bitmap(b);
        for (int k = 0; k < 4; ++k)
          textout_ex(b, font, kWords[k], it->v[2 * k], it->v[2 * k + 1], it->Index(), -1);
        blit(b, video, 0, 0, 0, 0, 320, 200);
      }
      break;
    case Work::kScene2:
      for (const Item* it = items; it != end; ++it) {
        rectfill(b, 2, 2, 319, 198, 49);  // the rows and columns our panel covers
        textout_ex(b, font, kTitle, it->v[0], it->v[1], it->Index(), -1);
        blit(b, video, 0, 0, 0, 0, 320, 200);
        clear_bitmap(b);
      }
      break;
    case Work::kCount: break;
  }
}

void Clear() { clear_bitmap(frame); }

void Picture(std::uint8_t* out) {
  for (int y = 0; y < 200; ++y) std::memcpy(out + 320 * y, frame->line[y], 320);
}

const Library kAllegro{"allegro4", Start, Run, Clear, Picture};

}  // namespace

const Library& Allegro() { return kAllegro; }

}  // namespace bench
