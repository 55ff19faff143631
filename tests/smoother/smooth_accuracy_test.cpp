// smooth_accuracy_test.cpp - SMOOTH and the derivative step that follows it, against the same
// procedures at 214 bits, on data sets as users bring them (close pairs of X, merged ties,
// noise): fixed SPAR across the search range and the three searches, NORDER 2 to 10.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "realistic_data.h"
#include "reference_chain.h"
#include "smoother/smooth.h"

namespace flexfit::smoother {
namespace {

using reference::analyse;
using reference::Analysis;
using reference::expect_within_bounds;
using reference::PointSet;
using reference::realistic_data;

// The SPAR of search variable t, with the scale the search itself computes.
double spar_at(const PointSet& s, int m, double t) {
  const int n = s.n();
  std::vector<double> work(static_cast<std::size_t>(smooth_work_size(n, m)));
  ROUGHBAND<double>(n, n - m, m, s.x, work, equal_spacing_indicator(n, s.x));
  PENALBAND<double>(n, m, s.x, s.w, work, equal_spacing_indicator(n, s.x));
  math::Fault fault = math::Fault::none;
  return spar_of_search_variable(t, spar_scale<double>(n, m, work), fault);
}

void check_fixed_spar_grid(const PointSet& s, std::initializer_list<int> orders,
                           std::initializer_list<double> ts) {
  for (int m : orders) {
    for (double t : ts) {
      SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", t " + std::to_string(t));
      const double spar = spar_at(s, m, t);
      const Analysis ours = analyse(s, m, 1, spar, 0);
      expect_within_bounds(s, m, ours, reference::smooth(s.x, s.w, s.y, m, 1, spar, 0));
    }
  }
}

// Method 1 across the search range, at every order: no singular system, every value within its
// bound, derivative orders 0 to 8.
TEST(SmoothAccuracy, FixedSparAcrossTheRangeAtEveryOrder) {
  for (std::uint64_t seed : {11u, 12u}) {
    check_fixed_spar_grid(realistic_data(seed, 110), {2, 3, 4, 5, 6, 7, 8, 9, 10},
                          {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0});
  }
  check_fixed_spar_grid(realistic_data(13, 320), {2, 3, 4, 5, 6, 7, 8, 9, 10},
                        {0.0, 1.0, 2.0, 2.5, 3.0});
}

TEST(SmoothAccuracy, FixedSparWithAThousandPoints) {
  check_fixed_spar_grid(realistic_data(14, 1150), {4, 10}, {1.0, 2.5});
}

// Both sides of the rule's threshold at every order: SPAR = 0 (double, exact) and the smallest
// positive SPAR (wide), near interpolation where double CV loses everything.
TEST(SmoothAccuracy, EachSideOfTheRuleThresholdAtEveryOrder) {
  const PointSet s = realistic_data(15, 120);
  for (int m = 2; m <= 10; ++m) {
    for (double spar : {0.0, 0x1p-1074}) {
      SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", SPAR " + std::to_string(spar));
      const Analysis ours = analyse(s, m, 1, spar, 0);
      EXPECT_EQ(ours.mark.ran_wide, spar == 0 ? 0 : 1);
      expect_within_bounds(s, m, ours, reference::smooth(s.x, s.w, s.y, m, 1, spar, 0));
    }
  }
}

// Fits that double gets silently wrong (no code, the fitted values or CV off by more than the
// bound) or refuses as singular now come out right.
TEST(SmoothAccuracy, WhatDoubleGotWrongComesOutRight) {
  const PointSet s = realistic_data(16, 300);
  const struct {
    int m;
    double t;
  } cases[] = {{2, 2.0}, {4, 2.0}, {6, 1.5}, {8, 0.25}, {10, 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(s.label + ", NORDER " + std::to_string(c.m) + ", t " + std::to_string(c.t));
    const double spar = spar_at(s, c.m, c.t);
    const reference::Fit ref = reference::smooth(s.x, s.w, s.y, c.m, 1, spar, 0);
    const Analysis on_double = analyse(s, c.m, 1, spar, 0, kForceDouble);
    const double cv = static_cast<double>(ref.cv);
    const bool wrong = on_double.ier != 0 ||
                       reference::fit_error(s, on_double.fitted, ref) > 1e-10 ||
                       !(std::abs(on_double.cv - cv) <= 1e-10 * cv);
    EXPECT_TRUE(wrong) << "double was right here: the case shows nothing";
    expect_within_bounds(s, c.m, analyse(s, c.m, 1, spar, 0), ref);
  }
}

// Near interpolation at high orders CV divides residuals tens of orders below the data by
// leverages' complements as small: the residuals must not come from the rounded fitted values
// (a set where forming them so left wide CV off by 3.5e-4).
TEST(SmoothAccuracy, CvNearInterpolationAtHighOrders) {
  check_fixed_spar_grid(realistic_data(1104, 300), {9, 10}, {-0.5, 0.0, 0.25});
}

// A search against the reference search: the double minimiser on the 214-bit criteria. Where a
// comparison of the two is decided by less than the bound they may part; the returned fit is
// then held to the 214-bit fit at the SPAR it returns.
void check_search(const PointSet& s, int m, int method, double df) {
  SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", method " + std::to_string(method));
  const Analysis ours = analyse(s, m, method, 0, df);
  ASSERT_EQ(ours.ier, 0);
  EXPECT_EQ(ours.mark.ran_wide, 1);
  reference::Fit ref = reference::smooth(s.x, s.w, s.y, m, method, 0, df);
  if (ref.spar != ours.spar) ref = reference::smooth(s.x, s.w, s.y, m, 1, ours.spar, 0);
  expect_within_bounds(s, m, ours, ref);
}

TEST(SmoothAccuracy, SearchesAtEveryOrder) {
  const PointSet s = realistic_data(17, 110);
  for (int m = 2; m <= 10; ++m) {
    for (int method : {2, 3, 4}) check_search(s, m, method, m + 4.0);
  }
}

TEST(SmoothAccuracy, SearchesOnALongerSet) {
  const PointSet s = realistic_data(18, 320);
  for (int m : {3, 6, 10}) {
    for (int method : {2, 3, 4}) check_search(s, m, method, 2.0 * m);
  }
}

TEST(SmoothAccuracy, SearchWithAThousandPoints) {
  check_search(realistic_data(19, 1150), 4, 3, 0);
}

}  // namespace
}  // namespace flexfit::smoother
