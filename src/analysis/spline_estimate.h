// spline_estimate.h - the fitted spline's own derivative and its limits at an analysis's points:
// what the program writes with --estimate=spline, made as flexfit::smooth makes its arrays with
// Estimate::spline, so that the results file holds the library's numbers bit for bit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "flexfit/flexfit.h"

namespace flexfit::analysis {

// The Fit of an analysis that succeeded, as far as every caller fills it: the points and their
// variance factors in the caller's units (the analysis holds them rescaled by 2^w_exponent()),
// the fitted values and leverages, the criteria, the residual DF, and what evaluate reads. The
// estimate, its limits and the search are the caller's.
Fit fit_of(const Analysis& a, const Criteria& c, int derivative, Estimate estimate);

struct SplineAtPoints {
  std::vector<double> estimate;     // derivative `order` of the fitted spline at every point
  std::vector<double> half_widths;  // t times its standard error; 0 without t
  // Why there is no estimate after a fit that succeeded (such as a fit at SPAR 0, which is the
  // data themselves); the values are then NaN, as after a refused fit.
  std::optional<std::string> failure;
};

// After a.fit(method, criteria): the spline's derivative `order` (0 to norder - 1) at every
// point and, with t, the half-widths of its limits of the sampling kind, sigma^2 = criteria.cv.
// After a refused fit every value is NaN, without a failure (the smoother's message says why).
SplineAtPoints spline_at_points(const Analysis& a, const Criteria& criteria, int order,
                                std::optional<double> t);

}  // namespace flexfit::analysis
