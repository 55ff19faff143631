// conflimits_accuracy_test.cpp - the limits the results file shows, against the interval chain
// at high precision, on data sets as users bring them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "conflimits_fixture.h"
#include "derivatives/limits/conflimits.h"
#include "realistic_data.h"
#include "reference_chain.h"

namespace flexfit::derivatives {
namespace {

// Every limit (estimate -/+ half-width, t = 2) within 1e-3 of the largest magnitude of the
// exact estimates, or within 1e-6 of its exact half-width where that is larger: the current fit
// (chosen by GCV, or at a fixed t), its estimates, then the interval step, against the chain at
// the current fit's SPAR.
template <class R>
void check_limits(const reference::PointSet& s, int m, int method, double spar) {
  SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", method " + std::to_string(method) +
               ", SPAR " + std::to_string(spar));
  const int n = s.n();
  const reference::Analysis ours = reference::analyse(s, m, method, spar, n - 2.0);
  ASSERT_EQ(ours.ier, 0);
  const testing::StepOutcome step =
      testing::run_step(testing::Step::program, s.x, s.w, n, m, ours.spar, ours.cv, 2.0);
  ASSERT_EQ(step.fault, math::Fault::none);

  const reference::FitOf<R> fit = reference::smooth_at<R>(s.x, s.w, s.y, m, 1, ours.spar, 0);
  int ier = 0;
  const std::vector<R> estimate =
      m > 2 ? reference::derivative_at<R>(s.x, fit.fitted, m, m - 2, ier) : fit.fitted;
  ASSERT_EQ(ier, 0);
  const std::vector<R> v = reference::column_variances_at<R>(s.x, s.w, m, ours.spar, ier);
  ASSERT_EQ(ier, 0);
  R big = 0;
  for (const R& e : estimate) big = std::max(big, R(abs(e)));
  for (int i = 0; i < n; ++i) {
    const R half = sqrt(v[i]) * 2 * sqrt(fit.cv);
    const R allowed = std::max(R(1e-3 * big), R(1e-6 * half));
    const std::size_t at = static_cast<std::size_t>(i);
    EXPECT_LE(abs(R(ours.deriv[at] - step.hw[at]) - (estimate[at] - half)), allowed) << i;
    EXPECT_LE(abs(R(ours.deriv[at] + step.hw[at]) - (estimate[at] + half)), allowed) << i;
  }
}

// GCV's choice (past t = 3 at the higher orders here, so the reference has 405 bits) and t = 2.5.
TEST(ConfLimitsAccuracy, LimitsMatchTheExactChain) {
  const reference::PointSet s = reference::realistic_data(21, 110);
  for (int m : {2, 3, 5, 8, 10}) {
    check_limits<reference::Real400>(s, m, 3, 0.0);
    check_limits<reference::Real>(s, m, 1, reference::spar_at(s, m, 2.5));
  }
}

// The GCV fit of NORDER 10 near the polynomial (t = 8.5), where the rows cancel by up to 1e30:
// wide alone left V off by 3e-3 here.
TEST(ConfLimitsAccuracy, LimitsMatchTheExactChainWhereWideCancelsTooMuch) {
  check_limits<reference::Real500>(reference::realistic_data(2, 300), 10, 3, 0.0);
}

// Near the polynomial at the largest orders, where the rows of the operator cancel the most.
TEST(ConfLimitsAccuracy, LimitsMatchTheExactChainNearThePolynomial) {
  const reference::PointSet s = reference::realistic_data(22, 120);
  for (int m : {4, 10}) check_limits<reference::Real400>(s, m, 1, reference::spar_at(s, m, 6.0));
}

}  // namespace
}  // namespace flexfit::derivatives
