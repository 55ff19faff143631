// search_range.h - the SPAR search's variable t, its range, tolerance and map to SPAR.
#pragma once

#include "math/domain_functions.h"

namespace flexfit::smoother {

// Constants of the search, as the exact doubles of their single-precision originals.
inline constexpr double kSearchLow = 1.0000000133514321e-10;  // 1e-10 in single precision
inline constexpr double kSearchHigh = 3.0;
inline constexpr double kSparRate = 2.772588968276978;             // 2.772589, close to ln 16
inline constexpr double kSearchTolerance = 0.0010000000474974513;  // 0.001

// The map from the search variable t to SPAR, and back (as the search's start computes it); a
// domain failure of the exponential or the logarithm is left in fault.
inline double spar_of_search_variable(double t, double scale, math::Fault& fault) {
  return scale * math::checked_exp(kSparRate * (6 * t - 2), fault);
}
inline double search_variable_of(double spar, double scale, math::Fault& fault) {
  return (math::checked_log(spar / scale, fault) / kSparRate + 2.0) / 6.0;
}

}  // namespace flexfit::smoother
