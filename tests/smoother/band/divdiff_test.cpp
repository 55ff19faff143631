// divdiff_test.cpp - DIVDIFF against the closed form of divided-difference weights.
#include "smoother/band/divdiff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace flexfit::smoother {
namespace {

TEST(DivDiff, ThreePointsGiveTheSecondDifferenceWeights) {
  const std::vector<double> x = {1.0, 1.5, 3.5};  // h1 = 0.5, h2 = 2
  std::vector<double> d(3), scratch(9, 123.0);    // scratch contents must not matter
  DIVDIFF<double>(3, x, d, scratch);
  EXPECT_DOUBLE_EQ(d[0], 2.0);
  EXPECT_DOUBLE_EQ(d[1], -2.5);
  EXPECT_DOUBLE_EQ(d[2], 0.5);
}

TEST(DivDiff, MatchesClosedFormAndAnnihilatesLowDegreePolynomials) {
  for (int k = 3; k <= 11; ++k) {
    std::vector<double> x(k);
    // The sine moves a gap by at most 0.6, so the points stay strictly increasing and no product
    // below is 0.
    for (int i = 0; i < k; ++i) x[i] = 2.0 + i + 0.3 * std::sin(1.7 * i);  // unequal gaps
    std::vector<double> d(k), scratch(k * k);
    DIVDIFF<double>(k, x, d, scratch);
    for (int c = 0; c < k; ++c) {
      long double prod = 1;
      for (int l = 0; l < k; ++l)
        if (l != c) prod *= static_cast<long double>(x[c]) - x[l];
      const double ref = static_cast<double>((x[k - 1] - x[0]) / prod);
      EXPECT_NEAR(d[c], ref, 1e-12 * std::abs(ref)) << "k=" << k << " c=" << c;
    }
    // Degree below k - 1: 0. Degree k - 1 with leading coefficient 1: x(k) - x(1).
    for (int deg = 0; deg <= k - 1; ++deg) {
      long double s = 0, scale = 0;
      for (int c = 0; c < k; ++c) {
        s += d[c] * std::pow(static_cast<long double>(x[c]), deg);
        // The terms cancel almost completely for low degrees, so the tolerance follows the sum of
        // their sizes, not the tiny result.
        scale += std::abs(d[c] * std::pow(static_cast<long double>(x[c]), deg));
      }
      const double expect = deg == k - 1 ? x[k - 1] - x[0] : 0.0;
      EXPECT_NEAR(static_cast<double>(s), expect, 1e-12 * static_cast<double>(scale))
          << "k=" << k << " degree " << deg;
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
