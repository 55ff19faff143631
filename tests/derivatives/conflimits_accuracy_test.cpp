// conflimits_accuracy_test.cpp - the limits the results file shows, against the interval chain
// at 214 bits, on data sets as users bring them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "conflimits_fixture.h"
#include "derivatives/conflimits.h"
#include "realistic_data.h"
#include "reference_chain.h"

namespace flexfit::derivatives {
namespace {

using reference::Real;

// Every limit (estimate -/+ half-width, t = 2) within 1e-3 of the largest magnitude of the
// exact estimates: the current fit (chosen by GCV, or at a large SPAR, where a double chain
// would be far off), its estimates, then the interval step.
TEST(ConfLimitsAccuracy, LimitsMatchTheExactChain) {
  const reference::PointSet s = reference::realistic_data(21, 110);
  const int n = s.n();
  for (int m : {2, 3, 5, 8, 10}) {
    for (int method : {3, 1}) {
      SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", method " +
                   std::to_string(method));
      const double spar = method == 1 ? 1e6 : 0.0;
      const reference::Analysis ours = reference::analyse(s, m, method, spar, n - 2.0);
      ASSERT_EQ(ours.ier, 0);
      const testing::StepOutcome step =
          testing::run_step(CONFLIMITS, s.x, s.w, n, m, ours.df, ours.cv, 2.0);
      ASSERT_EQ(step.fault, math::Fault::none);

      // The exact chain, from the fit at the SPAR the search returned.
      const reference::Fit fit = reference::smooth(s.x, s.w, s.y, m, 1, ours.spar, 0);
      int ier = 0;
      const std::vector<Real> estimate =
          m > 2 ? reference::derivative(s.x, fit.fitted, m, m - 2, ier) : fit.fitted;
      ASSERT_EQ(ier, 0);
      double df = ours.df;
      const std::vector<Real> v = reference::column_variances(s.x, s.w, m, df, ier);
      ASSERT_EQ(ier, 0);
      Real big = 0;
      for (const Real& e : estimate) big = std::max(big, abs(e));
      for (int i = 0; i < n; ++i) {
        const Real half = sqrt(v[i]) * 2 * sqrt(fit.cv);
        const std::size_t at = static_cast<std::size_t>(i);
        EXPECT_LE(abs(Real(ours.deriv[at] - step.hw[at]) - (estimate[at] - half)), 1e-3 * big) << i;
        EXPECT_LE(abs(Real(ours.deriv[at] + step.hw[at]) - (estimate[at] + half)), 1e-3 * big) << i;
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::derivatives
