// evaluate_call.cpp - flexfit::evaluate: the fitted spline and its limits at any points.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/call_errors.h"
#include "flexfit/flexfit.h"
#include "smoother/fitted_spline/spline_states.h"

namespace flexfit {

namespace {

using analysis::fail;
using analysis::refuse;
using analysis::shown;

// Evaluates a fitted spline, or one of its derivatives, at caller-chosen points and, when t is
// given, adds standard errors and limits. evaluate validates the fit, the options and the points
// before it allocates anything, then hands spline_states the points in ascending order. A final
// loop scales the unit-noise standard errors by sigma and writes each result back at its caller's
// index. Bad requests go through refuse and numeric failures through fail, and the code after
// either call relies on it not returning.
void check_fit(const Fit& fit) {
  const std::size_t n = fit.x.size();
  if (n == 0 || fit.y.size() != n || fit.fitted.size() != n || fit.variance_factors.size() != n ||
      fit.norder < 2) {
    refuse("fit: not a fit made by smooth (x, y, fitted and variance_factors differ in length)");
  }
  // Written as a negated comparison so that a NaN SPAR fails here as well as zero and negative
  // values.
  if (!(fit.spline_spar > 0) || !std::isfinite(fit.spline_spar)) {
    fail("the fit has no spline to evaluate: its SPAR is " + shown(fit.spline_spar) +
         " (at SPAR 0 the fit is the data themselves)");
  }
}

int derivative_of(const Fit& fit, const EvaluateOptions& o) {
  // The fit's own derivative passes the same range test as an explicit one; with norder 4 the
  // result is 0 to 3.
  const int k = o.derivative == -1 ? fit.derivative : o.derivative;
  if (k < 0 || k >= fit.norder) {
    refuse("derivative must be -1 (the fit's) or 0 to " + std::to_string(fit.norder - 1) +
           " (norder - 1), not " + std::to_string(o.derivative));
  }
  return k;
}

// sigma^2, the variance of an observation of weight 1, as asked.
double noise_variance(const Fit& fit, Variance variance) {
  if (variance == Variance::cv) {
    if (!(fit.cv >= 0) || !std::isfinite(fit.cv)) fail("the fit's cv is " + shown(fit.cv));
    return fit.cv;
  }
  if (variance != Variance::residual) refuse("variance is neither cv nor residual");
  if (!(fit.residual_df > 0)) {
    fail("the residual variance needs residual_df > 0, not " + shown(fit.residual_df));
  }
  double sum = 0;
  for (std::size_t i = 0; i < fit.x.size(); ++i) {
    const double r = fit.y[i] - fit.fitted[i];
    // Dividing by the variance factor weights each squared residual: a residual of 0.5 at a point
    // with factor 0.25 (four unit-weight observations merged) adds 0.25 / 0.25 = 1.
    sum += r * r / fit.variance_factors[i];
  }
  const double s2 = sum / fit.residual_df;
  if (!std::isfinite(s2)) fail("the residual variance is not finite");
  return s2;
}

}  // namespace

Evaluation evaluate(const Fit& fit, std::span<const double> at, const EvaluateOptions& options) {
  check_fit(fit);
  const int k = derivative_of(fit, options);
  if (options.t && (!std::isfinite(*options.t) || *options.t < 0)) {
    refuse("t must be finite and not negative, not " + shown(*options.t));
  }
  if (options.band != Band::sampling && options.band != Band::bayesian) {
    refuse("band is neither sampling nor bayesian");
  }
  // A NaN would break the ordering that is_sorted and stable_sort depend on, so this test must
  // come before them.
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (!std::isfinite(at[i]))
      refuse("at[" + std::to_string(i) + "] is not finite: " + shown(at[i]));
  }
  // The variance is formed only when limits are wanted, so a fit whose cv is undefined can still
  // give plain estimates; the 0 is then never applied.
  const double s2 = options.t ? noise_variance(fit, options.variance) : 0;

  const int n = static_cast<int>(fit.x.size()), m = fit.norder;
  const std::size_t nn = fit.x.size(), ne = at.size();
  // Points out of order are taken in ascending order, the results put back in theirs.
  const bool ascending = std::is_sorted(at.begin(), at.end());
  std::vector<std::size_t> order(ascending ? 0 : ne);
  std::vector<double> sorted(ascending ? 0 : ne);
  if (!ascending) {
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indices, not values, so results can be sent back: at = {3, 1, 2} gives order = {1, 2,
    // 0} and sorted = {1, 2, 3}.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return at[a] < at[b]; });
    for (std::size_t i = 0; i < ne; ++i) sorted[i] = at[order[i]];
  }
  const std::span<const double> points = ascending ? at : std::span<const double>(sorted);

  Evaluation e;
  e.derivative = k;
  e.x.assign(at.begin(), at.end());
  e.estimate.resize(ne);
  if (options.t) {
    e.se.resize(ne);
    e.lower.resize(ne);
    e.upper.resize(ne);
  }
  // The derivative asked for alone, and only the kind of standard error asked for; in order, they
  // go straight into the results (per unit noise, scaled below in place).
  const bool bayesian = options.band == Band::bayesian;
  std::vector<double> sorted_values(ascending ? 0 : ne);
  std::vector<double> sorted_se(ascending || !options.t ? 0 : ne);
  // For ascending input these spans are the result vectors themselves, so the loop below must read
  // entry s before it overwrites it. Without t both standard error spans are empty.
  const std::span<double> at_values = ascending ? std::span<double>(e.estimate) : sorted_values;
  const std::span<double> at_se = ascending ? std::span<double>(e.se) : sorted_se;
  std::vector<double> work(smoother::spline_states_work_size(n, m));
  int ier = 0;
  smoother::spline_states(n, m, fit.x, fit.variance_factors, fit.y, fit.spline_spar, k, points, {},
                          {}, {}, at_values, bayesian ? at_se : std::span<double>(),
                          bayesian ? std::span<double>() : at_se, work, ier);
  if (ier != 0) {
    fail("the fitted spline cannot be evaluated in double (code " + std::to_string(ier) +
         "): the data's scale is beyond its range");
  }

  const double sigma = std::sqrt(s2);
  // Where a point is a data point, derivative 0 is the fitted value itself.
  std::size_t j = 0;
  // Both x lists ascend, so j only moves forward. With fit.x = {1, 2, 4} and points = {2, 2, 3}, j
  // stays at 1 for both 2s, which take the fitted value, then reaches 2, where 4 differs from 3
  // and the spline value stands.
  for (std::size_t s = 0; s < ne; ++s) {
    const std::size_t i = ascending ? s : order[s];
    double v = at_values[s];
    if (k == 0) {
      while (j < nn && fit.x[j] < points[s]) ++j;
      if (j < nn && fit.x[j] == points[s]) v = fit.fitted[j];
    }
    e.estimate[i] = v;
    if (options.t) {
      // With a unit standard error of 0.5, sigma 2 and t 2, se is 1 and the limits are v - 2 and v
      // + 2.
      const double se = at_se[s] * sigma, hw = *options.t * se;
      e.se[i] = se;
      e.lower[i] = v - hw;
      e.upper[i] = v + hw;
      if (!std::isfinite(e.lower[i]) || !std::isfinite(e.upper[i])) {
        fail("the limits at at[" + std::to_string(i) + "] are not finite");
      }
    }
  }
  return e;
}

}  // namespace flexfit
