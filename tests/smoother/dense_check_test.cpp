// dense_check_test.cpp - SMOOTH method 1 against a dense long-double fit whose R comes from
// quadrature of recursively evaluated B-splines and whose Q comes from the closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "reference_spline.h"
#include "smooth_fixture.h"

namespace flexfit::smoother {
namespace {

using reference::Real;

double rel(double got, Real want) {
  return static_cast<double>(std::abs(got - want) / std::max<Real>(std::abs(want), 1e-300L));
}

TEST(DenseCheck, EveryNorderAgreesWithTheDenseFitOnUnequalWeightedData) {
  double worst_fit = 0, worst_lev = 0, worst_df = 0, worst_gcv = 0, worst_cv = 0;
  double worst_heavy = 0, worst_cv_heavy = 0;
  for (int m = 2; m <= 10; ++m) {
    const testing::Data d = testing::noisy_data(2 * m + 16, 5);
    const int n = d.n(), p = n - m;
    const reference::Dense r = reference::gram(d.x, m);
    const reference::Dense pm = reference::penalty(reference::difference_matrix(d.x, m), d.w);
    Real tr = 0, tp = 0;
    for (int i = 0; i < p; ++i) tr += r(i, i), tp += pm(i, i);
    const double scale = static_cast<double>(tr / tp);
    Real ymax = 0;
    for (double v : d.y) ymax = std::max<Real>(ymax, std::abs(v));
    for (double t : {0.5, 1.0, 1.5}) {
      const double spar = testing::spar_of_t(t, scale);
      testing::Call c;
      c.norder = m, c.spar = spar;
      const testing::Result got = testing::run(d, c);
      ASSERT_EQ(got.ier, 0) << "m=" << m << " t=" << t;
      const reference::Fit want = reference::fit(d.x, d.w, d.y, m, spar);
      SCOPED_TRACE(::testing::Message() << "m=" << m << " t=" << t << " df=" << got.df);
      double fit_err = 0, lev_err = 0;
      for (int i = 0; i < n; ++i) {
        fit_err =
            std::max(fit_err, static_cast<double>(std::abs(got.fitted[i] - want.fitted[i]) / ymax));
        lev_err = std::max(lev_err, rel(got.leverages[i], want.leverages[i]));
      }
      // Towards heavy smoothing (t = 1.5, DF near NORDER) C = R + SPAR P grows ill-conditioned
      // and each leverage is 1 - s with s near 1, so agreement there is only about 1e-7.
      const double tol = t < 1.25 ? 1e-9 : 1e-6;
      EXPECT_LT(fit_err, tol);
      EXPECT_LT(lev_err, tol);
      EXPECT_LT(rel(got.df, want.df), tol);
      EXPECT_LT(rel(got.gcv, want.gcv), tol);
      EXPECT_LT(rel(got.cv, want.cv), 1e-6);  // divides by 1 - leverage: conditioning limits it
      if (t > 1.25) {
        worst_cv_heavy = std::max(worst_cv_heavy, rel(got.cv, want.cv));
        worst_heavy =
            std::max({worst_heavy, fit_err, lev_err, rel(got.df, want.df), rel(got.gcv, want.gcv)});
        continue;
      }
      worst_fit = std::max(worst_fit, fit_err);
      worst_lev = std::max(worst_lev, lev_err);
      worst_df = std::max(worst_df, rel(got.df, want.df));
      worst_gcv = std::max(worst_gcv, rel(got.gcv, want.gcv));
      worst_cv = std::max(worst_cv, rel(got.cv, want.cv));
    }
  }
  std::printf(
      "worst relative disagreement, t 0.5 and 1: fitted %.2e leverages %.2e DF %.2e GCV %.2e CV "
      "%.2e; t 1.5: fitted/leverages/DF/GCV %.2e CV %.2e\n",
      worst_fit, worst_lev, worst_df, worst_gcv, worst_cv, worst_heavy, worst_cv_heavy);
}

}  // namespace
}  // namespace flexfit::smoother
