// conflimits_fixture.cpp - the operator built apart, and one run of the interval step.
#include "conflimits_fixture.h"

#include <algorithm>

#include "derivatives/fitderiv.h"

namespace flexfit::derivatives::testing {

// Builds the operator column by column: the fit is linear in the data once SPAR is fixed, so
// fitting unit vector j gives column j, and column[j][i] is the effect of observation j on
// estimate i.
DenseOperator dense_operator(const PointSet& set, int norder, double target) {
  const int n = set.n();
  std::vector<double> e(n, 0.0), fitted(n), leverages(n), d(n);
  // Shared by SMOOTH and FITDERIV, hence the larger of the two sizes.
  std::vector<double> work(
      std::max(smoother::smooth_work_size(n, norder), fitderiv_work_size(n, norder)));
  DenseOperator op;
  double spar = 0;
  double gcv = 0;
  double cv = 0;
  int ier = 0;
  op.df = target;
  std::vector<smoother::wide> area(fitderiv_wide_size(n, norder, 1));
  smoother::WideMark mark{};
  // Method 2 searches for the SPAR that reaches the target DF; the zero data do not matter to it.
  // op.df goes in as the target and comes out as the DF reached.
  smoother::SMOOTH(n, 1, norder, set.x, set.w, e, fitted, leverages, gcv, cv, op.df, spar,
                   static_cast<double>(n), work, 2, 0, ier, area, mark);
  EXPECT_EQ(ier, 0);
  for (int j = 0; j < n; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    e[j] = 1;
    // A separate df, so the fits at fixed SPAR leave op.df as the search set it.
    double df = 0;
    smoother::SMOOTH(n, 1, norder, set.x, set.w, e, fitted, leverages, gcv, cv, df, spar,
                     static_cast<double>(n), work, 1, 0, ier, area, mark);
    EXPECT_EQ(ier, 0);
    // NORDER 4, for example, takes the second derivative; NORDER 2 keeps the curve itself.
    if (norder > 2) {
      FITDERIV(n, n, 1, norder, norder - 2, set.x, fitted, set.x, d, work, ier, area, mark);
      EXPECT_EQ(ier, 0);
      op.column.push_back(d);
    } else {
      op.column.push_back(fitted);
    }
  }
  return op;
}

double column_sum_of_squares(const DenseOperator& op, int j) {
  double s = 0;
  for (double a : op.column[j]) s += a * a;
  return s;
}

// The variance of estimate i, up to the error variance, when w[j] is the variance factor of
// observation j.
double weighted_row_sum(const DenseOperator& op, const std::vector<double>& w, int i) {
  double s = 0;
  for (std::size_t j = 0; j < op.column.size(); ++j) s += op.column[j][i] * op.column[j][i] * w[j];
  return s;
}

StepOutcome run_step(const IntervalStep& step, std::span<const double> x, std::span<const double> w,
                     int n, int norder, double df, double cv, double t) {
  StepOutcome out;
  // At least one element, so that with n = 0 a stray write would still show.
  out.hw.assign(static_cast<std::size_t>(std::max(n, 1)), kUntouched);
  out.df = df;
  ConfLimitsAreas areas(n, norder);
  step(x, out.df, n, norder, cv, w, t, out.hw, areas, out.fault);
  return out;
}

}  // namespace flexfit::derivatives::testing
