// local_basis_test.cpp - LOCALBASIS against the recursive definition of the B-splines.
#include "smoother/band/local_basis.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "reference_spline.h"

namespace flexfit::smoother {
namespace {

// Draws 2m increasing knots, evaluates the m basis functions at random points of the middle
// interval and compares each with the recursive definition. Inside that interval these m functions
// are the only non-zero ones, so they must also sum to 1.
TEST(LocalBasis, AgreesWithRecursiveBSplinesAndSumsToOne) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> gap(0.1, 2.0), frac(0.0, 1.0);
  for (int m = 2; m <= 10; ++m) {
    std::vector<double> t(2 * m);
    t[0] = -1.0;
    for (int i = 1; i < 2 * m; ++i) t[i] = t[i - 1] + gap(gen);
    const std::vector<reference::Real> tl(t.begin(), t.end());
    for (int rep = 0; rep < 5; ++rep) {
      // The point lies between t(m) and t(m + 1), counted from 1; the last function, j = m - 1,
      // then ends exactly at the final knot t[2m - 1].
      const double xi = t[m - 1] + frac(gen) * (t[m] - t[m - 1]);
      std::vector<double> b(m);
      LOCALBASIS<double>(t, m, xi, b);
      double sum = 0;
      for (int j = 0; j < m; ++j) {
        // b(j) is the B-spline on knots t(j..j+m) (counted from 1).
        const double ref = static_cast<double>(reference::bspline(&tl[j], m, xi));
        EXPECT_NEAR(b[j], ref, 1e-14) << "m=" << m << " j=" << j;
        EXPECT_GE(b[j], 0.0);
        sum += b[j];
      }
      EXPECT_NEAR(sum, 1.0, 1e-14);
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
