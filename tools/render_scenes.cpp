// render_scenes - pictures of the twelve scenes, as the window shows them, or their
// golden frames.
//
//   render_scenes --out DIR [--font FILE] [--seed N] [--scale N] [--scene K] [--frames N]
//                 [--gif SECONDS]
//   render_scenes --golden DIR
//
// --gif: each scene as an animated GIF, DIR/sceneNN-<name>.gif, of its first SECONDS at
// period speed (70 frames a second), in place of the picture.
// Pictures: DIR/sceneNN-<name>.png, the frame after each scene's default number of
// frames (or --frames), scaled up with sharp pixels to 4:3. --font takes a font.dat;
// without it the pattern stand-in font is used. --golden writes the lossless golden
// frames (palette indices, DAC as the PNG palette) that tests/golden_test compares.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fontfile/fontfile.h"
#include "graphdemo/demo.h"
#include "pc/png.h"
#include "cli/cli.h"
#include "scene_shots/scene_shots.h"

namespace {

namespace fs = std::filesystem;

constexpr cli::Program kProgram{
    "render_scenes",
    "render_scenes --out DIR [--font FILE] [--seed N] [--scale N] [--scene K] [--frames N]"
    " [--gif SECONDS]\n"
    "render_scenes --golden DIR",
    "Draws the twelve scenes on the headless machine. --out DIR: each scene as a picture,\n"
    "DIR/sceneNN-<name>.png, after its default number of frames (or --frames N), with seed\n"
    "N (default 1), scaled up N times (default 2) with sharp pixels and stretched to 4:3;\n"
    "--font takes a font.dat (without it a stand-in font is used); --scene K draws scene K\n"
    "only; --gif SECONDS makes each scene an animated GIF, DIR/sceneNN-<name>.gif, of its\n"
    "first SECONDS at period speed, in place of the picture. --golden DIR: the lossless\n"
    "golden frames that golden_test compares. DIR is made when it does not exist.\n"};

int Usage(const std::string& why) { return cli::Usage(kProgram, why); }

bool ParseInt(std::string_view text, long min, long max, long& out) {
  const std::string s(text);
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // No default place: a tool run from the top of the tree must not write into it.
  std::string out;
  std::string golden;
  std::string font_path;
  long seed = 1, scale = 2, only_scene = 0, frames = 0, gif_seconds = 0;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (const auto status = cli::Standard(kProgram, arg)) return *status;
    // Every option takes a value; an unknown one is named as such even when last.
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    const std::string_view value = next != nullptr ? next : "";
    bool ok = true;
    if (arg == "--out")
      out = value;
    else if (arg == "--golden")
      golden = value;
    else if (arg == "--font")
      font_path = value;
    else if (arg == "--seed")
      ok = ParseInt(value, 0, 0xFFFFFFFFL, seed);
    else if (arg == "--scale")
      ok = ParseInt(value, 1, 16, scale);
    else if (arg == "--scene")
      ok = ParseInt(value, 1, demo::kSceneCount, only_scene);
    else if (arg == "--frames")
      ok = ParseInt(value, 1, 1000000, frames);
    else if (arg == "--gif")
      ok = ParseInt(value, 1, 60, gif_seconds);
    else
      return Usage("unknown option " + std::string(arg));
    if (next == nullptr) return Usage("missing value after " + std::string(arg));
    ++i;
    if (!ok) return Usage("bad value for " + std::string(arg) + ": " + std::string(value));
  }

  if (out.empty() && golden.empty())
    return Usage("say where the pictures go: --out DIR or --golden DIR");

  try {
    const std::string dir = golden.empty() ? out : golden;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
      std::fprintf(stderr, "render_scenes: cannot make directory %s\n", dir.c_str());
      return 1;
    }

    std::optional<fontfile::FontTable> font = shots::PatternFont();
    if (!font_path.empty() && golden.empty()) {
      fontfile::FontTable table{};
      if (fontfile::ReadFile(font_path, table) != fontfile::ReadResult::kRead) {
        std::fprintf(stderr, "render_scenes: cannot read font file %s\n", font_path.c_str());
        return 1;
      }
      font = table;
    }

    for (int scene = 1; scene <= demo::kSceneCount; ++scene) {
      if (only_scene != 0 && scene != only_scene) continue;
      std::string path;
      bool saved = false;
      if (!golden.empty()) {
        path = (fs::path(dir) / shots::GoldenName(scene)).string();
        saved = pc::SaveIndexedPng(shots::RenderGolden(scene), path);
      } else if (gif_seconds != 0) {
        path = (fs::path(dir) / shots::PictureName(scene, ".gif")).string();
        // 64000-byte copies take 14 ms each at period speed: 1000/14 frames a second.
        const int n = int(gif_seconds * 1000 / 14);
        shots::RenderScene(scene, n, std::uint32_t(seed), font, path);
        saved = true;
      } else {
        const int n = frames != 0 ? int(frames) : shots::DefaultFrames(scene);
        const auto picture = shots::RenderScene(scene, n, std::uint32_t(seed), font);
        path = (fs::path(dir) / shots::PictureName(scene)).string();
        saved = pc::SavePng(picture, path, {int(scale), true});
      }
      if (!saved) {
        std::fprintf(stderr, "render_scenes: cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s\n", path.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_scenes: %s\n", e.what());
    return 1;
  }
  return 0;
}
