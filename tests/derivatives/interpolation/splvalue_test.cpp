// Tests of SPLVALUE: a spline with known polynomial form, its derivatives, points outside.
#include "derivatives/interpolation/splvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace flexfit::derivatives {
namespace {

// On the knots 0,0,0,1,1,1 the quadratic B-splines are the Bernstein polynomials, so the
// spline with coefficients c is c0 (1-x)^2 + 2 c1 x (1-x) + c2 x^2 everywhere.
TEST(SplValueTest, BernsteinQuadraticAndItsDerivatives) {
  const std::vector<double> t = {0, 0, 0, 1, 1, 1};
  const std::vector<double> c = {1.0, -2.0, 5.0};
  const auto value = [&](double x) {
    return c[0] * (1 - x) * (1 - x) + 2 * c[1] * x * (1 - x) + c[2] * x * x;
  };
  const auto slope = [&](double x) { return 2 * ((c[1] - c[0]) * (1 - x) + (c[2] - c[1]) * x); };
  const double curvature = 2 * (c[2] - 2 * c[1] + c[0]);
  int ilo = 1;
  for (double x : {0.0, 0.25, 0.5, 0.8, 1.0}) {
    EXPECT_NEAR(SPLVALUE<double>(t, c, 3, 3, x, 0, ilo), value(x), 1e-15) << "x = " << x;
    EXPECT_NEAR(SPLVALUE<double>(t, c, 3, 3, x, 1, ilo), slope(x), 1e-14) << "x = " << x;
    EXPECT_NEAR(SPLVALUE<double>(t, c, 3, 3, x, 2, ilo), curvature, 1e-14) << "x = " << x;
  }
}

// Outside [t(K), t(n+1)] the end piece is extended; with one piece that is the polynomial.
TEST(SplValueTest, PointsOutsideExtendTheEndPiece) {
  const std::vector<double> t = {0, 0, 0, 1, 1, 1};
  const std::vector<double> c = {1.0, -2.0, 5.0};
  const auto value = [&](double x) {
    return c[0] * (1 - x) * (1 - x) + 2 * c[1] * x * (1 - x) + c[2] * x * x;
  };
  int ilo = 1;
  for (double x : {-1.0, -1e-300, 1.5, 3.0}) {
    EXPECT_NEAR(SPLVALUE<double>(t, c, 3, 3, x, 0, ilo), value(x), 1e-13) << "x = " << x;
  }
  EXPECT_TRUE(
      std::isnan(SPLVALUE<double>(t, c, 3, 3, std::numeric_limits<double>::quiet_NaN(), 0, ilo)));
}

// Several pieces: the point outside takes the nearest end piece, not a neighbour's.
TEST(SplValueTest, OutsideSeveralPiecesUsesTheNearestEnd) {
  // Linear spline through (0,0), (1,1), (2,0): hats on 0,0,1,2,2.
  const std::vector<double> t = {0, 0, 1, 2, 2};
  const std::vector<double> c = {0.0, 1.0, 0.0};
  int ilo = 1;
  EXPECT_DOUBLE_EQ(SPLVALUE<double>(t, c, 3, 2, -1.0, 0, ilo), -1.0);
  EXPECT_DOUBLE_EQ(SPLVALUE<double>(t, c, 3, 2, 3.0, 0, ilo), -1.0);
  EXPECT_DOUBLE_EQ(SPLVALUE<double>(t, c, 3, 2, 3.0, 1, ilo), -1.0);
}

}  // namespace
}  // namespace flexfit::derivatives
