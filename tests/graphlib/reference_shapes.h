// reference_shapes.h - literal transcriptions of Circle, Ellipse and Triangle, drawing
// through the reference primitives of reference.h onto a RefCanvas. Each one follows the
// wording of the algorithm step by step: every 16-bit operation wrapped where it is made,
// every step walked, every call made, with no shortcut.
//
// The library's own choices for values the rules leave open are written out just as
// plainly: a NaN argument draws nothing; a circle radius keeps the low 16 bits of its
// rounding (an infinite one counts as 0); ellipse radii are limited to 32767 in
// magnitude and the region-2 start value is rounded without a 32-bit limit; triangle
// row counters do not wrap.
#pragma once

#include "tests/graphlib/reference.h"

namespace ref {

void RefCircle(RefCanvas& c, double xc, double yc, double r);
void RefEllipse(RefCanvas& c, double xc, double yc, double rx, double ry);
void RefTriangle(RefCanvas& c, double x1, double y1, double x2, double y2, double x3, double y3);

}  // namespace ref
