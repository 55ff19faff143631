// qty_unfold_test.cpp - QTY and UNFOLD against the dense difference matrix.
#include "smoother/band/qty_unfold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference_spline.h"
#include "smooth_fixture.h"

namespace flexfit::smoother {
namespace {

// Compares both routines with products formed from the dense difference matrix Q: QTY replaces the
// start of v by Q'y, and UNFOLD turns y into y - spar * W * Q * gamma. Tolerances follow the sum
// of absolute terms, since the differences cancel.
TEST(QtyUnfold, AgreeWithTheDenseDifferenceMatrix) {
  for (int m : {2, 4, 10}) {
    const testing::Data d = testing::noisy_data(2 * m + 6);
    const int n = d.n(), p = n - m;
    const reference::Dense q = reference::difference_matrix(d.x, m);
    std::vector<double> scratch((m + 1) * (m + 1)), coef(m + 1);

    // QTY works in place, so it gets a copy and d.y stays available as the reference.
    std::vector<double> v = d.y;
    QTY<double>(n, m, d.x, v, scratch, coef);
    for (int j = 0; j < p; ++j) {
      long double ref = 0, size = 0;
      for (int i = 0; i < n; ++i) ref += q(i, j) * d.y[i], size += std::abs(q(i, j) * d.y[i]);
      EXPECT_NEAR(v[j], static_cast<double>(ref), 1e-12 * static_cast<double>(size)) << m;
    }
    for (int i = p; i < n; ++i) EXPECT_EQ(v[i], d.y[i]);  // beyond p: untouched

    // UNFOLD subtracts from what f already holds, so f has to start as y. Only the first p entries
    // of gamma are coefficients; the rest stay 0.
    std::vector<double> gamma(n), f = d.y;
    for (int j = 0; j < p; ++j) gamma[j] = std::cos(0.7 * j);
    const double spar = 0.3;
    UNFOLD<double>(n, m, d.x, d.w, gamma, f, spar, scratch, coef);
    for (int i = 0; i < n; ++i) {
      long double qg = 0, size = 0;
      for (int j = 0; j < p; ++j) qg += q(i, j) * gamma[j], size += std::abs(q(i, j) * gamma[j]);
      const long double ref = d.y[i] - spar * d.w[i] * qg;
      EXPECT_NEAR(f[i], static_cast<double>(ref), 1e-12 * (1 + spar * d.w[i] * size)) << m;
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
