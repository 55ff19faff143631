// formulation.h - which formulation of the fit serves which SPAR, and when the fit is also made
// in wide for the derivative step.
#pragma once

#include "smoother/search_range.h"

namespace flexfit::smoother {

// Two formulations give the same fit. The Reinsch form (SMOOTHFIT: the band system
// R + SPAR Q'WQ) costs O(n m^2) but its conditioning grows with SPAR in any precision; the
// state-space form (state_space_fit.h) costs O(n m^3) and stays accurate at any SPAR. Measured
// against the high-precision reference (tests/reference/formulation_survey.cpp, 100 data sets
// of ~270 points with close pairs and ties, NORDER 2 to 10, fixed t):
// - the Reinsch form in double, with the residuals kept apart from the fitted values, meets
//   every bound (fitted values, DF, GCV, CV within 1e-10 relative, leverages within 1e-10
//   absolute) at every order for t <= 0.5 (worst: leverages 1.1e-11 at NORDER 10, t = 0.5);
//   at t = 0.75 it misses on 1 to 22 % of the sets, at t = 1 on almost all;
// - the state-space form in double meets them everywhere past t = 0.5 (and misses CV near
//   interpolation at NORDER 9 and 10, where the Reinsch form serves).
// So a fit at SPAR <= SPAR(t = 0.5) is the Reinsch form, every other one the state-space form.
inline constexpr double kReinschLimit = 0.5;

// The largest SPAR the Reinsch form serves, for the search's SPAR scale.
inline double reinsch_limit_spar(double scale) {
  math::Fault fault = math::Fault::none;  // e^K: in range
  return spar_of_search_variable(kReinschLimit, scale, fault);
}

// Whether SMOOTH also makes its returned fit in wide at this NORDER, for the derivative step
// of order NORDER - 2: interpolating the fitted values with a spline of order NORDER multiplies
// their relative error by up to 1e13 at high orders with close pairs of X, so double fitted
// values (good to about 1e-13) would leave the estimates off by more than 1e-3 of their
// largest magnitude.
inline bool needs_wide_fit(int norder) {
  return norder >= 5;
}

}  // namespace flexfit::smoother
