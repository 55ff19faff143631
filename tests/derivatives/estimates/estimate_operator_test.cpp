// Tests of the derivative estimate as an operator: its rows against FITDERIV of unit vectors.
#include "derivatives/estimates/estimate_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace flexfit::derivatives {
namespace {

// Row j of the operator is the estimate at x(j) of every unit curve: FITDERIV(e_i) at x(j), for
// every order the program asks (derivative k of the spline of order k + 2), with close pairs of
// abscissae where the operator's entries grow large.
TEST(EstimateOperatorTest, RowsAreTheEstimatesOfUnitCurves) {
  for (int n : {12, 31}) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = i + 0.3 * std::sin(2.1 * i);
    for (int i = 3; i < n; i += 7) x[i] = x[i - 1] + 1e-3;  // a close pair every seventh point
    for (int k = 2; k <= smoother::kMaxNorder; ++k) {
      if (n <= k) continue;
      SCOPED_TRACE("n " + std::to_string(n) + ", order " + std::to_string(k));
      const int nderiv = k - 2;
      std::vector<double> storage(estimate_operator_size(n, k));
      std::vector<int> intervals(n);
      EstimateOperator<double> op;
      ASSERT_EQ(prepare_estimate_operator<double>(x, n, k, nderiv, storage, intervals, op), 0);
      // The dense operator, column after column, from FITDERIV.
      std::vector<double> dense(n * n), e(n), work(fitderiv_work_size(n, k));
      for (int i = 0; i < n; ++i) {
        std::fill(e.begin(), e.end(), 0.0);
        e[i] = 1;
        int ier = 0;
        FITDERIV<double>(n, n, 1, k, nderiv, x, e, x, std::span<double>(dense).subspan(i * n, n),
                         work, ier);
        ASSERT_EQ(ier, 0);
      }
      std::vector<double> z(n);
      for (int j = 0; j < n; ++j) {
        estimate_operator_row<double>(op, j, z);
        double big = 0;
        for (int i = 0; i < n; ++i) big = std::max(big, std::abs(dense[i * n + j]));
        for (int i = 0; i < n; ++i) {
          EXPECT_NEAR(z[i], dense[i * n + j], 1e-11 * big) << "row " << j << ", entry " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::derivatives
