// INTERPCOEF: B-spline coefficients of the spline that interpolates given values.
#include "derivatives/interpcoef.h"

#include <algorithm>
#include <cstddef>

#include "derivatives/band_lu.h"
#include "derivatives/bsplvalues.h"

namespace flexfit::derivatives {

void INTERPCOEF(std::span<const double> tau, std::span<const double> g, std::span<const double> t,
                int n, int k, std::span<double> q, std::span<double> bcoef, int& flag) {
  const int nroww = 2 * k - 1;
  const auto idx = [](int i) { return static_cast<std::size_t>(i - 1); };  // 1-based to 0-based
  const auto T = [&](int i) { return t[idx(i)]; };

  // Step 1.
  std::fill_n(q.begin(), static_cast<std::size_t>(n) * static_cast<std::size_t>(nroww), 0.0);

  // Step 2: one row of the system per condition. left (1-based) never moves backwards.
  int left = k;
  for (int i = 1; i <= n; ++i) {
    const double x = tau[idx(i)];
    const int lim = std::min(i + k, n + 1);
    left = std::max(left, i);
    if (x < T(left)) {
      flag = 2;
      return;
    }
    while (x >= T(left + 1)) {
      ++left;
      if (left >= lim) {
        left = lim - 1;
        if (x > T(left + 1)) {
          flag = 2;
          return;
        }
        break;
      }
    }
    BSPLVALUES(t, k, x, left - 1, bcoef);
    // A(i, c) for c = left-k+1 .. left lives in row i - c + k of column c.
    for (int j = 1; j <= k; ++j) {
      const int col = left - k + j;
      const int row = i - col + k;
      q[idx(row) + idx(col) * static_cast<std::size_t>(nroww)] = bcoef[idx(j)];
    }
  }

  // Step 3.
  BANDFACTOR(q, nroww, n, k - 1, k - 1, flag);
  if (flag != 1) {
    flag = 3;
    return;
  }
  // Steps 4 and 5.
  std::copy_n(g.begin(), n, bcoef.begin());
  BANDSOLVE(q, nroww, n, k - 1, k - 1, bcoef);
}

}  // namespace flexfit::derivatives
