// displays.h - the displays a real program may get, and their factories. Which one opens
// for each PCSIM_DISPLAY choice, and the order auto tries them in, is the one table in
// displays.cpp.
#pragma once

#include <memory>
#include <string>

#include "pc/core/backend.h"

namespace pc {

// A display's factory answers null when the display cannot open here, and says why in
// `why`.
std::unique_ptr<Backend> MakeWindowBackend(std::string& why);
// Null when standard output is no terminal or TERM is dumb.
std::unique_ptr<Backend> MakeTerminalBackend();
// The no-display backend says once on standard error, at the first switch to graphics,
// that the frames are not shown and why (`why_no_window`; nothing when it is empty).
std::unique_ptr<Backend> MakeNoDisplayBackend(std::string why_no_window);
// What the platform takes when a program chose no backend before its first call.
std::unique_ptr<Backend> MakeFallbackBackend();

}  // namespace pc
