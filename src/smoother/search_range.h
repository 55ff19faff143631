// search_range.h - the SPAR search's variable t, its range, tolerance and map to SPAR.
#pragma once

#include "math/domain_functions.h"

namespace flexfit::smoother {

// Constants of the search, as the exact doubles of their single-precision originals.
inline constexpr double kSearchLow = 1.0000000133514321e-10;  // 1e-10 in single precision
inline constexpr double kSearchHigh = 3.0;
inline constexpr double kSparRate = 2.772588968276978;             // 2.772589, close to ln 16
inline constexpr double kSearchTolerance = 0.0010000000474974513;  // 0.001

// The line the whole search covers, t from its interpolation end to its polynomial end. The scan
// walks it at t = k kScanStep (k an integer: every point exact), down from t = 0 to the first
// point whose DF is within kEndDfTolerance n of n (or kScanLowest, far below any such point
// seen), and up from there to the first point whose DF is within kEndDfTolerance NORDER of NORDER
// (the least-squares polynomial of degree NORDER - 1, the limit as t grows: nothing visible
// changes past it), or kLineLast at the latest, well inside the range where SPAR(t) stays finite.
// The step is the survey's (tests/reference/search_step_survey.cpp): see extended_search.h.
inline constexpr double kScanStep = 0.125;
inline constexpr double kScanLowest = -6.0;
inline constexpr double kLineLast = 20.0;
inline constexpr double kEndDfTolerance = 1e-6;

// The map from the search variable t to SPAR, and back (as the search's start computes it); a
// domain failure of the exponential or the logarithm is left in fault.
inline double spar_of_search_variable(double t, double scale, math::Fault& fault) {
  return scale * math::checked_exp(kSparRate * (6 * t - 2), fault);
}
inline double search_variable_of(double spar, double scale, math::Fault& fault) {
  return (math::checked_log(spar / scale, fault) / kSparRate + 2.0) / 6.0;
}

}  // namespace flexfit::smoother
