// bsplvalues.h - BSPLVALUES: the k B-splines that can be nonzero at a point (Cox-de Boor).
#pragma once

#include <span>

#include "smoother/band/local_basis.h"

namespace flexfit::derivatives {

using smoother::kMaxSplineOrder;

// BSPLVALUES: b[0..k) receives the values at x of the B-splines of order k (k <= 20) numbered
// left-k+1 .. left (0-based; B-spline c lives on [t[c], t[c+k]]), for t[left] <= x <= t[left+1]
// and t[left] < t[left+1]. Reads t[left-k+2 .. left+k-1]. b[k..] is untouched. The smoother's
// LOCALBASIS runs the same recurrence.
template <class T>
void BSPLVALUES(std::span<const T> t, int k, T x, int left, std::span<T> b) {
  smoother::bspline_values<T>(t, k, x, left, b);
}

}  // namespace flexfit::derivatives
