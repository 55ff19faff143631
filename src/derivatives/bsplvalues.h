// BSPLVALUES: the k B-splines that can be nonzero at a point (Cox-de Boor recurrence).
#pragma once

#include <span>

namespace flexfit::derivatives {

// Highest spline order the B-spline routines handle: their scratch arrays have this many
// elements.
inline constexpr int kMaxSplineOrder = 20;

// BSPLVALUES: b[0..k) receives the values at x of the B-splines of order k (k <= 20) numbered
// left-k+1 .. left (0-based; B-spline c lives on [t[c], t[c+k]]), for t[left] <= x <= t[left+1]
// and t[left] < t[left+1]. Reads t[left-k+2 .. left+k-1]. b[k..] is untouched.
void BSPLVALUES(std::span<const double> t, int k, double x, int left, std::span<double> b);

}  // namespace flexfit::derivatives
