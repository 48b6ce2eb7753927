// peer_sdlgfx.cpp - the workloads drawn by SDL2_gfx through SDL's software renderer
// into a 32-bit surface, with no display. Colours are the colour cube's RGB values.
//
// Kept in a library of its own: SDL2_gfx and Allegro both export C functions named
// `line` and `polygon`, and neither header may see the other.
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>

#include <cstring>

#include "bench/workloads.h"

namespace bench {
namespace {

// The renderer draws straight into this surface, and both the frame copy and Picture read it
// directly. It stays null until Start has succeeded, so Run, Clear and Picture depend on that.
SDL_Surface* frame = nullptr;
SDL_Surface* video = nullptr;  // stands for video memory: the target of the frame copy
SDL_Renderer* renderer = nullptr;

// No alpha is kept: every drawing call passes 255, with which SDL2_gfx overwrites pixels instead
// of blending them.
struct Rgb {
  Uint8 r, g, b;
};
Rgb colours[256];  // the colour cube for 0..215; the rest grey, as some palette would be

bool Start(std::string& why) {
  // Draw each call at once rather than queue it, so the timed loop does the drawing.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "0");
  frame = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  video = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  if (frame == nullptr || video == nullptr) {
    why = std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError();
    return false;
  }
  renderer = SDL_CreateSoftwareRenderer(frame);
  if (renderer == nullptr) {
    why = std::string("SDL_CreateSoftwareRenderer: ") + SDL_GetError();
    return false;
  }
  // An index splits into three base-6 digits, each scaled by 51 so that level 5 gives 255. Index
  // 49 has digits 1, 2, 1 and becomes (51, 102, 51).
  for (int i = 0; i < 256; ++i) {
    if (i < 216)
      colours[i] = {Uint8(i / 36 * 51), Uint8(i / 6 % 6 * 51), Uint8(i % 6 * 51)};
    else
      colours[i] = {Uint8(i), Uint8(i), Uint8(i)};
  }
  // This leaves alpha at 0 where Clear writes 255; Picture ignores alpha, so both read back as
  // index 0.
  SDL_FillRect(frame, nullptr, 0);
  return true;
}

// Workloads that share a case differ only in their items. Coordinates and radii are narrowed to
// Sint16, the type SDL2_gfx takes, so item values have to stay within -32768..32767.
void Run(Work w, const Item* items, std::size_t n) {
  const Item* end = items + n;
  SDL_Renderer* r = renderer;
  // The index must be below 256, the size of the table.
  auto C = [](const Item& it) { return colours[it.Index()]; };
  switch (w) {
    case Work::kPixel:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        pixelRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), c.r, c.g, c.b, 255);
      }
      break;
    case Work::kLine:
    case Work::kLine30000:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        lineRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), Sint16(it->v[3]), c.r,
                 c.g, c.b, 255);
      }
      break;
    case Work::kRect:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        rectangleRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), Sint16(it->v[3]),
                      c.r, c.g, c.b, 255);
      }
      break;
    case Work::kRectFill:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        boxRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), Sint16(it->v[3]), c.r, c.g,
                c.b, 255);
      }
      break;
    case Work::kTriFill:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        filledTrigonRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), Sint16(it->v[3]),
                         Sint16(it->v[4]), Sint16(it->v[5]), c.r, c.g, c.b, 255);
      }
      break;
    case Work::kTri:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        trigonRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), Sint16(it->v[3]),
                   Sint16(it->v[4]), Sint16(it->v[5]), c.r, c.g, c.b, 255);
      }
      break;
    case Work::kCircle:
    case Work::kCircleR10000:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        circleRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), c.r, c.g, c.b, 255);
      }
      break;
    case Work::kCircleFill:
    case Work::kCircleFillR1000:
    case Work::kCircleFillR10000:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        filledCircleRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), c.r, c.g, c.b,
                         255);
      }
      break;
    case Work::kEllipse:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        ellipseRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), Sint16(it->v[3]), c.r,
                    c.g, c.b, 255);
      }
      break;
    case Work::kEllipseFill:
    case Work::kEllipseFillR1000:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        filledEllipseRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), Sint16(it->v[2]), Sint16(it->v[3]),
                          c.r, c.g, c.b, 255);
      }
      break;
    case Work::kText:
      for (const Item* it = items; it != end; ++it) {
        const Rgb c = C(*it);
        // Only the glyphs' own pixels are drawn, in SDL2_gfx's font and not the one our library
        // loads.
        stringRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), kTitle, c.r, c.g, c.b, 255);
      }
      break;
    case Work::kClearCopy:
      for (const Item* it = items; it != end; ++it) {
        // SDL_RenderClear fills with the current draw colour, which the SDL2_gfx calls change, so
        // black has to be set again before clearing.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        // The blit reads the surface behind the renderer's back, so earlier drawing must already
        // have landed there and not sit in a queue. It moves 32-bit pixels, 256000 bytes a frame
        // against 64000 for an 8-bit one.
        SDL_BlitSurface(frame, nullptr, video, nullptr);
      }
      break;
    case Work::kScene1:
      for (const Item* it = items; it != end; ++it) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const Rgb c = C(*it);
        // The item holds four x, y pairs: word 3, for example, goes to v[6], v[7].
        for (int k = 0; k < 4; ++k)
          stringRGBA(r, Sint16(it->v[2 * k]), Sint16(it->v[2 * k + 1]), kWords[k], c.r, c.g, c.b,
                     255);
        SDL_BlitSurface(frame, nullptr, video, nullptr);
      }
      break;
    case Work::kScene2:
      for (const Item* it = items; it != end; ++it) {
        // Index 49 is 1 * 36 + 2 * 6 + 1, the colour our library sets with SetColor(1, 2, 1).
        const Rgb p = colours[49];
        boxRGBA(r, 2, 2, 319, 198, p.r, p.g, p.b, 255);  // the rows and columns our panel covers
        const Rgb c = C(*it);
        stringRGBA(r, Sint16(it->v[0]), Sint16(it->v[1]), kTitle, c.r, c.g, c.b, 255);
        SDL_BlitSurface(frame, nullptr, video, nullptr);
        // Clearing comes after the copy, so the finished scene survives only in video and frame
        // ends up black.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
      }
      break;
    case Work::kCount: break;
  }
  // Anything still queued is carried out before returning, so it counts in the timed run and
  // Picture finds it in the surface.
  SDL_RenderFlush(r);
}

void Clear() {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderFlush(renderer);
}

// Back from RGB to the cube index (exact for the cube's colours).
void Picture(std::uint8_t* out) {
  SDL_LockSurface(frame);
  for (int y = 0; y < 200; ++y) {
    // The pitch is in bytes and may exceed 320 * 4, so rows are stepped in bytes before the cast
    // to pixels.
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame->pixels) +
                                                        y * frame->pitch);
    for (int x = 0; x < 320; ++x) {
      const Uint32 p = row[x];
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // (51, 102, 51) gives 1 * 36 + 2 * 6 + 1 = 49. The greys do not come back as themselves: 216
      // / 51 is 4 in each channel, so index 216 returns as 172.
      out[320 * y + x] = std::uint8_t(r / 51 * 36 + g / 51 * 6 + b / 51);
    }
  }
  SDL_UnlockSurface(frame);
}

const Library kSdlGfx{"sdl2_gfx", Start, Run, Clear, Picture};

}  // namespace

// Handing out the table starts nothing; its start function has to be called before the others.
const Library& SdlGfx() { return kSdlGfx; }

}  // namespace bench
