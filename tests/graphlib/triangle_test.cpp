// Triangle: fill rows of the general and flat forms (positions advanced before each
// row), the outline over the fill, and corners whose y values are equal or round alike.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "tests/graph_fixture.h"

namespace {

using testing_graph::GraphTest;
using testing_graph::Pixels;
using testing_graph::Row;
using testing_graph::RowOrder;

struct Corners {
  double x1, y1, x2, y2, x3, y3;
};

std::string Show(const Corners& c) {
  return "(" + std::to_string(c.x1) + ", " + std::to_string(c.y1) + "), (" + std::to_string(c.x2) +
         ", " + std::to_string(c.y2) + "), (" + std::to_string(c.x3) + ", " + std::to_string(c.y3) +
         ")";
}

// The six orders in which the same three corners can be given.
std::vector<Corners> Permutations(const Corners& c) {
  std::array<std::pair<double, double>, 3> p = {{{c.x1, c.y1}, {c.x2, c.y2}, {c.x3, c.y3}}};
  std::sort(p.begin(), p.end());
  std::vector<Corners> out;
  do {
    out.push_back({p[0].first, p[0].second, p[1].first, p[1].second, p[2].first, p[2].second});
  } while (std::next_permutation(p.begin(), p.end()));
  return out;
}

Pixels OnRow(const Pixels& lit, int y) {
  Pixels out;
  for (const auto& p : lit)
    if (p.second == y) out.push_back(p);
  return out;
}

class TriangleTest : public GraphTest {
 protected:
  Pixels Draw(bool filled, const Corners& c) {
    graph::ClearBuffer();
    graph::SetFill(filled);
    graph::Triangle(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    return Lit();
  }

  // Each listed fill row, as the columns lo..hi of that row, must show exactly that span
  // together with what the outline alone puts on the row.
  struct FillRow {
    int y, lo, hi;
  };
  void CheckRows(const Corners& c, const std::vector<FillRow>& rows) {
    const Pixels outline = Draw(false, c);
    const Pixels filled = Draw(true, c);
    for (const FillRow& r : rows) {
      Pixels expected = OnRow(outline, r.y);
      for (const auto& p : Row(std::max(r.lo, 1), r.hi, r.y)) expected.push_back(p);
      expected = RowOrder(expected);
      expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
      EXPECT_EQ(OnRow(filled, r.y), expected) << Show(c) << ", row " << r.y;
    }
  }
};

// T = (10,10), M = (30,20), B = (0,40): the long edge is one step ahead on every row,
// the short edge until row 20, where it pauses. Row 21 shows the halves rule: 28.5 -> 28.
TEST_F(TriangleTest, GeneralFormRows) {
  for (const Corners& c : Permutations({10, 10, 30, 20, 0, 40}))
    CheckRows(c, {{10, 10, 12},
                  {11, 9, 14},
                  {12, 9, 16},
                  {19, 7, 30},
                  {20, 6, 30},
                  {21, 6, 28},
                  {39, 0, 2},
                  {40, 0, 0}});
}

// The corners are ordered by their real y, but everything else uses the rounded ones:
// yT and yM both round to 10, so the slope T-M stays 0 and the short edge starts at xT.
TEST_F(TriangleTest, GeneralFormWithYValuesRoundingAlike) {
  for (const Corners& c : Permutations({10, 10.2, 30, 10.4, 0, 20}))
    CheckRows(c, {{10, 9, 10}, {11, 7, 8}, {12, 4, 7}, {13, 1, 6}});
}

// Flat forms, every order of the corners (the six cases of the table). With the apex
// below, the shared row and the apex row come from the outline; with the apex above, the
// first fill row is as wide as three pixels, beside the apex, outside the outline.
TEST_F(TriangleTest, FlatFormsInEveryCornerOrder) {
  struct Case {
    Corners corners;
    std::string art;  // columns 9..21, rows 9..16
  };
  const Case cases[] = {
      {{10, 10, 20, 10, 15, 15},
       ".............\n"
       ".###########.\n"
       "..#########..\n"
       "...#######...\n"
       "....#####....\n"
       ".....###.....\n"
       "......#......\n"
       ".............\n"},
      {{10, 15, 20, 15, 15, 10},
       ".............\n"
       ".....###.....\n"
       "....#####....\n"
       "...#######...\n"
       "..#########..\n"
       ".###########.\n"
       ".###########.\n"
       ".............\n"},
  };
  for (const Case& k : cases)
    for (const Corners& c : Permutations(k.corners)) {
      Draw(true, c);
      EXPECT_EQ(Art(9, 9, 13, 8), k.art) << Show(c);
    }
}

// No fill row at all: three equal y, or an apex whose y rounds onto the shared row.
// Also outline mode, whatever the corners: exactly the three Lines.
TEST_F(TriangleTest, OnlyTheOutline) {
  const Corners cases[] = {
      {10, 10, 30, 10, 20, 10},   {10, 10.3, 30, 10.3, 5, 10.3}, {10, 10, 20, 10, 15, 10.3},
      {15, 10.3, 10, 10, 20, 10}, {10, 10, 30, 20, 0, 40},
  };
  for (const Corners& c : cases) {
    graph::ClearBuffer();
    graph::Line(c.x1, c.y1, c.x2, c.y2);
    graph::Line(c.x2, c.y2, c.x3, c.y3);
    graph::Line(c.x3, c.y3, c.x1, c.y1);
    const Pixels lines = Lit();
    EXPECT_EQ(Draw(false, c), lines) << "outline " << Show(c);
    if (c.y1 == c.y2 || c.y2 == c.y3 || c.y1 == c.y3) {
      EXPECT_EQ(Draw(true, c), lines) << "filled " << Show(c) << "\n" << Art(0, 5, 35, 10);
    }
  }
}

TEST_F(TriangleTest, NaNArgumentDrawsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (bool filled : {false, true})
    for (int i = 0; i < 6; ++i) {
      double v[6] = {10, 10, 30, 20, 0, 40};
      v[i] = nan;
      EXPECT_TRUE(Draw(filled, {v[0], v[1], v[2], v[3], v[4], v[5]}).empty())
          << "NaN at argument " << i << (filled ? ", filled" : "");
    }
}

}  // namespace
