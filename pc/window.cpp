// window.cpp - placeholder until the SDL window lands.
#include "pc/backend.h"
namespace pc {
std::unique_ptr<Backend> MakeWindowBackend() { return nullptr; }
}  // namespace pc
