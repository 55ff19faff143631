// Tests of INTERPCOEF: the linear case, abscissae that do not fit the knots, a zero pivot.
#include "derivatives/interpolation/interpcoef.h"

#include <gtest/gtest.h>

#include <vector>

namespace flexfit::derivatives {
namespace {

// The knot sequence of the derivative estimate for order k.
std::vector<double> knots_for(const std::vector<double>& x, int k) {
  const int n = static_cast<int>(x.size());
  std::vector<double> t(n + k);
  for (int i = 0; i < k; ++i) t[i] = x[0];
  for (int i = k; i < n; ++i) t[i] = x[i - k / 2];
  for (int i = n; i < n + k; ++i) t[i] = x[n - 1];
  return t;
}

TEST(InterpCoefTest, OrderTwoHasUnitDiagonalAndCoefficientsEqualValues) {
  const std::vector<double> x = {0.0, 0.3, 1.1, 1.2, 4.0};
  const std::vector<double> g = {1.5, -2.0, 0.1, 7.0, 3.3};
  const int n = 5;
  const std::vector<double> t = knots_for(x, 2);
  std::vector<double> q(n * 3, -1.0), bcoef(n, -1.0);
  int flag = 0;
  INTERPCOEF<double>(x, g, t, n, 2, q, bcoef, flag);
  ASSERT_EQ(flag, 1);
  EXPECT_EQ(bcoef, g);
  for (int c = 0; c < n; ++c) {
    EXPECT_EQ(q[0 + 3 * c], 0.0);
    EXPECT_EQ(q[1 + 3 * c], 1.0);
    EXPECT_EQ(q[2 + 3 * c], 0.0);
  }
}

TEST(InterpCoefTest, AbscissaOutsideTheKnotsGivesFlagTwo) {
  const std::vector<double> x = {1.0, 2.0, 3.0, 4.0, 5.0};
  const std::vector<double> g = {1, 2, 3, 4, 5};
  const std::vector<double> t = knots_for(x, 3);
  std::vector<double> q(5 * 5), bcoef(5);
  int flag = 0;

  const std::vector<double> below = {0.5, 2.0, 3.0, 4.0, 5.0};  // tau(1) < t(K)
  INTERPCOEF<double>(below, g, t, 5, 3, q, bcoef, flag);
  EXPECT_EQ(flag, 2);

  const std::vector<double> above = {1.0, 2.0, 3.0, 4.0, 5.5};  // tau(n) > t(n + 1)
  INTERPCOEF<double>(above, g, t, 5, 3, q, bcoef, flag);
  EXPECT_EQ(flag, 2);
}

TEST(InterpCoefTest, ZeroFirstPivotGivesFlagThree) {
  // Linear B-spline 1 on the knots 0, 0, 1 vanishes at tau(1) = 1: A(1, 1) = 0.
  const std::vector<double> t = {0.0, 0.0, 1.0, 2.0, 2.0};
  const std::vector<double> tau = {1.0, 1.5, 2.0};
  const std::vector<double> g = {1, 2, 3};
  std::vector<double> q(3 * 3), bcoef(3);
  int flag = 0;
  INTERPCOEF<double>(tau, g, t, 3, 2, q, bcoef, flag);
  EXPECT_EQ(flag, 3);
}

}  // namespace
}  // namespace flexfit::derivatives
