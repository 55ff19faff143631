// formulation.h - which formulation of the fit serves which SPAR, and when the fit is also made
// in wide or deep for the derivative step.
#pragma once

#include "smoother/search/search_range.h"

namespace flexfit::smoother {

// Two formulations give the same fit. The Reinsch form (SMOOTHFIT: the band system
// R + SPAR Q'WQ) costs O(n m^2) but its conditioning grows with SPAR in any precision; the
// state-space form (state_space_fit.h) costs O(n m^3) and stays accurate at any SPAR. Measured
// against the high-precision reference (tests/reference/formulation_survey.cpp, 100 data sets
// of ~270 points with close pairs and ties, NORDER 2 to 10, fixed t):
// - the Reinsch form in double, with the residuals kept apart from the fitted values, meets
//   every bound (fitted values, DF, GCV, CV within 1e-10 relative, leverages within 1e-10
//   absolute) at every order for t <= 0.25 (worst: CV 1.7e-11 at NORDER 4); at t = 0.5 it met
//   them on these sets (leverages 1.1e-11 at NORDER 10) but not on gaps 1 +- 2e-5 (CV 1.2e-10
//   at NORDER 10); at t = 0.75 it misses on 1 to 22 % of the sets, at t = 1 on almost all;
// - the state-space form in double meets them from t = 0.25 on (worst: CV 1.7e-12, leverages
//   6e-13 at NORDER 10, t = 0.25; fitted values 1e-11, leverages 7e-12, CV 5e-12 at t = 7)
//   and misses CV next to interpolation at NORDER 9 and 10, where the Reinsch form serves.
// So a fit at SPAR <= SPAR(t = 0.25) is the Reinsch form, every other one the state-space form.
inline constexpr double kReinschLimit = 0.25;

// The largest SPAR the Reinsch form serves, for the search's SPAR scale.
inline double reinsch_limit_spar(double scale) {
  math::Fault fault = math::Fault::none;  // e^K: in range
  return spar_of_search_variable(kReinschLimit, scale, fault);
}

// The returned fit is also made in wide where the derivative step of order NORDER - 2 needs
// fitted values beyond double: interpolating them with a spline of order NORDER multiplies their
// relative error enormously at high orders, the more the closer the fit is to the polynomial.
// Measured (the survey above, with the derivative step in double on the double state-space
// fit): at NORDER 2 to 4 every estimate within 1e-4 of the largest magnitude at every t; at
// NORDER 5 to 10 within 5e-6 for t <= 1.5, 4e-4 at t = 2.5 (NORDER 10), off by more than the
// bound from t = 3.5 and by many orders of magnitude from t = 5. So from NORDER 5 on, a fit past
// t = 2 is made in wide as well: by the Reinsch form up to t = 3 (accurate there in wide, and
// the cheaper), by the state-space form beyond.
inline constexpr int kWideFromNorder = 5;
inline constexpr double kWideFromT = 2.0;
inline constexpr double kWideReinschUpToT = 3.0;

// Whether SMOOTH may need its wide area at this order (the area must then be given).
inline bool needs_wide_fit(int norder) {
  return norder >= kWideFromNorder;
}

// At NORDER 9 and 10 near the polynomial even wide is too narrow: the step multiplies the fitted
// values' relative error by up to 1e32 there (order-10 interpolation through pairs 1e-4 apart),
// and the wide state-space fit is good to 1e-30 at best. Measured (the survey above at 505 bits,
// 88 sets of ~270 points, 20 of ~880 and 8 of sine_trend_data's 1000, the step continuing in the
// fit's own type), the worst estimate against the largest magnitude, continuing in wide: at
// NORDER 10 7e-9 at t = 6, 2e-6 at 6.5, 1e-5 at 7, 6e-2 at 8 (4 sets over the bound), 0.35 at 9
// (20 sets), 11 at 10, and no better to t = 20; at NORDER 9 8e-9 at t = 6, 8e-5 at 8, 4e-3 at 9
// (6 sets); at NORDER 8 below 1.4e-6 and at 7 below 1.5e-9 to t = 10. Continuing in deep, at
// every NORDER 9 and 10 and t from 6 to 20, 2.4e-15 at worst (the estimates' own rounding
// elsewhere), as at 512 bits; at 160 bits 4e-14 at t = 10. So at NORDER 9 and 10 a fit past
// t = 6 is made in deep instead of wide.
inline constexpr int kDeepFromNorder = 9;
inline constexpr double kDeepFromT = 6.0;

// Whether SMOOTH may need its deep area at this order (the area must then be given).
inline bool needs_deep_fit(int norder) {
  return norder >= kDeepFromNorder;
}

}  // namespace flexfit::smoother
