// differential.h - what the differential tests share: the library's frame compared with
// the reference canvas, a readable report of the first difference, a frame inside guard
// bytes, and the fixed seeds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphlib/internal.h"
#include "graphlib/walks.h"
#include "tests/frame_diff.h"
#include "tests/graphlib/reference.h"

namespace differential {

inline constexpr std::uint64_t kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};

// A real exactly as it was passed, for the report of a call.
inline std::string Num(double v) {
  char s[40];
  std::snprintf(s, sizeof s, "%.17g", v);
  return s;
}

// The next call's colour and fill mode, the same on both sides.
inline void SetBoth(ref::RefCanvas& c, std::uint8_t colour, bool fill) {
  c.color = colour;
  graph::CurrentColor = colour;
  c.fill = fill;
  graph::SetFill(fill);
}

// The library's back buffer equals the reference's, or where and how much it differs.
inline ::testing::AssertionResult SameFrame(const ref::RefCanvas& c) {
  if (std::memcmp(graph::BackBuffer, c.buffer.data(), 64000) == 0)
    return ::testing::AssertionSuccess();
  const frames::Difference d = frames::Compare(graph::BackBuffer, c.buffer.data(), 64000);
  return ::testing::AssertionFailure()
         << frames::Describe(d, graph::BackBuffer, c.buffer.data(), 320, "library", "reference");
}

// For its lifetime the library draws into a frame with 4096 guard bytes on each side;
// Intact() says whether any store went past the frame.
class GuardedFrame {
 public:
  GuardedFrame() : block_(64000 + 2 * kGuard, kFill), own_(graph::BackBuffer) {
    graph::BackBuffer = block_.data() + kGuard;
  }
  ~GuardedFrame() { graph::BackBuffer = own_; }
  GuardedFrame(const GuardedFrame&) = delete;
  GuardedFrame& operator=(const GuardedFrame&) = delete;

  ::testing::AssertionResult Intact() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (block_[i] != kFill)
        return ::testing::AssertionFailure()
               << "store before the frame, " << kGuard - i << " bytes";
      if (block_[block_.size() - 1 - i] != kFill)
        return ::testing::AssertionFailure() << "store after the frame, " << kGuard - i << " bytes";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr std::size_t kGuard = 4096;
  static constexpr std::uint8_t kFill = 0xA5;
  std::vector<std::uint8_t> block_;
  std::uint8_t* own_;
};

// Runs body() once with each form of one of the library's choices made at start (the
// store form of long runs, the build of the fast shapes) that this processor has, each
// forced in turn, and afterwards the one chosen at start again; a failure names the form.
template <class Form, class Body>
void WithEachForm(const char* what, const graph::detail::Choice<Form>& choice, Body body) {
  struct Restore {
    const graph::detail::Choice<Form>& choice;
    ~Restore() { choice.use(choice.best()); }
  } const restore{choice};
  for (const Form form : choice) {
    if (!choice.has(form)) continue;
    choice.use(form);
    SCOPED_TRACE(std::string(what) + ": " + choice.name(form));
    body();
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// With each build of the fast shapes this processor runs.
template <class Body>
void WithEachShapeBuild(Body body) {
  WithEachForm("fast shapes", graph::detail::shapeBuilds, body);
}

// With each store form this processor has, each with every build of the fast shapes
// (which store the long runs with it too).
template <class Body>
void WithEachStores(Body body) {
  WithEachShapeBuild([&] { WithEachForm("stores", graph::detail::storeForms, body); });
}

}  // namespace differential
