// picture.h (shared) - taking the machine's picture for a display. The Picture itself and
// its conversions are pc/picture.h (installed); both are defined in picture.cpp.
#pragma once

#include <cstdint>

#include "pc/core/machine.h"
#include "pc/picture.h"

namespace pc {

// What a display shows: when the machine changed since `shown_version` (the version of
// the picture a display holds), copies mode, video memory and DAC into `out`, updates
// the version and answers true; otherwise leaves both alone. Takes vga.mutex briefly.
bool TakePicture(Vga& vga, std::uint64_t& shown_version, Picture& out);
// The picture now, whatever a display holds (a screenshot, a test's look at the screen).
Picture CurrentPicture(Vga& vga);

}  // namespace pc
