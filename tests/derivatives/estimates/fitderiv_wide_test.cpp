// fitderiv_wide_test.cpp - FITDERIV after a fit in wide or deep: it continues from the unrounded
// fitted values exactly when it is handed that fit, and is the double step otherwise; where
// SMOOTH makes which.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "derivatives/estimates/fitderiv.h"
#include "smoother/smooth.h"

namespace flexfit::derivatives {
namespace {

using smoother::wide;

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  }
  return a.size() == b.size();
}

struct WideFit {
  int n = 0, m = 0;
  std::vector<double> x, w, y, fitted, leverages, work, state_space;
  std::vector<wide> area;
  std::vector<smoother::deep> deep_area;
  smoother::WideMark mark{};
  int ier = 0;
};

// A fit where SMOOTH makes its fit again in wide: NORDER 5 and above, past t = 2 (by the Reinsch
// form up to t = 3, by the state-space form beyond).
WideFit wide_fit(int n, int m, double t = 2.5) {
  WideFit f;
  f.n = n, f.m = m;
  for (int i = 0; i < n; ++i) {
    f.x.push_back(i + 0.3 * std::sin(1.7 * i));
    f.w.push_back(1.0 + i % 2);
    f.y.push_back(std::exp(0.03 * i) + 0.2 * std::sin(5.1 * i));
  }
  f.fitted.resize(n), f.leverages.resize(n);
  f.work.resize(std::max(smoother::smooth_work_size(n, m), fitderiv_work_size(n, m)));
  f.area.resize(fitderiv_wide_size(n, m, 1));
  f.deep_area.resize(smoother::smooth_deep_size(n, m, 1));
  f.state_space.resize(smoother::state_space_work_size(n, 1, m));
  std::vector<double> bands(smoother::smooth_work_size(n, m));
  smoother::ROUGHBAND<double>(n, n - m, m, f.x, bands, false);
  smoother::PENALBAND<double>(n, m, f.x, f.w, bands, false);
  math::Fault fault = math::Fault::none;
  double spar = smoother::spar_of_search_variable(
      t, smoother::spar_scale<double>(n, m, std::span<const double>(bands)), fault);
  double gcv = 0, cv = 0, df = 0;
  smoother::SMOOTH(n, 1, m, f.x, f.w, f.y, f.fitted, f.leverages, gcv, cv, df, spar, n, f.work, 1,
                   0, f.ier, smoother::SmoothArea{f.state_space, f.area, f.deep_area, f.mark});
  return f;
}

std::vector<double> derive(WideFit& f, const std::vector<double>& y, const std::vector<double>& x) {
  std::vector<double> dy(f.n);
  int ier = 0;
  FITDERIV(f.n, f.n, 1, f.m, f.m - 2, x, y, x, dy, f.work, ier, f.area, f.deep_area, f.mark);
  EXPECT_EQ(ier, 0);
  return dy;
}

std::vector<double> derive_in_double(const WideFit& f, const std::vector<double>& y) {
  std::vector<double> dy(f.n), work(fitderiv_work_size(f.n, f.m));
  int ier = 0;
  FITDERIV<double>(f.n, f.n, 1, f.m, f.m - 2, f.x, y, f.x, dy, work, ier);
  return dy;
}

TEST(FitDerivWide, ContinuesFromTheUnroundedFitItIsHanded) {
  for (const auto& [m, t] : {std::pair{5, 2.5}, std::pair{8, 2.5}, std::pair{6, 4.0}}) {
    WideFit f = wide_fit(60, m, t);
    ASSERT_EQ(f.ier, 0);
    ASSERT_EQ(f.mark.holds_fit, 1);
    // The wide step on the unrounded values, rounded once at the end.
    const smoother::WideRegions g = smoother::wide_regions(f.n, f.m, 1);
    const std::vector<wide> unrounded(f.area.begin() + g.fitted, f.area.begin() + g.fitted + f.n);
    std::vector<double> expected(f.n);
    std::vector<wide> work(fitderiv_work_size(f.n, f.m));
    int ier = 0;
    FITDERIV<wide, double>(f.n, f.n, 1, f.m, f.m - 2, f.x, unrounded, f.x, expected, work, ier);
    ASSERT_EQ(ier, 0);

    const std::vector<double> continued = derive(f, f.fitted, f.x);
    EXPECT_TRUE(same_bits(continued, expected)) << m << " " << t;
    EXPECT_FALSE(same_bits(continued, derive_in_double(f, f.fitted))) << m << " " << t;
  }
}

// Anything but the fit the area holds gets the double step: other values (one bit off at one
// point), other abscissae, or a mark that holds no fit.
TEST(FitDerivWide, AnythingElseGetsTheDoubleStep) {
  WideFit f = wide_fit(60, 6);
  ASSERT_EQ(f.mark.holds_fit, 1);

  std::vector<double> nudged = f.fitted;
  nudged[17] = std::nextafter(nudged[17], 1e300);
  EXPECT_TRUE(same_bits(derive(f, nudged, f.x), derive_in_double(f, nudged)));

  std::vector<double> shifted = f.x;
  for (double& v : shifted) v += 1.0;
  std::vector<double> dy(f.n), work(fitderiv_work_size(f.n, f.m));
  int ier = 0;
  FITDERIV<double>(f.n, f.n, 1, f.m, f.m - 2, shifted, f.fitted, shifted, dy, work, ier);
  EXPECT_TRUE(same_bits(derive(f, f.fitted, shifted), dy));

  smoother::WideMark cleared = f.mark;
  cleared.holds_fit = 0;
  std::vector<double> dy_cleared(f.n);
  FITDERIV(f.n, f.n, 1, f.m, f.m - 2, f.x, f.fitted, f.x, dy_cleared, f.work, ier, f.area,
           f.deep_area, cleared);
  EXPECT_TRUE(same_bits(dy_cleared, derive_in_double(f, f.fitted)));
}

// The deep fit at NORDER 9 and 10 far past the start of the search range, continued in deep
// from its unrounded values; anything else gets the double step.
TEST(FitDerivDeep, ContinuesFromTheUnroundedFitItIsHanded) {
  for (const auto& [m, t] : {std::pair{9, 6.5}, std::pair{10, 9.0}, std::pair{10, 25.0}}) {
    WideFit f = wide_fit(60, m, t);
    ASSERT_EQ(f.ier, 0);
    ASSERT_EQ(f.mark.holds_fit, smoother::kHoldsDeepFit);
    const smoother::DeepRegions g = smoother::deep_regions(f.n, f.m, 1);
    const std::vector<smoother::deep> unrounded(f.deep_area.begin() + g.fitted,
                                                f.deep_area.begin() + g.fitted + f.n);
    std::vector<double> expected(f.n);
    std::vector<smoother::deep> work(fitderiv_work_size(f.n, f.m));
    int ier = 0;
    FITDERIV<smoother::deep, double>(f.n, f.n, 1, f.m, f.m - 2, f.x, unrounded, f.x, expected, work,
                                     ier);
    ASSERT_EQ(ier, 0);
    EXPECT_TRUE(same_bits(derive(f, f.fitted, f.x), expected)) << m << " " << t;

    std::vector<double> nudged = f.fitted;
    nudged[30] = std::nextafter(nudged[30], -1e300);
    EXPECT_TRUE(same_bits(derive(f, nudged, f.x), derive_in_double(f, nudged))) << m << " " << t;
  }
}

// Which area SMOOTH fills, at the edges of the rule: deep from NORDER 9 past t = 6, wide from
// NORDER 5 past t = 2 otherwise.
TEST(FitDerivDeep, TheFitIsMadeInDeepOnlyAtTheHighestOrdersNearThePolynomial) {
  struct Case {
    int m;
    double t;
    int holds;
  };
  for (const Case& c :
       {Case{9, 5.9, smoother::kHoldsWideFit}, Case{9, 6.1, smoother::kHoldsDeepFit},
        Case{10, 5.9, smoother::kHoldsWideFit}, Case{10, 6.1, smoother::kHoldsDeepFit},
        Case{8, 12.0, smoother::kHoldsWideFit}, Case{10, 1.5, 0}}) {
    const WideFit f = wide_fit(60, c.m, c.t);
    ASSERT_EQ(f.ier, 0);
    EXPECT_EQ(f.mark.holds_fit, c.holds) << c.m << " " << c.t;
  }
}

// A call that is refused leaves no fit to continue from; nor does one at an order or a t that
// needs no fit in wide.
TEST(FitDerivWide, ARefusedCallOrALowOrderClearsTheMark) {
  WideFit f = wide_fit(60, 6);
  ASSERT_EQ(f.mark.holds_fit, 1);
  std::vector<double> fitted(f.n), leverages(f.n);
  double gcv = 0, cv = 0, df = 0, spar = -1;
  int ier = 0;
  smoother::SMOOTH(f.n, 1, f.m, f.x, f.w, f.y, fitted, leverages, gcv, cv, df, spar, f.n, f.work, 1,
                   0, ier, smoother::SmoothArea{f.state_space, f.area, f.deep_area, f.mark});
  EXPECT_EQ(ier, 4);
  EXPECT_EQ(f.mark.holds_fit, 0);

  WideFit deep = wide_fit(60, 10, 9.0);
  ASSERT_EQ(deep.mark.holds_fit, smoother::kHoldsDeepFit);
  smoother::SMOOTH(deep.n, 1, deep.m, deep.x, deep.w, deep.y, fitted, leverages, gcv, cv, df, spar,
                   deep.n, deep.work, 1, 0, ier,
                   smoother::SmoothArea{deep.state_space, deep.area, deep.deep_area, deep.mark});
  EXPECT_EQ(deep.mark.holds_fit, 0);

  const WideFit low = wide_fit(60, 4);
  ASSERT_EQ(low.ier, 0);
  EXPECT_EQ(low.mark.holds_fit, 0);
  const WideFit early = wide_fit(60, 6, 1.5);
  ASSERT_EQ(early.ier, 0);
  EXPECT_EQ(early.mark.holds_fit, 0);
}

}  // namespace
}  // namespace flexfit::derivatives
