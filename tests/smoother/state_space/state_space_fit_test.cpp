// state_space_fit_test.cpp - the state-space fit against the high-precision reference across the
// whole range of t, in double and in wide, and its edges: SPAR = 0, the error codes, the scale of
// the data, several columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "state_space_check.h"
#include "state_space_reference.h"

namespace flexfit::smoother {
namespace {

using reference::Real;
using reference::Real400;
using reference::Real500;
using testing::FitErrors;
using testing::PointSet;

constexpr double kBound = 1e-10;  // every quantity, in the measure of FitErrors
// The same bound for wide, scaled by the ratio of the two precisions (2^-112 / 2^-52).
constexpr double kWideBound = 1e-10 * 0x1p-60;

::testing::AssertionResult within(const FitErrors& e, double bound) {
  if (e.fit <= bound && e.lev <= bound && e.df <= bound && e.gcv <= bound && e.cv <= bound)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "fitted " << e.fit << ", leverages " << e.lev << ", DF "
                                       << e.df << ", GCV " << e.gcv << ", CV " << e.cv;
}

// The fit in F at search variable t against the reference: 214 bits up to t = 3, 405 bits
// beyond, where the 505-bit fit must agree with it far inside the bound.
template <class F>
void check_at(const PointSet& s, int m, double t, double bound) {
  SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", t " + std::to_string(t));
  const double spar = testing::spar_at(s, m, t);
  const testing::StateSpaceResult<F> ours = testing::state_space<F>(s, m, spar);
  ASSERT_EQ(ours.ier, 0);
  if (t <= 3) {
    const reference::FitOf<Real> ref = testing::exact_reference_at<Real>(s.x, s.w, s.y, m, spar);
    ASSERT_EQ(ref.ier, 0);
    EXPECT_TRUE(within(testing::errors(ours, ref), bound));
  } else {
    const auto r400 = testing::exact_reference_at<Real400>(s.x, s.w, s.y, m, spar);
    const auto r500 = testing::exact_reference_at<Real500>(s.x, s.w, s.y, m, spar);
    ASSERT_EQ(r400.ier, 0);
    ASSERT_EQ(r500.ier, 0);
    ASSERT_TRUE(within(testing::reference_gap(r400, r500), 1e-40)) << "the references part";
    EXPECT_TRUE(within(testing::errors(ours, r400), bound));
  }
}

// t = 0, step, 2 step, ... up to the first grid point where DF is within 1e-6 m of m.
template <class F>
void check_range(const PointSet& s, std::initializer_list<int> orders, double step, double bound) {
  for (int m : orders) {
    const double end = testing::polynomial_end(s, m, step);
    for (int k = 0; k * step <= end + 1e-9; ++k) check_at<F>(s, m, k * step, bound);
  }
}

// Data as users bring them: uneven x with close pairs, ties merged into weights w != 1.
TEST(StateSpaceFit, DoubleAcrossTheRangeAtEveryOrder) {
  check_range<double>(reference::realistic_data(21, 330), {2, 4, 6, 8, 10}, 1.0, kBound);
  check_range<double>(reference::realistic_data(22, 130), {3, 5, 7, 9}, 1.0, kBound);
}

// Gaps 1 +- 2e-5, which the band builders' equal-spacing shortcut would take for equal.
TEST(StateSpaceFit, DoubleWithNearlyEqualGaps) {
  check_range<double>(testing::nearly_equal_data(23, 300), {2, 4, 6, 10}, 1.0, kBound);
}

TEST(StateSpaceFit, DoubleWithAThousandPoints) {
  const PointSet s = reference::realistic_data(24, 1100);
  for (int m : {4, 10}) {
    for (double t : {0.0, 2.0, 4.0, testing::polynomial_end(s, m, 1.0)})
      check_at<double>(s, m, t, kBound);
  }
}

// The wide instantiation to its own precision.
TEST(StateSpaceFit, WideAcrossTheRange) {
  check_range<wide>(reference::realistic_data(25, 130), {2, 4, 6, 10}, 2.0, kWideBound);
}

// Where the reference is too slow, double against wide (accurate far beyond double, above).
TEST(StateSpaceFit, DoubleAgainstWideForLargeN) {
  const struct { int m, observations; } cases[] = {{2, 100000}, {3, 20000}, {4, 20000}};
  for (const auto& c : cases) {
    const PointSet s = reference::realistic_data(26, c.observations);
    for (double t : {1.5, testing::polynomial_end(s, c.m, 1.0)}) {
      SCOPED_TRACE(s.label + ", NORDER " + std::to_string(c.m) + ", t " + std::to_string(t));
      const double spar = testing::spar_at(s, c.m, t);
      const auto d = testing::state_space<double>(s, c.m, spar);
      const auto w = testing::state_space<wide>(s, c.m, spar);
      ASSERT_EQ(d.ier, 0);
      ASSERT_EQ(w.ier, 0);
      reference::FitOf<Real> as_ref;
      for (wide v : w.fitted) as_ref.fitted.push_back(testing::real_of<Real>(v));
      for (wide v : w.leverages) as_ref.leverages.push_back(testing::real_of<Real>(v));
      as_ref.gcv = testing::real_of<Real>(w.gcv);
      as_ref.cv = testing::real_of<Real>(w.cv);
      as_ref.df = testing::real_of<Real>(w.df);
      EXPECT_TRUE(within(testing::errors(d, as_ref), kBound));
    }
  }
}

// SPAR = 0 is interpolation: the data themselves, every leverage 1, DF = n, GCV and CV 0/0.
TEST(StateSpaceFit, SparZeroGivesTheData) {
  const PointSet s = reference::realistic_data(27, 60);
  const auto r = testing::state_space<double>(s, 3, 0.0);
  ASSERT_EQ(r.ier, 0);
  EXPECT_EQ(r.fitted, s.y);
  for (double h : r.leverages) EXPECT_EQ(h, 1.0);
  EXPECT_EQ(r.df, s.n());
  EXPECT_TRUE(std::isnan(r.gcv));
  EXPECT_TRUE(std::isnan(r.cv));
}

// Each code, with the outputs left as they were.
TEST(StateSpaceFit, ErrorCodesLeaveTheOutputs) {
  const PointSet base = reference::realistic_data(28, 60);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PointSet huge_y = base, glued = base, tiny_x = base;
  huge_y.y[7] = std::numeric_limits<double>::infinity();
  glued.x[0] = 0;  // a gap of the least double, beyond what the interval rows can hold
  glued.x[1] = std::numeric_limits<double>::denorm_min();
  for (double& v : tiny_x.x) v *= 1e-200;
  const struct {
    const char* what;
    const PointSet& s;
    int m, nvar, n;
    double spar;
    int ier;
  } cases[] = {
      {"negative SPAR", base, 4, 1, base.n(), -1.0, 1},
      {"SPAR NaN", base, 4, 1, base.n(), nan, 1},
      {"SPAR beyond the data's scale", tiny_x, 10, 1, base.n(), 1e300, 1},
      {"a gap of 5e-324", glued, 10, 1, base.n(), 1.0, 2},
      {"an infinite response", huge_y, 4, 1, base.n(), 1.0, 3},
      {"NORDER 11", base, 11, 1, base.n(), 1.0, 4},
      {"NORDER 1", base, 1, 1, base.n(), 1.0, 4},
      {"n = 2 NORDER + 1", base, 4, 1, 9, 1.0, 4},
      {"no column", base, 4, 0, base.n(), 1.0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = c.n;
    std::vector<double> fitted(c.s.x.size(), -7.0), lev(c.s.x.size(), -7.0);
    std::vector<double> work(state_space_work_size(c.s.n(), 1, 10));
    double gcv = -7, cv = -7, df = -7;
    int ier = 0;
    state_space_fit<double>(n, c.nvar, c.m, std::span(c.s.x).first(n), std::span(c.s.w).first(n),
                            std::span(c.s.y).first(n), c.spar, fitted, lev, gcv, cv, df, work, ier);
    EXPECT_EQ(ier, c.ier);
    for (double v : fitted) ASSERT_EQ(v, -7.0);
    for (double v : lev) ASSERT_EQ(v, -7.0);
    EXPECT_EQ(gcv, -7.0);
    EXPECT_EQ(cv, -7.0);
    EXPECT_EQ(df, -7.0);
  }
}

// The fit depends on x, w and SPAR only through t: scaling x by a and w by b with SPAR scaled by
// a^(2m - 1) / b gives the same fit, and GCV and CV divided by b. By powers of two it is the
// same arithmetic, bit for bit, out to SPAR near 1e+-260, the range the search reaches for data
// in such units. (By powers of ten x itself moves by its rounding, and at large t the fit with it
// by more than the rounding of the fit.)
TEST(StateSpaceFit, TheScaleOfXAndWChangesNothing) {
  const PointSet s = reference::realistic_data(29, 200);
  const int m = 10;
  for (double t : {0.0, 8.0}) {
    const double spar = testing::spar_at(s, m, t);
    const auto plain = testing::state_space<double>(s, m, spar);
    ASSERT_EQ(plain.ier, 0);
    for (int k : {40, -40}) {
      SCOPED_TRACE("t " + std::to_string(t) + ", x times 2^" + std::to_string(k));
      PointSet scaled = s;
      for (double& v : scaled.x) v = std::ldexp(v, k);
      for (double& v : scaled.w) v = std::ldexp(v, -k / 2);
      const double scaled_spar = std::ldexp(spar, k * (2 * m - 1) + k / 2);
      ASSERT_TRUE(scaled_spar > 1e-300 && scaled_spar < 1e300) << scaled_spar;
      const auto r = testing::state_space<double>(scaled, m, scaled_spar);
      ASSERT_EQ(r.ier, 0);
      EXPECT_EQ(r.fitted, plain.fitted);
      EXPECT_EQ(r.leverages, plain.leverages);
      EXPECT_EQ(r.df, plain.df);
      EXPECT_EQ(std::ldexp(r.gcv, -k / 2), plain.gcv);
      EXPECT_EQ(std::ldexp(r.cv, -k / 2), plain.cv);
    }
  }
}

// Two columns share the filters: each column's fit is its one-column fit, bit for bit, and the
// criteria sum over both (G and the CV sum), the GCV denominator counting nvar T.
TEST(StateSpaceFit, SeveralColumnsAtOnce) {
  const PointSet s = reference::realistic_data(30, 120);
  const PointSet other = reference::realistic_data(31, 400);  // another curve and noise
  const int n = s.n(), m = 5;
  std::vector<double> y = s.y;
  for (int i = 0; i < n; ++i) y.push_back(other.y[static_cast<std::size_t>(i)]);
  PointSet second = s;
  second.y.assign(y.begin() + n, y.end());
  const double spar = testing::spar_at(s, m, 2.0);
  const auto one = testing::state_space<double>(s, m, spar);
  const auto two = testing::state_space<double>(second, m, spar);
  std::vector<double> fitted(y.size()), lev(s.x.size()), work(state_space_work_size(n, 2, m));
  double gcv = 0, cv = 0, df = 0;
  int ier = 0;
  state_space_fit<double>(n, 2, m, s.x, s.w, y, spar, fitted, lev, gcv, cv, df, work, ier);
  ASSERT_EQ(ier, 0);
  EXPECT_EQ(std::vector<double>(fitted.begin(), fitted.begin() + n), one.fitted);
  EXPECT_EQ(std::vector<double>(fitted.begin() + n, fitted.end()), two.fitted);
  EXPECT_EQ(lev, one.leverages);
  EXPECT_EQ(df, one.df);
  EXPECT_NEAR(cv / (one.cv + two.cv), 1, 1e-14);
  EXPECT_NEAR(gcv / ((one.gcv + two.gcv) / 4), 1, 1e-14);
}

}  // namespace
}  // namespace flexfit::smoother
