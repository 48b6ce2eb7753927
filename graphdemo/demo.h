// demo.h - the demonstration program: banners, twelve scenes, each until a key.
#pragma once

#include <array>
#include <cstdint>

namespace demo {

// The whole program run; returns the exit status. main() hands it to pc::Run.
int RunDemo();

// One scene: its start values and one frame (a fixed series of drawing steps that
// shows the frame). The driver repeats the frame until a key is waiting.
struct Scene {
  const char* name;
  bool fill;  // the fill mode in force during the scene's frames
  void (*start)();
  void (*frame)();
};
inline constexpr int kSceneCount = 12;
extern const std::array<Scene, kSceneCount> kScenes;

// The text scenes' state, one instance each.
extern double Angle;
extern std::int16_t CenterX;
extern std::int16_t CenterY;

}  // namespace demo
