// scene_shots.cpp - see scene_shots.h.
#include "scene_shots/scene_shots.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "graphdemo/demo.h"
#include "graphlib/graphlib.h"

namespace shots {
namespace {

namespace fs = std::filesystem;

// StartGraphics reads font.dat from the current directory; give it one of our own in a
// private directory, so that a font.dat where the tool runs is neither read nor touched.
class FontDirectory {
 public:
  explicit FontDirectory(const std::optional<fontfile::FontTable>& font) {
    // mkdtemp overwrites the six X's with the name it picked, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/scene-shots-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    dir_ = pattern;
    // With no font the directory stays empty, which is how a missing font file is presented to
    // StartGraphics.
    if (font && !fontfile::WriteFile((dir_ / fontfile::kFileName).string(), *font))
      throw std::runtime_error("cannot write the font file");
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~FontDirectory() {
    // The error_code forms keep the destructor from throwing. The old directory is restored first,
    // so that the process is not standing in the directory being removed.
    std::error_code ec;
    fs::current_path(home_, ec);
    fs::remove_all(dir_, ec);
  }
  FontDirectory(const FontDirectory&) = delete;
  FontDirectory& operator=(const FontDirectory&) = delete;

 private:
  fs::path dir_;
  fs::path home_;
};

}  // namespace

// `scene` counts from 1 and must lie in 1..kSceneCount, since scene - 1 is used as the index
// unchecked. Scene 3, for example, reads kFrames[2] and runs 3000 frames.
int DefaultFrames(int scene) {
  static constexpr int kFrames[demo::kSceneCount] = {40, 30, 3000, 60, 40, 40,
                                                     30, 30, 25,   40, 8,  25};
  return kFrames[scene - 1];
}

std::string PictureName(int scene, const char* suffix) {
  std::string name = demo::kScenes[scene - 1].name;
  for (char& c : name)
    if (c == ' ') c = '-';
  char prefix[16];
  // Two digits keep the names in scene order when sorted: "scene02-" comes before "scene12-".
  std::snprintf(prefix, sizeof prefix, "scene%02d-", scene);
  return prefix + name + suffix;
}

std::string GoldenName(int scene) {
  char name[16];
  std::snprintf(name, sizeof name, "scene%02d.png", scene);
  return name;
}

// Code 32 keeps its zeroed glyph and so stays blank. The others get a frame on first index 0 and 5
// and second index 0 and 6, with the code's bits inside it.
fontfile::FontTable PatternFont() {
  fontfile::FontTable font{};
  for (int c = 0; c < 256; ++c) {
    if (c == ' ') continue;
    fontfile::Glyph& g = font[c];
    for (int i = 0; i <= 5; ++i) g[i][0] = g[i][6] = 1;
    for (int i = 0; i <= 6; ++i) g[0][i] = g[5][i] = 1;
    // Bits 0-3 go to g[1..4][2] and bits 4-7 to g[1..4][4]. Code 65 has bits 0 and 6 set, so it
    // marks g[1][2] and g[3][4].
    for (int bit = 0; bit < 8; ++bit)
      if (c & (1 << bit)) g[1 + bit % 4][2 + bit / 4 * 2] = 1;
    g[7][7] = 2;  // not ink: only a word of exactly 1 draws
  }
  return font;
}

pc::headless::Frame RenderScene(int scene, int frames, std::uint32_t seed,
                                const std::optional<fontfile::FontTable>& font,
                                const std::string& gif) {
  if (scene < 1 || scene > demo::kSceneCount) throw std::invalid_argument("no such scene");
  if (frames < 1) throw std::invalid_argument("a scene shows at least one frame");
  pc::headless::Options options;
  options.seed = seed;
  options.keep_frames = 0;  // only the latest frame is kept
  options.keep_last_frame = true;
  if (!gif.empty()) options.record_gif = fs::absolute(gif).string();  // the scene runs elsewhere
  pc::headless::Install(options);
  if (!font) pc::headless::QueueKeys(" ");  // the key the missing-font message waits for

  pc::Randomize();
  {
    // The scratch directory lives only for this block: StartGraphics runs inside it, and the scene
    // itself runs back in the caller's directory.
    FontDirectory dir(font);
    graph::StartGraphics();
  }
  const demo::Scene& s = demo::kScenes[scene - 1];
  graph::ClearBuffer();
  graph::SetFill(s.fill);
  s.start();
  for (int k = 0; k < frames; ++k) s.frame();
  // Taken as a copy while graphics are still on. Because `frames` is at least 1, the picture is
  // one the scene's own frame step has had its turn at.
  pc::headless::Frame picture = pc::headless::Recorded().frames.back();
  graph::StopGraphics();  // ends the recording
  // Meaningful only after StopGraphics, which finishes the GIF.
  if (!gif.empty() && !pc::headless::Recorded().gif_written)
    throw std::runtime_error("cannot record " + gif + ": " + pc::headless::Recorded().gif_error);
  return picture;
}

pc::headless::Frame RenderGolden(int scene) {
  return RenderScene(scene, DefaultFrames(scene), kGoldenSeed, PatternFont());
}

}  // namespace shots
