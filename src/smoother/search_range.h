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
// walks it at t = k h (k an integer, h a power of 2: every point exact), down from t = 0 to the
// first point whose DF is within kEndDfTolerance n of n (or kScanLowest, far below any such
// point seen), and up from there to the first point whose DF is within kEndDfTolerance NORDER
// of NORDER (the least-squares polynomial of degree NORDER - 1, the limit as t grows: nothing
// visible changes past it), or kLineLast at the latest, well inside the range where SPAR(t)
// stays finite.
inline constexpr double kScanLowest = -6.0;
inline constexpr double kLineLast = 20.0;
inline constexpr double kEndDfTolerance = 1e-6;

// The scan's step h. Measured (tests/reference/search_step_survey.cpp: 800 random sets of about
// 270 points and 80 of about 900, close pairs and ties, four kinds of curve, NORDER 2 to 10, GCV
// and CV, each against a scan at 1/64): neighbouring local minima lie as little as 0.09 apart in
// t at NORDER 2 and 0.03 at 9 and 10 (of the searches with several minima, a tenth at NORDER 2
// and a half at 10 have two closer than 0.5); the scan
// whose minima's brackets miss the lowest minimum did so in 257 of the 15840 searches at step
// 1/2, 86 at 1/4, 12 at 1/8 (the lowest criterion then up to 1.2e-3 lower than what the scan
// found), 4 at 1/16 and none at 1/32; at NORDER 2 none at any of these steps. So the step is
// 1/32 from NORDER 3 on and 1/2 at NORDER 2 (where the search must stay as cheap as the peers').
inline constexpr double kScanStepNorder2 = 0.5;
inline constexpr double kScanStepFine = 1.0 / 32;
constexpr double scan_step(int norder) {
  return norder == 2 ? kScanStepNorder2 : kScanStepFine;
}

// The map from the search variable t to SPAR, and back (as the search's start computes it); a
// domain failure of the exponential or the logarithm is left in fault.
inline double spar_of_search_variable(double t, double scale, math::Fault& fault) {
  return scale * math::checked_exp(kSparRate * (6 * t - 2), fault);
}
inline double search_variable_of(double spar, double scale, math::Fault& fault) {
  return (math::checked_log(spar / scale, fault) / kSparRate + 2.0) / 6.0;
}

}  // namespace flexfit::smoother
