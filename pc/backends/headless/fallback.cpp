// fallback.cpp - where there is no terminal to fall back on (the web page), a
// program that chose no backend runs on the headless one.
#include "pc/core/displays.h"
#include "pc/headless.h"

namespace pc {

std::unique_ptr<Backend> MakeFallbackBackend() { return headless::MakeBackend(); }

}  // namespace pc
