// smooth_fit_test.cpp - SMOOTHFIT through SMOOTH method 1: the limits in SPAR, polynomial
// reproduction, the smoother matrix and several response columns.
#include "smoother/band/smooth_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "smooth_fixture.h"

namespace flexfit::smoother {
namespace {

using testing::Call;
using testing::Data;
using testing::noisy_data;
using testing::Result;
using testing::run;
using testing::scale_of;
using testing::spar_of_t;

// With no smoothing the fit is y itself, each leverage is 1 and df is the number of points.
// Residuals and 1 - leverage are then both 0, which leaves the criteria without a value; isnan is
// needed because NaN compares unequal even to itself.
TEST(SmoothFit, ZeroSparReproducesYWithUndefinedCriteria) {
  const Data d = noisy_data(30);
  for (int m : {2, 5, 10}) {
    Call c;
    c.norder = m, c.spar = 0.0;
    const Result r = run(d, c);
    ASSERT_EQ(r.ier, 0);
    EXPECT_EQ(r.fitted, d.y) << m;
    EXPECT_EQ(r.leverages, std::vector<double>(30, 1.0));
    EXPECT_EQ(r.df, 30.0);
    EXPECT_TRUE(std::isnan(r.gcv));
    EXPECT_TRUE(std::isnan(r.cv));
  }
}

TEST(SmoothFit, PolynomialsOfDegreeBelowNorderAreReproduced) {
  for (int m = 2; m <= 10; ++m) {
    Data d = noisy_data(2 * m + 8);
    // Degree m - 1 in a centred variable, so the values stay of order 1..10.
    for (int i = 0; i < d.n(); ++i) {
      const double u = (d.x[i] - d.x[d.n() / 2]) / d.n();
      double v = 0;
      // Horner's scheme with coefficients 1 + 0.5k: for m = 3 this gives 1 + 1.5u + 2u^2.
      for (int k = m - 1; k >= 0; --k) v = v * u + (1.0 + 0.5 * k);
      d.y[i] = v;
    }
    const double r = scale_of(d, m);
    for (double t : {0.2, 1.0, 1.8}) {
      Call c;
      c.norder = m, c.spar = spar_of_t(t, r);
      const Result fit = run(d, c);
      ASSERT_EQ(fit.ier, 0) << "m=" << m << " t=" << t;
      for (int i = 0; i < d.n(); ++i)
        EXPECT_NEAR(fit.fitted[i], d.y[i], 1e-10 * std::abs(d.y[i])) << "m=" << m << " t=" << t;
      // Both criteria are built from residuals, so for a reproduced polynomial only rounding is
      // left in them.
      EXPECT_LT(fit.gcv, 1e-20) << "m=" << m << " t=" << t;
      EXPECT_LT(fit.cv, 1e-16) << "m=" << m << " t=" << t;
    }
  }
}

// Weighted least-squares polynomial of degree m - 1 (weights 1/W), by normal equations in a
// centred and scaled variable, in long double.
std::vector<double> ls_polynomial(const Data& d, int m) {
  const int n = d.n();
  // Maps the range of x to [-1, 1], which keeps the powers, and so the normal equations, well
  // scaled.
  const long double c = (d.x.front() + d.x.back()) / 2, s = (d.x.back() - d.x.front()) / 2;
  std::vector<long double> a(m * m, 0), b(m, 0);
  auto basis = [&](int i, int k) { return std::pow((d.x[i] - c) / s, k); };
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < m; ++k) {
      // Dividing by w makes a large W count less: a point with W = 4 has a quarter of the
      // influence of one with W = 1.
      b[k] += basis(i, k) * d.y[i] / d.w[i];
      for (int l = 0; l < m; ++l) a[k * m + l] += basis(i, k) * basis(i, l) / d.w[i];
    }
  for (int k = 0; k < m; ++k)  // Gauss elimination, no pivoting needed (SPD)
    for (int i = k + 1; i < m; ++i) {
      // Taken before the inner loop, which starts at l = k and clears the entry it is computed
      // from.
      const long double f = a[i * m + k] / a[k * m + k];
      for (int l = k; l < m; ++l) a[i * m + l] -= f * a[k * m + l];
      b[i] -= f * b[k];
    }
  std::vector<long double> coef(m);
  // Back substitution runs from the highest degree down, since each coefficient needs those above
  // it.
  for (int k = m - 1; k >= 0; --k) {
    long double v = b[k];
    for (int l = k + 1; l < m; ++l) v -= a[k * m + l] * coef[l];
    coef[k] = v / a[k * m + k];
  }
  std::vector<double> f(n);
  for (int i = 0; i < n; ++i) {
    long double v = 0;
    for (int k = 0; k < m; ++k) v += coef[k] * basis(i, k);
    f[i] = static_cast<double>(v);
  }
  return f;
}

TEST(SmoothFit, DfFallsFromNToNorderAndTheFitTendsToTheLeastSquaresPolynomial) {
  const Data d = noisy_data(40);
  for (int m : {2, 3, 4}) {
    const double r = scale_of(d, m);
    // Starts above n = 40 so that the first comparison passes even when df is exactly 40.
    double last_df = 41.0;
    // 0.25 is exact in binary, so the loop reaches t = 2.0 and makes nine fits.
    for (double t = 0.0; t <= 2.0; t += 0.25) {
      Call c;
      c.norder = m, c.spar = spar_of_t(t, r);
      const Result fit = run(d, c);
      ASSERT_EQ(fit.ier, 0);
      EXPECT_LT(fit.df, last_df) << "m=" << m << " t=" << t;
      EXPECT_GE(fit.df, m - 1e-6);
      EXPECT_LE(fit.df, 40.0);
      for (double lev : fit.leverages) {
        EXPECT_GT(lev, 0.0);
        EXPECT_LE(lev, 1.0);
      }
      last_df = fit.df;
    }
    Call tiny;
    // The two ends lie outside the loop's range: a very small spar must give nearly n degrees of
    // freedom, a very large one nearly m, with the fit on the least-squares polynomial.
    tiny.norder = m, tiny.spar = spar_of_t(-1.0, r);
    EXPECT_GT(run(d, tiny).df, 39.9) << m;
    Call huge;
    huge.norder = m, huge.spar = spar_of_t(2.6, r);
    const Result flat = run(d, huge);
    EXPECT_NEAR(flat.df, m, 1e-6) << m;
    const std::vector<double> ls = ls_polynomial(d, m);
    for (int i = 0; i < d.n(); ++i) EXPECT_NEAR(flat.fitted[i], ls[i], 1e-6) << "m=" << m;
  }
}

// Columns of the smoother matrix H from unit responses: its diagonal is the leverages, and it
// is symmetric exactly when all weights are equal.
TEST(SmoothFit, SmootherMatrixDiagonalIsTheLeverages) {
  // The fit is linear in y for a fixed spar, so a response that is 1 at point j and 0 elsewhere
  // returns column j of H. Leverages depend on x, w and spar but not on y, so those of the last
  // run serve for the whole diagonal.
  for (bool unit_weights : {true, false}) {
    Data d = noisy_data(16);
    if (unit_weights) std::fill(d.w.begin(), d.w.end(), 1.0);
    const int n = d.n(), m = 3;
    std::vector<double> h(n * n);
    Result any;
    for (int j = 0; j < n; ++j) {
      Data e = d;
      std::fill(e.y.begin(), e.y.end(), 0.0);
      e.y[j] = 1.0;
      Call c;
      c.norder = m, c.spar = 0.05;
      any = run(e, c);
      ASSERT_EQ(any.ier, 0);
      for (int i = 0; i < n; ++i) h[i * n + j] = any.fitted[i];
    }
    double asym = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(h[i * n + i], any.leverages[i], 1e-13);
      for (int j = 0; j < n; ++j) asym = std::max(asym, std::abs(h[i * n + j] - h[j * n + i]));
    }
    // W scales the rows of the correction but not its columns, so unequal weights break the
    // symmetry. The lower bound shows that the weights really reach the fit.
    if (unit_weights)
      EXPECT_LT(asym, 1e-13);
    else
      EXPECT_GT(asym, 1e-3);
  }
}

TEST(SmoothFit, TwoIdenticalColumnsDoubleCvAndHalveGcv) {
  const Data d = noisy_data(30);
  Call one;
  one.norder = 4, one.spar = 10.0;
  const Result a = run(d, one);
  Call two = one;
  two.nvar = 2;
  const Result b = run(d, two);
  ASSERT_EQ(b.ier, 0);
  for (int i = 0; i < 30; ++i) {
    // Fitted columns lie one after the other, so the second starts at offset 30. Equality is exact
    // because both columns use the same factor and the same numbers.
    EXPECT_EQ(b.fitted[i], a.fitted[i]);
    EXPECT_EQ(b.fitted[30 + i], a.fitted[i]);
  }
  EXPECT_EQ(b.df, a.df);
  EXPECT_EQ(b.leverages, a.leverages);
  // cv adds up over the columns, while gcv comes out at half. Neither is a mean per column, so
  // values from runs with different nvar are not directly comparable.
  EXPECT_NEAR(b.cv, 2 * a.cv, 1e-14 * a.cv);
  EXPECT_NEAR(b.gcv, a.gcv / 2, 1e-14 * a.gcv);
}

}  // namespace
}  // namespace flexfit::smoother
