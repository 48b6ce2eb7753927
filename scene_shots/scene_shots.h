// scene_shots.h - one frame of a scene, rendered on the headless machine, for the
// README pictures (tools/render_scenes) and the golden frames (tests/golden_test).
//
// A scene is driven directly through demo::kScenes, set up as the driver sets it up
// (cleared buffer, the scene's fill mode, its start values) on a freshly seeded
// generator, and run for a chosen number of frames; the last frame shown is the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fontfile/fontfile.h"
#include "pc/headless.h"

namespace shots {

// Seed of the golden frames. The frame counts are DefaultFrames().
inline constexpr std::uint32_t kGoldenSeed = 1;

// How many frames each scene runs before its picture is taken (scene 1..12): enough
// to show what the scene does.
int DefaultFrames(int scene);

// File names: "scene01-rotating-words.png" for the pictures (".gif" for recordings),
// "scene01.png" for golden.
std::string PictureName(int scene, const char* suffix = ".png");
std::string GoldenName(int scene);

// A stand-in font for pictures and golden frames when no captured font is at hand:
// every glyph but the space is a 6 x 7 box holding the low eight bits of its code.
fontfile::FontTable PatternFont();

// Renders scene (1..12) after `frames` frames with the generator seeded by `seed`.
// font: the font table to start graphics with, or nullopt for a missing font file.
// gif: a path to record the scene's frames to as an animated GIF, at period speed
// (throws when it cannot be written), or empty.
pc::headless::Frame RenderScene(int scene, int frames, std::uint32_t seed,
                                const std::optional<fontfile::FontTable>& font,
                                const std::string& gif = {});

// The golden frame of a scene: PatternFont, kGoldenSeed, DefaultFrames.
pc::headless::Frame RenderGolden(int scene);

}  // namespace shots
