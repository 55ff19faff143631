// accuracy_check.cpp - one analysis as the dialogue runs it, and the bounds it is held to.
#include "accuracy_check.h"

#include <algorithm>
#include <cmath>

#include "derivatives/fitderiv.h"
#include "smoother/smooth.h"

namespace flexfit::reference {
namespace {

double y_scale(const PointSet& s) {
  double big = 0;
  for (double v : s.y) big = std::max(big, std::abs(v));
  return big;
}

// |value - ref| <= bound * |ref|, NaN exactly where ref is NaN.
::testing::AssertionResult near_relative(const char* what, double value, const Real& ref,
                                         double bound) {
  if (isnan(ref)) {
    if (std::isnan(value)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " is " << value << ", reference NaN";
  }
  const Real error = abs(Real(value) - ref);
  if (error <= bound * abs(ref)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " " << value << " off by "
                                       << static_cast<double>(error / abs(ref)) << " relative";
}

}  // namespace

Analysis analyse(const PointSet& s, int norder, int method, double spar, double df, int force) {
  const int n = s.n();
  Analysis a;
  a.fitted.assign(s.x.size(), 0.0);
  a.leverages.assign(s.x.size(), 0.0);
  a.deriv.assign(s.x.size(), 0.0);
  a.spar = spar;
  a.df = df;
  a.mark.force = force;
  std::vector<double> work(static_cast<std::size_t>(
      std::max(smoother::smooth_work_size(n, norder), derivatives::fitderiv_work_size(n, norder))));
  std::vector<smoother::wide> area(derivatives::fitderiv_wide_size(n, norder, 1));
  smoother::SMOOTH(n, 1, norder, s.x, s.w, s.y, a.fitted, a.leverages, a.gcv, a.cv, a.df, a.spar,
                   static_cast<double>(n), work, method, 0, a.ier, area, a.mark);
  derivatives::FITDERIV(n, n, 1, norder, norder - 2, s.x, a.fitted, s.x, a.deriv, work, a.deriv_ier,
                        area, a.mark);
  return a;
}

double fit_error(const PointSet& s, std::span<const double> fitted, const Fit& ref) {
  Real big = 0;
  Real worst = 0;
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    big = std::max(big, abs(ref.fitted[i]));
    worst = std::max(worst, abs(Real(fitted[i]) - ref.fitted[i]));
  }
  if (big == 0) big = y_scale(s);
  return static_cast<double>(worst / big);
}

void expect_within_bounds(const PointSet& s, int norder, const Analysis& ours, const Fit& ref) {
  ASSERT_EQ(ref.ier, 0);
  ASSERT_EQ(ours.ier, 0);
  constexpr double kBound = 1e-10;
  EXPECT_LE(fit_error(s, ours.fitted, ref), kBound) << "fitted values";
  for (std::size_t i = 0; i < ours.leverages.size(); ++i) {
    ASSERT_TRUE(near_relative("leverage", ours.leverages[i], ref.leverages[i], kBound)) << i;
  }
  EXPECT_TRUE(near_relative("DF", ours.df, ref.df, kBound));
  EXPECT_TRUE(near_relative("GCV", ours.gcv, ref.gcv, kBound));
  EXPECT_TRUE(near_relative("CV", ours.cv, ref.cv, kBound));

  int ier = 0;
  const std::vector<Real> exact = derivative(s.x, ref.fitted, norder, norder - 2, ier);
  ASSERT_EQ(ier, 0);
  ASSERT_EQ(ours.deriv_ier, 0);
  Real big = 0;
  Real worst = 0;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    big = std::max(big, abs(exact[i]));
    worst = std::max(worst, abs(Real(ours.deriv[i]) - exact[i]));
  }
  EXPECT_LE(worst, 1e-3 * big) << "derivative of order " << norder - 2 << " off by "
                               << static_cast<double>(worst / big) << " of its largest magnitude";
}

}  // namespace flexfit::reference
