// conflimits_fixture.cpp - the current fit, the operator built apart, one run of the step.
#include "conflimits_fixture.h"

#include <algorithm>
#include <limits>

#include "derivatives/conflimits_literal.h"
#include "derivatives/estimates/fitderiv.h"
#include "derivatives/limits/conflimits.h"

namespace flexfit::derivatives::testing {

// The DF starts at n - 2 and SPAR at 0. SMOOTH takes both by reference, as it does CV and ier, so
// the struct returned carries what the fit left in them. The caller has to check ier, since
// nothing here does.
CurrentFit gcv_fit(const PointSet& s, int norder) {
  const int n = s.n();
  CurrentFit f;
  f.df = n - 2;
  std::vector<double> fitted(n), leverages(n), work(smoother::smooth_work_size(n, norder));
  std::vector<double> state_space(smoother::state_space_work_size(n, 1, norder));
  double gcv = 0;
  std::vector<smoother::wide> area(smoother::smooth_wide_size(n, norder, 1));
  std::vector<smoother::deep> deep_area(smoother::smooth_deep_size(n, norder, 1));
  smoother::WideMark mark{};
  smoother::SMOOTH(n, 1, norder, s.x, s.w, s.y, fitted, leverages, gcv, f.cv, f.df, f.spar,
                   static_cast<double>(n), work, 3, 0, f.ier,
                   smoother::SmoothArea{state_space, area, deep_area, mark});
  return f;
}

// The estimates are linear in the responses, so fitting the unit vector that is 1 at point j and 0
// elsewhere yields column j of the operator. That costs n complete fits.
DenseOperator dense_operator(const PointSet& set, int norder, double spar) {
  const int n = set.n();
  std::vector<double> e(n, 0.0), fitted(n), leverages(n), d(n);
  // SMOOTH and FITDERIV take turns in this one array, so it has the larger of their two sizes.
  std::vector<double> work(
      std::max(smoother::smooth_work_size(n, norder), fitderiv_work_size(n, norder)));
  std::vector<double> state_space(smoother::state_space_work_size(n, 1, norder));
  std::vector<smoother::wide> area(fitderiv_wide_size(n, norder, 1));
  std::vector<smoother::deep> deep_area(smoother::smooth_deep_size(n, norder, 1));
  smoother::WideMark mark{};
  DenseOperator op;
  for (int j = 0; j < n; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    e[j] = 1;
    // A fresh copy of spar for each column keeps anything SMOOTH writes to its argument out of the
    // next fit.
    double gcv = 0, cv = 0, df = 0, s = spar;
    int ier = 0;
    smoother::SMOOTH(n, 1, norder, set.x, set.w, e, fitted, leverages, gcv, cv, df, s,
                     static_cast<double>(n), work, 1, 0, ier,
                     smoother::SmoothArea{state_space, area, deep_area, mark});
    EXPECT_EQ(ier, 0);
    if (norder > 2) {
      FITDERIV(n, n, 1, norder, norder - 2, set.x, fitted, set.x, d, work, ier, area, deep_area,
               mark);
      EXPECT_EQ(ier, 0);
      op.column.push_back(d);
    } else {
      // At order 2 the derivative order norder - 2 is zero, so the fitted curve is itself the
      // estimate.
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

// With independent responses of variance proportional to w, this is the variance factor of
// estimate i: a row (0.5, 0.5) with w = (1, 0.5) gives 0.25 + 0.125 = 0.375.
double weighted_row_sum(const DenseOperator& op, const std::vector<double>& w, int i) {
  double s = 0;
  for (std::size_t j = 0; j < op.column.size(); ++j) s += op.column[j][i] * op.column[j][i] * w[j];
  return s;
}

StepOutcome run_step(Step step, std::span<const double> x, std::span<const double> w, int n,
                     int norder, double spar, double cv, double t) {
  StepOutcome out;
  out.hw.assign(static_cast<std::size_t>(std::max(n, 1)), kUntouched);
  if (step == Step::program) {
    ConfLimitsAreas areas(n, norder);
    CONFLIMITS(x, spar, n, norder, cv, w, t, out.hw, areas, out.fault);
  } else {
    CONFLIMITS_LITERAL(x, spar, n, norder, cv, w, t, out.hw, out.fault);
  }
  return out;
}

// Each difference is taken relative to the larger magnitude, so 2 against 2.5 gives 0.5 / 2.5 =
// 0.2. b needs at least as many values as a; empty input gives 0.
double largest_relative_difference(std::span<const double> a, std::span<const double> b) {
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) != std::isnan(b[i])) return std::numeric_limits<double>::infinity();
    // Skipping equal values avoids 0 / 0 for two zeros and inf - inf for two equal infinities.
    if (std::isnan(a[i]) || a[i] == b[i]) continue;
    worst = std::max(worst, std::abs(a[i] - b[i]) / std::max(std::abs(a[i]), std::abs(b[i])));
  }
  return worst;
}

}  // namespace flexfit::derivatives::testing
