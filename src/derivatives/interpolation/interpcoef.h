// interpcoef.h - INTERPCOEF: B-spline coefficients of the spline that interpolates given values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "derivatives/interpolation/band_lu.h"
#include "derivatives/interpolation/bsplvalues.h"

namespace flexfit::derivatives {

// INTERPCOEF: coefficients bcoef[0..n) of the spline of order k (2 <= k <= 20) on the knots
// t[0..n+k) that takes the value g[i] at tau[i] (strictly increasing), i = 0..n-1.
// q (at least n(2k - 1) values) receives the interpolation system in band storage (see
// band_lu.h, k - 1 diagonals each side) and then its factors. The values, knots, system and
// coefficients are of the floating type T; the abscissae are the program's doubles.
// flag (out): 1 success; 2 some tau[i] does not fit the knots (q partly filled, bcoef scratch);
// 3 the factorization met a zero pivot (bcoef scratch).
template <class T>
void INTERPCOEF(std::span<const double> tau, std::span<const T> g, std::span<const T> t, int n,
                int k, std::span<T> q, std::span<T> bcoef, int& flag) {
  const int nroww = 2 * k - 1;
  const auto idx = [](int i) { return static_cast<std::size_t>(i - 1); };  // 1-based to 0-based
  const auto knot = [&](int i) { return t[idx(i)]; };

  // Step 1.
  std::fill_n(q.begin(), static_cast<std::size_t>(n) * static_cast<std::size_t>(nroww), T(0));

  // Step 2: one row of the system per condition. left (1-based) never moves backwards.
  int left = k;
  for (int i = 1; i <= n; ++i) {
    const T x = static_cast<T>(tau[idx(i)]);
    const int lim = std::min(i + k, n + 1);
    left = std::max(left, i);
    if (x < knot(left)) {
      flag = 2;
      return;
    }
    while (x >= knot(left + 1)) {
      ++left;
      if (left >= lim) {
        left = lim - 1;
        if (x > knot(left + 1)) {
          flag = 2;
          return;
        }
        break;
      }
    }
    BSPLVALUES<T>(t, k, x, left - 1, bcoef);
    // A(i, c) for c = left-k+1 .. left lives in row i - c + k of column c.
    for (int j = 1; j <= k; ++j) {
      const int col = left - k + j;
      const int row = i - col + k;
      q[idx(row) + idx(col) * static_cast<std::size_t>(nroww)] = bcoef[idx(j)];
    }
  }

  // Step 3.
  BANDFACTOR<T>(q, nroww, n, k - 1, k - 1, flag);
  if (flag != 1) {
    flag = 3;
    return;
  }
  // Steps 4 and 5.
  std::copy_n(g.begin(), n, bcoef.begin());
  BANDSOLVE<T>(q, nroww, n, k - 1, k - 1, bcoef);
}

}  // namespace flexfit::derivatives
