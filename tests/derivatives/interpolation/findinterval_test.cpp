// Tests of FINDINTERVAL: the interval table, and results that do not depend on the starting
// index the caller keeps.
#include "derivatives/interpolation/findinterval.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace flexfit::derivatives {
namespace {

struct Interval {
  int left;
  int mflag;
};

// The table written out directly: a linear scan, with no remembered state.
Interval reference_interval(const std::vector<double>& t, double x) {
  const int last = static_cast<int>(t.size()) - 1;
  if (x < t[0]) return {0, -1};
  if (x >= t[last]) {
    int left = 0;
    for (int i = last - 1; i >= 0; --i) {
      if (t[i] < t[last]) {
        left = i;
        break;
      }
    }
    return {left, x == t[last] ? 0 : 1};
  }
  int left = 0;
  for (int i = 0; i < last; ++i) {
    if (t[i] <= x) left = i;
  }
  return {left, 0};
}

// A search started from ilo, which is left where the search ended (1: a fresh start).
Interval find(const std::vector<double>& t, double x, int& ilo) {
  Interval r{-7, -7};
  FINDINTERVAL<double>(t, static_cast<int>(t.size()), x, r.left, r.mflag, ilo);
  return r;
}

Interval find(const std::vector<double>& t, double x) {
  int ilo = 1;
  return find(t, x, ilo);
}

// Knots with a triple knot at each end and a double knot inside.
const std::vector<double> kKnots = {0, 0, 0, 1, 2, 2, 3, 4, 4, 4};

TEST(FindIntervalTest, TableOfCases) {
  struct Case {
    double x;
    int left;
    int mflag;
  };
  const Case cases[] = {
      {-1.0, 0, -1},               // below the first knot
      {0.0, 2, 0},                 // on the multiple left end knot: the interval on its right
      {0.5, 2, 0},   {1.0, 3, 0},  // interior knot: the piece that starts there
      {2.0, 5, 0},                 // double interior knot: the last of the two
      {2.5, 5, 0},   {3.0, 6, 0},
      {3.999, 6, 0}, {4.0, 6, 0},  // right end: last nonempty interval, limit from the left
      {5.0, 6, 1},                 // beyond the right end
  };
  for (const Case& c : cases) {
    const Interval r = find(kKnots, c.x);
    EXPECT_EQ(r.left, c.left) << "x = " << c.x;
    EXPECT_EQ(r.mflag, c.mflag) << "x = " << c.x;
  }
}

// Every point of a long sequence, visited in orders that make the search start from far
// away, near by, or from an index left by a sequence of another length.
TEST(FindIntervalTest, ResultDoesNotDependOnTheRememberedIndex) {
  std::vector<double> long_knots;
  for (int i = 0; i < 5; ++i) long_knots.push_back(0.0);
  // Irregular steps, with a double knot at every fifth.
  for (int i = 1; i < 300; ++i) {
    const double knot = 0.01 * i + 1e-4 * (i % 3);
    long_knots.push_back(knot);
    if (i % 5 == 0) long_knots.push_back(knot);
  }
  for (int i = 0; i < 5; ++i) long_knots.push_back(long_knots.back() + (i == 0 ? 1.0 : 0.0));

  std::vector<double> points;
  for (int i = -20; i <= 3200; i += 7) points.push_back(i * 0.001);
  for (double k : long_knots) points.push_back(k);

  // One starting index kept across every call, as an evaluation run keeps it.
  int ilo = 1;
  const auto check_all = [&](const std::vector<double>& order) {
    for (double x : order) {
      const Interval want = reference_interval(long_knots, x);
      const Interval got = find(long_knots, x, ilo);
      ASSERT_EQ(got.left, want.left) << "x = " << x;
      ASSERT_EQ(got.mflag, want.mflag) << "x = " << x;
      // A call on a short sequence moves the index far from where it was.
      const Interval s = find(kKnots, x, ilo);
      const Interval s_want = reference_interval(kKnots, x);
      ASSERT_EQ(s.left, s_want.left) << "short, x = " << x;
      ASSERT_EQ(s.mflag, s_want.mflag) << "short, x = " << x;
    }
  };
  check_all(points);
  std::vector<double> reversed(points.rbegin(), points.rend());
  check_all(reversed);
  std::vector<double> jumping;
  for (std::size_t i = 0; i < points.size(); ++i) {
    jumping.push_back(points[(i * 131) % points.size()]);
  }
  check_all(jumping);
}

TEST(FindIntervalTest, DegenerateSequences) {
  const std::vector<double> one = {5.0};
  EXPECT_EQ(find(one, 4.0).left, 0);
  EXPECT_EQ(find(one, 4.0).mflag, -1);
  EXPECT_EQ(find(one, 5.0).mflag, 0);
  EXPECT_EQ(find(one, 6.0).left, 0);
  EXPECT_EQ(find(one, 6.0).mflag, 1);

  const std::vector<double> all_equal = {1.0, 1.0, 1.0};
  EXPECT_EQ(find(all_equal, 1.0).left, 0);  // no knot below the last one
  EXPECT_EQ(find(all_equal, 1.0).mflag, 0);

  int left = -7;
  int mflag = -7;
  int ilo = 1;
  FINDINTERVAL<double>(std::span<const double>(), 0, 1.0, left, mflag, ilo);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(mflag, -1);
}

}  // namespace
}  // namespace flexfit::derivatives
