// Tests of FITDERIV: the polyline, polynomial reproduction, one-sided values at knots and at
// the right end, error codes, several curves, and convergence for a smooth function.
#include "derivatives/estimates/fitderiv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace flexfit::derivatives {
namespace {

struct Result {
  std::vector<double> dy;
  int ier;
};

constexpr double kSentinel = -12345.0;

// One curve, evaluated at xarg, with a workspace of exactly the documented size.
Result fitderiv(const std::vector<double>& x, const std::vector<double>& y,
                const std::vector<double>& xarg, int norder, int nderiv) {
  const int n = static_cast<int>(x.size());
  const int narg = static_cast<int>(xarg.size());
  Result r{std::vector<double>(narg, kSentinel), -99};
  std::vector<double> work(n > 0 && norder > 0 ? fitderiv_work_size(n, norder) : 0);
  FITDERIV<double>(n, narg, 1, norder, nderiv, x, y, xarg, r.dy, work, r.ier);
  return r;
}

std::vector<double> irregular_abscissae(int n, double start) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = start + i + 0.3 * std::sin(2.1 * i);
  return x;
}

TEST(FitDerivTest, OrderTwoIsThePolylineThroughThePoints) {
  const std::vector<double> x = {-1.0, 0.25, 0.5, 2.0, 2.125, 7.0};
  const std::vector<double> y = {3.0, -1.0, 0.1, 1e10, -4.5, 0.0};
  Result r = fitderiv(x, y, x, 2, 0);
  ASSERT_EQ(r.ier, 0);
  // At an abscissa the evaluation forms (y * dp) / dp, which may be off by one unit in the
  // last place, never more.
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_LE(std::abs(r.dy[i] - y[i]), std::abs(std::nextafter(y[i], INFINITY) - y[i])) << i;
  }

  std::vector<double> mid;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) mid.push_back(0.5 * (x[i] + x[i + 1]));
  r = fitderiv(x, y, mid, 2, 0);
  ASSERT_EQ(r.ier, 0);
  for (std::size_t i = 0; i < mid.size(); ++i) {
    EXPECT_NEAR(r.dy[i], 0.5 * (y[i] + y[i + 1]), 1e-15 * (std::abs(y[i]) + std::abs(y[i + 1])));
  }
}

TEST(FitDerivTest, SquaresGiveTheirSlope) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  const std::vector<double> y = {1, 4, 9, 16, 25};
  const Result r = fitderiv(x, y, x, 3, 1);
  ASSERT_EQ(r.ier, 0);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(r.dy[i], 2.0 * x[i], 1e-13);
}

// p(x) = sum_{j<K} x^j / j!, so p^(d)(x) = sum_{j<K-d} x^j / j!. The abscissae are centred on
// 0 with spacing near 1, which keeps the high differences well conditioned.
double truncated_exp(double x, int terms) {
  double sum = 0.0, term = 1.0;
  for (int j = 0; j < terms; ++j) {
    sum += term;
    term = term * x / (j + 1);
  }
  return sum;
}

TEST(FitDerivTest, PolynomialsOfDegreeBelowTheOrderAreReproduced) {
  for (int k = 2; k <= 18; ++k) {
    const int n = k + 5;
    const std::vector<double> x = irregular_abscissae(n, -0.5 * (n - 1));
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = truncated_exp(x[i], k);
    std::vector<double> xarg = x;  // the abscissae and points between them
    for (int i = 0; i + 1 < n; ++i) xarg.push_back(0.3 * x[i] + 0.7 * x[i + 1]);
    for (int d = 0; d < k; ++d) {
      const Result r = fitderiv(x, y, xarg, k, d);
      ASSERT_EQ(r.ier, 0);
      for (std::size_t i = 0; i < xarg.size(); ++i) {
        const double want = truncated_exp(xarg[i], k - d);
        // The highest differences of an order-18 interpolant keep about 7 digits.
        const double tol = 1e-6 * std::max(1.0, std::abs(want));
        EXPECT_NEAR(r.dy[i], want, tol) << "K = " << k << ", d = " << d << ", x = " << xarg[i];
      }
    }
  }
}

// Zigzag data that no polynomial piece fits across two intervals.
std::vector<double> kinked(const std::vector<double>& x) {
  std::vector<double> y;
  for (std::size_t i = 0; i < x.size(); ++i)
    y.push_back((i % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.1 * i));
  return y;
}

TEST(FitDerivTest, OrderTwoSlopesTakeTheSegmentOnTheRightAndTheLastOneAtTheEnd) {
  const std::vector<double> x = {0, 1, 3, 4};
  const std::vector<double> y = {0, 1, 5, 4};
  Result r = fitderiv(x, y, x, 2, 1);
  ASSERT_EQ(r.ier, 0);
  EXPECT_EQ(r.dy, (std::vector<double>{1, 2, -1, -1}));
}

// Derivative K-1 is constant on each knot interval and jumps only at knots, so the jumps show
// where the knots are: x(i) (1-based) is an interior knot exactly when K+1-m <= i <= n-m,
// m = K div 2. On every abscissa the value is the one just to the right of it.
TEST(FitDerivTest, HighestDerivativeJumpsExactlyAtTheInteriorKnots) {
  const std::vector<double> x = {0, 0.7, 1.5, 2.0, 3.1, 4.0, 5.2, 6.0, 7.3, 8.1};
  const std::vector<double> y = kinked(x);
  const int n = static_cast<int>(x.size());
  const double h = 1e-7;
  for (int k = 2; k <= 6; ++k) {
    const int m = k / 2;
    for (int i = 2; i <= n - 1; ++i) {  // 1-based interior abscissae
      const double xi = x[i - 1];
      const double at = fitderiv(x, y, {xi}, k, k - 1).dy[0];
      const double right = fitderiv(x, y, {xi + h}, k, k - 1).dy[0];
      const double left = fitderiv(x, y, {xi - h}, k, k - 1).dy[0];
      const double scale = std::max(1.0, std::abs(right));
      EXPECT_NEAR(at, right, 1e-6 * scale) << "K = " << k << ", i = " << i;
      const bool knot = k + 1 - m <= i && i <= n - m;
      if (knot) {
        EXPECT_GT(std::abs(right - left), 1e-3 * scale) << "K = " << k << ", x(" << i << ")";
      } else {
        EXPECT_NEAR(right, left, 1e-6 * scale) << "K = " << k << ", x(" << i << ")";
      }
    }
  }
}

TEST(FitDerivTest, RightEndIsTheLimitFromTheLeft) {
  const std::vector<double> x = {0, 0.7, 1.5, 2.0, 3.1, 4.0, 5.2};
  const std::vector<double> y = kinked(x);
  const double end = x.back();
  for (int k = 2; k <= 5; ++k) {
    for (int d = 0; d < k; ++d) {
      const Result at_end = fitderiv(x, y, {end}, k, d);
      const Result near_end = fitderiv(x, y, {end - 1e-9}, k, d);
      ASSERT_EQ(at_end.ier, 0);
      EXPECT_TRUE(std::isfinite(at_end.dy[0]));
      EXPECT_NEAR(at_end.dy[0], near_end.dy[0], 1e-5 * std::max(1.0, std::abs(near_end.dy[0])))
          << "K = " << k << ", d = " << d;
    }
  }
}

TEST(FitDerivTest, ErrorCodesLeaveTheResultUntouched) {
  struct Case {
    const char* what;
    std::vector<double> x;
    int norder, nderiv, ier;
  };
  const std::vector<double> five = {1, 2, 3, 4, 5};
  const Case cases[] = {
      {"n equal to NORDER", five, 5, 0, 1},
      {"n below NORDER and a bad nderiv: n is tested first", five, 6, 9, 1},
      {"no points", {}, 2, 0, 1},
      {"nderiv equal to NORDER", five, 3, 3, 4},
      {"negative nderiv", five, 3, -1, 4},
      {"NORDER of zero", five, 0, 0, 4},
      {"NORDER above the scratch limit", std::vector<double>(irregular_abscissae(25, 0)), 21, 0, 4},
      {"bad nderiv and equal abscissae: nderiv is tested first", {1, 2, 2, 4, 5}, 3, 5, 4},
      {"two equal abscissae", {1, 2, 2, 4, 5}, 3, 1, 6},
      {"decreasing at the end", {1, 2, 3, 4, 3.5}, 2, 0, 6},
      {"a NaN abscissa", {1, 2, NAN, 4, 5}, 2, 0, 6},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size());
    const std::vector<double> y(n, 1.0);
    std::vector<double> dy(n, kSentinel);
    std::vector<double> work(n > 0 ? fitderiv_work_size(n, 21) : 0, kSentinel);
    const std::vector<double> work_before = work;
    int ier = -99;
    FITDERIV<double>(n, n, 1, c.norder, c.nderiv, c.x, y, c.x, dy, work, ier);
    EXPECT_EQ(ier, c.ier) << c.what;
    EXPECT_EQ(dy, std::vector<double>(n, kSentinel)) << c.what;
    EXPECT_EQ(work, work_before) << c.what << ": knots built before the checks";
  }
}

TEST(FitDerivTest, OneMorePointThanTheOrderSucceeds) {
  for (int k = 2; k <= 18; ++k) {
    const std::vector<double> x = irregular_abscissae(k + 1, -0.5 * k);
    const std::vector<double> y = kinked(x);
    const Result r = fitderiv(x, y, x, k, 0);
    ASSERT_EQ(r.ier, 0) << "K = " << k;
    for (int i = 0; i <= k; ++i) EXPECT_NEAR(r.dy[i], y[i], 1e-9) << "K = " << k;
  }
}

TEST(FitDerivTest, CurvesAreColumnsAndEvaluationPointsNeedNotBeTheAbscissae) {
  const std::vector<double> x = irregular_abscissae(12, 0.0);
  const int n = 12;
  std::vector<double> y(2 * n);
  for (int i = 0; i < n; ++i) {
    y[i] = std::sin(x[i]);
    y[n + i] = x[i] * x[i] * x[i];  // cubic: reproduced by order 4
  }
  const std::vector<double> xarg = {x[0], 2.5, 7.75, x[n - 1]};
  std::vector<double> dy(2 * 4, kSentinel), work(fitderiv_work_size(n, 4));
  int ier = -99;
  FITDERIV<double>(n, 4, 2, 4, 1, x, y, xarg, dy, work, ier);
  ASSERT_EQ(ier, 0);
  const Result first = fitderiv(x, std::vector<double>(y.begin(), y.begin() + n), xarg, 4, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dy[i], first.dy[i]);
    EXPECT_NEAR(dy[4 + i], 3.0 * xarg[i] * xarg[i], 1e-10);
  }

  // No evaluation points: the interpolation still runs and succeeds.
  std::vector<double> none;
  FITDERIV<double>(n, 0, 2, 4, 1, x, y, none, none, work, ier);
  EXPECT_EQ(ier, 0);
}

TEST(FitDerivTest, PointsOutsideTheRangeAreSafe) {
  const std::vector<double> x = irregular_abscissae(14, 0.0);
  const std::vector<double> y = kinked(x);
  for (int k : {2, 3, 4, 10}) {
    const Result r = fitderiv(x, y, {x[0] - 5.0, x[13] + 5.0, -1e300, 1e300, NAN}, k, 1);
    EXPECT_EQ(r.ier, 0);
  }
}

// Independent check: for sin on [0, 3] the derivative d of the interpolant of order K has
// error O(h^(K-d)), so halving the spacing divides the largest error by about 2^(K-d)
// (approached from above while the spacing is still coarse).
TEST(FitDerivTest, DerivativesConvergeAtTheRateOfTheOrder) {
  struct Case {
    int k, d;
  };
  for (const Case c :
       {Case{2, 0}, Case{3, 1}, Case{4, 2}, Case{5, 3}, Case{4, 0}, Case{5, 1}, Case{6, 2}}) {
    std::vector<double> errors;
    for (int n : {25, 50, 100, 200}) {
      std::vector<double> x(n), y(n);
      for (int i = 0; i < n; ++i) {
        x[i] = 3.0 * i / (n - 1);
        y[i] = std::sin(x[i]);
      }
      std::vector<double> xarg;
      for (int i = 0; i <= 1000; ++i) xarg.push_back(3.0 * i / 1000.0);
      const Result r = fitderiv(x, y, xarg, c.k, c.d);
      ASSERT_EQ(r.ier, 0);
      double worst = 0.0;
      for (std::size_t i = 0; i < xarg.size(); ++i) {
        // d-th derivative of sin is sin shifted by d quarter turns.
        const double want = std::sin(xarg[i] + c.d * M_PI / 2.0);
        worst = std::max(worst, std::abs(r.dy[i] - want));
      }
      errors.push_back(worst);
    }
    for (std::size_t i = 0; i + 1 < errors.size(); ++i) {
      const double rate = std::log2(errors[i] / errors[i + 1]);
      EXPECT_GT(rate, (c.k - c.d) - 0.3) << "K = " << c.k << ", d = " << c.d << ", step " << i;
      EXPECT_LT(rate, (c.k - c.d) + 0.75) << "K = " << c.k << ", d = " << c.d << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace flexfit::derivatives
