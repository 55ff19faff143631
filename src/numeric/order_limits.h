// order_limits.h - the largest NORDER the smoother fits, and the fixed scratch sizes it sets.
#pragma once

namespace flexfit::smoother {

// SMOOTH refuses a higher NORDER (code 2); every fixed-size scratch block below follows from it.
inline constexpr int kMaxNorder = 10;

// DIVDIFF over m + 1 abscissae: m + 1 coefficients and (m + 1) x (m + 1) values of scratch.
inline constexpr int kMaxDivdiffPoints = kMaxNorder + 1;
inline constexpr int kMaxDivdiffScratch = kMaxDivdiffPoints * kMaxDivdiffPoints;

// INTERVALGRAM: the packed block of m (m + 1) / 2 values, the m Gauss nodes and weights (half
// of them roots of their own), the 2m local knots and the m B-spline values.
inline constexpr int kMaxIntervalBlock = kMaxNorder * (kMaxNorder + 1) / 2;
inline constexpr int kMaxGaussRoots = (kMaxNorder + 1) / 2;
inline constexpr int kMaxLocalKnots = 2 * kMaxNorder;

}  // namespace flexfit::smoother
