// picture_series_test.cpp - which parts of a results table are drawn, and when there is a band.
#include "plot/picture/picture_series.h"

#include <gtest/gtest.h>

#include <limits>

namespace flexfit::plot {
namespace {

// Checks how a results table becomes the parts of a picture: the estimate's line, the points, the
// band, the zero line and the notes. Small tables built in memory go through picture_series, and
// the tests look at how many runs each part has and where they break. Values that are nan or
// infinite are the main concern, since they split lines and bands.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

ResultsTable curve(std::vector<ResultsRow> rows) {
  return {ResultsLayout::curve, std::move(rows)};
}

struct BandCase {
  const char* what;
  std::vector<ResultsRow> rows;        // x, y, estimate, lower, upper
  std::vector<std::size_t> band_runs;  // the length of each run of the band; none: no band
  std::size_t notes;
};

// One differing limit anywhere gives a band over all finite points, even those where it has no
// width. In the last case points 2 and 4 lack a finite limit, which leaves three runs of one point
// each.
TEST(PictureSeries, BandOnlyWhereLimitsDifferAndAreFinite) {
  const BandCase cases[] = {
      {"no intervals", {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}}, {}, 0},
      {"t > 0", {{1, 1, 1, 0, 2}, {2, 2, 2, 1, 3}}, {2}, 0},
      {"t < 0: lower above upper", {{1, 1, 1, 2, 0}, {2, 2, 2, 3, 1}}, {2}, 0},
      {"one limit differs", {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2.5}}, {2}, 0},
      {"no limits at all", {{1, 1, 1, kNan, kNan}, {2, 2, 2, -kNan, -kNan}}, {}, 1},
      {"a gap in the limits",
       {{1, 1, 1, 0, 2},
        {2, 2, 2, kNan, kNan},
        {3, 3, 3, 2, 4},
        {4, 4, 4, 3, kInf},
        {5, 5, 5, 4, 6}},
       {1, 1, 1},
       1},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureSeries s = picture_series(curve(c.rows));
    // Has to stop the test on a mismatch, because the loop below indexes band_runs by the band's
    // size.
    ASSERT_EQ(s.band.size(), c.band_runs.size());
    for (std::size_t i = 0; i < s.band.size(); ++i) EXPECT_EQ(s.band[i].size(), c.band_runs[i]);
    EXPECT_EQ(s.notes.size(), c.notes);
    EXPECT_EQ(s.estimate.size(), 1u);
    EXPECT_EQ(s.points.size(), c.rows.size());
  }
}

TEST(PictureSeries, TheNoteSaysWhyThereIsNoBand) {
  const PictureSeries all = picture_series(curve({{1, 1, 1, kNan, kNan}}));
  ASSERT_EQ(all.notes.size(), 1u);
  EXPECT_EQ(all.notes[0].rfind("no band drawn: LOWER and UPPER are nan at every point", 0), 0u);
  // A single nan limit is enough to leave a point out of the band.
  const PictureSeries some = picture_series(curve({{1, 1, 1, 0, 2}, {2, 2, 2, kNan, 3}}));
  ASSERT_EQ(some.notes.size(), 1u);
  EXPECT_EQ(some.notes[0], "no band at 1 of 2 points, where LOWER or UPPER is nan or infinite");
}

// The two bad rows in the middle, one with a nan estimate and one with an infinite x, make one cut
// between x = 1 and x = 3 and leave no empty run.
TEST(PictureSeries, NonFiniteValuesAreLeftOutAndCutTheLine) {
  const PictureSeries s = picture_series(
      curve({{1, 5, 1, 1, 1}, {2, kNan, kNan, kNan, kNan}, {kInf, 5, 5, 5, 5}, {3, 6, 3, 3, 3}}));
  ASSERT_EQ(s.estimate.size(), 2u);
  EXPECT_EQ(s.estimate[0].size(), 1u);
  EXPECT_EQ(s.estimate[1].size(), 1u);
  EXPECT_EQ(s.estimate[1][0].x, 3);
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points[1].y, 6);
  EXPECT_TRUE(s.zero_line.empty());
}

// The line runs from the smallest to the largest x whatever the order of the rows. The point at x
// = 7 has no finite estimate and so does not stretch it: the ends are -1 and 2.
TEST(PictureSeries, DerivativeHasAZeroLineUnderAllItsPoints) {
  const ResultsTable t = {ResultsLayout::derivative,
                          {{2, kNan, 1, 1, 1}, {-1, kNan, 3, 3, 3}, {7, kNan, kNan, kNan, kNan}}};
  const PictureSeries s = picture_series(t);
  EXPECT_TRUE(s.points.empty());
  ASSERT_EQ(s.zero_line.size(), 2u);
  EXPECT_EQ(s.zero_line[0].x, -1);
  EXPECT_EQ(s.zero_line[1].x, 2);
  EXPECT_EQ(s.zero_line[0].y, 0);
  EXPECT_EQ(s.zero_line[1].y, 0);
}

}  // namespace
}  // namespace flexfit::plot
