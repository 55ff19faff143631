// Tests of BSPLVALUES: known values, and nonnegative values that add up to one.
#include "derivatives/interpolation/bsplvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace flexfit::derivatives {
namespace {

TEST(BsplValuesTest, QuadraticOnUniformKnotsAtMidInterval) {
  // Uniform quadratic B-splines at u = 1/2 into their interval: (1-u)^2/2, (1+2u-2u^2)/2, u^2/2.
  const std::vector<double> t = {0, 1, 2, 3, 4, 5};
  std::vector<double> b(3, -1.0);
  BSPLVALUES<double>(t, 3, 2.5, 2, b);
  EXPECT_EQ(b[0], 0.125);
  EXPECT_EQ(b[1], 0.75);
  EXPECT_EQ(b[2], 0.125);
}

TEST(BsplValuesTest, LinearIsTheHatPair) {
  const std::vector<double> t = {0, 0, 1, 3, 3};
  std::vector<double> b(2);
  BSPLVALUES<double>(t, 2, 2.5, 2, b);  // on [1, 3): weights (3 - x)/2 and (x - 1)/2
  EXPECT_DOUBLE_EQ(b[0], 0.25);
  EXPECT_DOUBLE_EQ(b[1], 0.75);
}

// The knots FITDERIV builds: k-fold ends, interior knots from irregular abscissae.
TEST(BsplValuesTest, NonnegativeAndSumToOneForEveryOrder) {
  const int n = 30;
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = i + 0.37 * std::sin(1.7 * i);
  for (int k = 2; k <= kMaxSplineOrder; ++k) {
    if (n <= k) break;
    std::vector<double> t(n + k);
    for (int i = 0; i < k; ++i) t[i] = x[0];
    for (int i = k; i < n; ++i) t[i] = x[i - k / 2];
    for (int i = n; i < n + k; ++i) t[i] = x[n - 1];
    std::vector<double> b(k);
    for (int left = k - 1; left <= n - 1; ++left) {
      for (double frac : {0.0, 0.3, 0.999}) {
        const double xv = t[left] + frac * (t[left + 1] - t[left]);
        BSPLVALUES<double>(t, k, xv, left, b);
        double sum = 0.0;
        for (double v : b) {
          EXPECT_GE(v, 0.0) << "k = " << k << ", left = " << left;
          sum += v;
        }
        EXPECT_NEAR(sum, 1.0, 1e-14 * k) << "k = " << k << ", left = " << left;
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::derivatives
