// driver.cpp - the program run: opening banner, a key, graphics, the twelve scenes with
// the key hand-over between them, text mode, closing banner.
#include "graphdemo/demo.h"
#include "graphlib/graphlib.h"
#include "pc/pc.h"

namespace demo {

namespace {
constexpr const char* kTitle = "Zozuvar Unit v1.0 Demonstration";

// Frame loop: at least one frame, then one more for as long as no key waits.
void RunFrames(const Scene& scene) {
  do { scene.frame(); } while (!pc::KeyPressed());
}
}  // namespace

int RunDemo() {
  pc::Randomize();
  pc::WriteLine("");
  pc::WriteLine(kTitle);
  pc::ReadKey();
  graph::StartGraphics();

  // Scene 1: start values, then the fill mode; no hand-over (the banner key is read).
  kScenes[0].start();
  graph::SetFill(kScenes[0].fill);
  RunFrames(kScenes[0]);

  for (int i = 1; i < kSceneCount; ++i) {
    const Scene& scene = kScenes[i];
    // Hand-over: an empty buffer, and the key that ended the last scene consumed.
    graph::ClearBuffer();
    pc::ReadKey();
    if (scene.fill != kScenes[i - 1].fill) graph::SetFill(scene.fill);
    scene.start();
    RunFrames(scene);
  }

  graph::StopGraphics();  // the key that ended scene 12 stays unread
  pc::WriteLine("");
  pc::WriteLine(kTitle);
  return 0;
}

}  // namespace demo
