// spline_estimate.cpp - the program's spline estimate: a Fit of the analysis, then evaluate.
#include "analysis/spline_estimate.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "flexfit/flexfit.h"

namespace flexfit::analysis {

namespace {

// Packs a finished analysis into a Fit and uses it to get the spline's derivative and half-widths
// at the analysis's own points. spline_at_points calls fit_of, then evaluate, and turns an Error
// into text in failure instead of letting it escape.
std::vector<double> copy_of(std::span<const double> v) {
  return std::vector<double>(v.begin(), v.end());
}

}  // namespace

Fit fit_of(const Analysis& a, const Criteria& c, int derivative, Estimate estimate) {
  const Points& p = a.points();
  Fit f;
  f.x = p.x;
  f.y = p.y;
  f.counts = p.counts;
  f.fitted = copy_of(a.fitted());
  f.leverages = copy_of(a.leverages());
  // Undoes the weight scaling: with w_exponent 2, a held factor of 0.4 becomes 0.1, the reciprocal
  // of a caller's weight of 10.
  for (double w : p.w) f.variance_factors.push_back(std::ldexp(w, -a.w_exponent()));
  f.spline_spar = a.spline_spar();
  double observations = 0;
  // Ties count in full: counts {1, 3} give 4 observations from 2 points.
  for (double k : p.counts) observations += k;
  f.df = c.df;
  f.spar = c.spar;
  f.gcv = c.gcv;
  f.cv = c.cv;
  f.residual_df = observations - c.df;
  f.norder = a.norder();
  f.derivative = derivative;
  f.estimate_kind = estimate;
  return f;
}

SplineAtPoints spline_at_points(const Analysis& a, const Criteria& criteria, int order,
                                std::optional<double> t) {
  const std::size_t n = a.points().x.size();
  constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
  // Filled with NaN up front, so a refused fit or a throw from evaluate leaves the values that
  // way.
  SplineAtPoints s{std::vector<double>(n, kNotANumber),
                   std::vector<double>(n, t ? kNotANumber : 0.0), std::nullopt};
  if (std::isnan(a.spline_spar())) return s;  // a refused fit
  try {
    const Fit fit = fit_of(a, criteria, order, Estimate::spline);
    EvaluateOptions options;
    options.t = t;
    Evaluation e = evaluate(fit, fit.x, options);
    s.estimate = std::move(e.estimate);
    if (t) {
      // The half-width as evaluate forms it: estimate -/+ (t se) are its lower and upper.
      for (std::size_t i = 0; i < n; ++i) s.half_widths[i] = *t * e.se[i];
    }
  } catch (const Error& e) {
    s.failure = e.what();
  }
  return s;
}

}  // namespace flexfit::analysis
