// smooth_accuracy_test.cpp - SMOOTH and the derivative step that follows it, against the same
// procedures at high precision, on data sets as users bring them (close pairs of X, merged ties,
// noise): fixed SPAR from interpolation to the polynomial limit, NORDER 2 to 10.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "realistic_data.h"
#include "reference_chain.h"
#include "smooth_fixture.h"
#include "smoother/seed_smooth.h"
#include "smoother/smooth.h"

namespace flexfit::smoother {
namespace {

using reference::analyse;
using reference::Analysis;
using reference::expect_within_bounds;
using reference::PointSet;
using reference::realistic_data;

using reference::spar_at;

// The fit at t against the reference: 214 bits serve t <= 3; past it 405 bits (their agreement
// with 505 bits is its own test below).
void check_fit_at(const PointSet& s, int m, double t) {
  SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", t " + std::to_string(t));
  const double spar = spar_at(s, m, t);
  const Analysis ours = analyse(s, m, 1, spar, 0);
  if (t <= 3) {
    expect_within_bounds(s, m, ours, reference::smooth(s.x, s.w, s.y, m, 1, spar, 0));
  } else {
    expect_within_bounds(s, m, ours,
                         reference::smooth_at<reference::Real400>(s.x, s.w, s.y, m, 1, spar, 0));
  }
}

void check_grid(const PointSet& s, std::initializer_list<int> orders,
                std::initializer_list<double> ts) {
  for (int m : orders) {
    for (double t : ts) check_fit_at(s, m, t);
  }
}

// Method 1 from interpolation to the polynomial limit (DF within 1e-6 NORDER of NORDER by t = 9
// on these sets), at every order: no refused fit, every value within its bound, derivative
// orders 0 to 8. Both formulations and the final fit in wide meet here.
TEST(SmoothAccuracy, FixedSparFromInterpolationToThePolynomialAtEveryOrder) {
  check_grid(realistic_data(11, 110), {2, 3, 4, 5, 6, 7, 8, 9, 10},
             {0.0, 0.25, 0.5, 0.75, 1.0, 2.0, 3.0, 4.0, 5.5, 7.0, 9.0});
  check_grid(realistic_data(13, 320), {2, 4, 6, 8, 10}, {0.0, 0.5, 1.0, 2.5, 4.0, 6.0, 8.0});
}

TEST(SmoothAccuracy, FixedSparWithAThousandPoints) {
  check_grid(realistic_data(14, 1150), {4, 10}, {1.0, 2.5, 5.0, 8.0});
}

// At NORDER 9 and 10 near the polynomial the derivative step magnifies the fitted values' error
// by up to 1e32 (pairs of X 1e-4 apart): on these sets a fit and step in wide left the estimates
// off by 2e-3 to 0.34 of their largest magnitude. 505 bits: the reference's own loss grows
// with t.
struct HighOrderCase {
  PointSet s;
  int m;
  double t;
};

void check_high_orders(const std::vector<HighOrderCase>& cases) {
  for (const HighOrderCase& c : cases) {
    SCOPED_TRACE(c.s.label + ", NORDER " + std::to_string(c.m) + ", t " + std::to_string(c.t));
    const double spar = spar_at(c.s, c.m, c.t);
    const Analysis ours = analyse(c.s, c.m, 1, spar, 0);
    EXPECT_EQ(ours.mark.holds_fit, kHoldsDeepFit);
    expect_within_bounds(
        c.s, c.m, ours,
        reference::smooth_at<reference::Real500>(c.s.x, c.s.w, c.s.y, c.m, 1, spar, 0));
  }
}

TEST(SmoothAccuracy, EighthDerivativeNearThePolynomial) {
  std::vector<HighOrderCase> cases;
  for (std::uint64_t seed : {3013, 3017, 3020}) {
    for (double t : {8.0, 9.0}) cases.push_back({realistic_data(seed, 300), 10, t});
  }
  check_high_orders(cases);
}

TEST(SmoothAccuracy, HighestOrdersNearThePolynomialWithAThousandPoints) {
  check_high_orders({{realistic_data(5011, 1000), 10, 8.0},
                     {realistic_data(5011, 1000), 9, 9.0},
                     {reference::sine_trend_data(3, 1000), 10, 10.0}});
}

// Gaps 1 +- 2e-5: within the seed's equal-spacing tolerance, whose shortcut moved the fitted
// values by 5e-6; the program builds every interval's block.
TEST(SmoothAccuracy, NearlyEqualSpacing) {
  PointSet s;
  unsigned state = 12345;  // a small LCG: the same noise on every platform
  for (int i = 0; i < 200; ++i) {
    state = state * 1103515245u + 12345u;
    s.x.push_back(i + (i % 2) * 2e-5);
    s.y.push_back(std::sin(i / 15.0) + 0.2 * (static_cast<double>(state >> 8) / 16777216.0 - 0.5));
    s.w.push_back(1.0);
    s.counts.push_back(1.0);
  }
  s.label = "gaps 1 +- 2e-5";
  check_grid(s, {2, 4, 10}, {0.5, 1.5, 3.0, 5.0});
}

// Near interpolation at high orders CV divides residuals tens of orders below the data by
// leverages' complements as small: the residuals must not come from the rounded fitted values.
TEST(SmoothAccuracy, CvNearInterpolationAtHighOrders) {
  check_grid(realistic_data(1104, 300), {9, 10}, {-0.5, 0.0, 0.25});
}

// Fits that the seed's double procedure gets silently wrong (no code, the fitted values or CV
// off by more than the bound) or refuses as singular come out right.
TEST(SmoothAccuracy, WhatTheSeedGotWrongComesOutRight) {
  const PointSet s = realistic_data(16, 300);
  const struct {
    int m;
    double t;
  } cases[] = {{2, 2.0}, {4, 2.0}, {6, 1.5}, {8, 0.25}, {10, 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(s.label + ", NORDER " + std::to_string(c.m) + ", t " + std::to_string(c.t));
    const double spar = spar_at(s, c.m, c.t);
    const reference::Fit ref = reference::smooth(s.x, s.w, s.y, c.m, 1, spar, 0);
    testing::Data d{s.x, s.w, s.y};
    testing::Call seed;
    seed.norder = c.m, seed.spar = spar, seed.seed = true;
    const testing::Result on_seed = testing::run(d, seed);
    const double cv = static_cast<double>(ref.cv);
    const bool wrong = on_seed.ier != 0 || reference::fit_error(s, on_seed.fitted, ref) > 1e-10 ||
                       !(std::abs(on_seed.cv - cv) <= 1e-10 * cv);
    EXPECT_TRUE(wrong) << "the seed was right here: the case shows nothing";
    expect_within_bounds(s, c.m, analyse(s, c.m, 1, spar, 0), ref);
  }
}

// The reference itself past t = 3: 405 and 505 bits agree to far below the bounds, at the
// highest order and the largest t the tests use.
TEST(SmoothAccuracy, ReferenceAgreesWithItselfPastTheFirstRange) {
  const PointSet s = realistic_data(13, 320);
  for (double t : {4.0, 9.0}) {
    const double spar = spar_at(s, 10, t);
    const auto a = reference::smooth_at<reference::Real400>(s.x, s.w, s.y, 10, 1, spar, 0);
    const auto b = reference::smooth_at<reference::Real500>(s.x, s.w, s.y, 10, 1, spar, 0);
    ASSERT_EQ(a.ier, 0);
    ASSERT_EQ(b.ier, 0);
    using reference::Real500;
    Real500 worst = 0, big = 0;
    for (std::size_t i = 0; i < a.fitted.size(); ++i) {
      worst = std::max(worst, Real500(abs(Real500(a.fitted[i]) - b.fitted[i])));
      big = std::max(big, Real500(abs(b.fitted[i])));
    }
    EXPECT_LT(static_cast<double>(worst / big), 1e-20) << t;
    EXPECT_LT(static_cast<double>(abs(Real500(a.cv) - b.cv) / b.cv), 1e-20) << t;
    EXPECT_LT(static_cast<double>(abs(Real500(a.df) - b.df) / b.df), 1e-20) << t;
  }
}

}  // namespace
}  // namespace flexfit::smoother
