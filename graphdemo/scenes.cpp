// scenes.cpp - the twelve scenes' start values and frames.
#include "graphdemo/demo.h"
#include "graphlib/graphlib.h"

namespace demo {

double Angle = 0.0;
std::int16_t CenterX = 0;
std::int16_t CenterY = 0;

namespace {
void NoStart() {}
void EmptyFrame() { graph::ShowBuffer(); }
}  // namespace

const std::array<Scene, kSceneCount> kScenes{{
    {"rotating words", true, NoStart, EmptyFrame},
    {"travelling title", true, NoStart, EmptyFrame},
    {"pixels", true, NoStart, EmptyFrame},
    {"lines", true, NoStart, EmptyFrame},
    {"rectangle outlines", false, NoStart, EmptyFrame},
    {"filled rectangles", true, NoStart, EmptyFrame},
    {"filled triangles", true, NoStart, EmptyFrame},
    {"triangle outlines", false, NoStart, EmptyFrame},
    {"circle outlines", false, NoStart, EmptyFrame},
    {"ellipse outlines", false, NoStart, EmptyFrame},
    {"filled circles", true, NoStart, EmptyFrame},
    {"filled ellipses", true, NoStart, EmptyFrame},
}};

}  // namespace demo
