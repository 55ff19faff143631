// conflimits_sums.h - how the interval step adds the operator's columns into the variances V.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace flexfit::derivatives {

// The variance factor of estimate j is V(j) = sum over i of A(j, i)^2 * w(i), A the operator
// from the responses to the estimates (row j: how every response moves estimate j). Each
// internal fit gives one column of A, so column i adds A(j, i)^2 * w(i) into every V(j), the
// columns in increasing i. For the fitted curve itself with every w = 1, A is symmetric and
// V(j) is also the sum of squares of column j: there it is summed down the column, as it always
// was, so that those results keep every bit.
inline bool sums_own_column(int n, int norder, std::span<const double> w) {
  return norder == 2 &&
         std::all_of(w.begin(), w.begin() + n, [](double factor) { return factor == 1.0; });
}

// The entry a in row i of the column of a point with variance factor `factor`: a * a * factor
// added to v[i].
inline void add_to_row(std::span<double> v, int i, double a, double factor) {
  v[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)] + a * a * factor;
}

}  // namespace flexfit::derivatives
