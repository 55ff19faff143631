// rough_band.h - ROUGHBAND: the Gram matrix of the B-splines, in lower band storage.
#pragma once

#include <array>
#include <span>

#include "numeric/order_limits.h"
#include "numeric/work_area.h"
#include "smoother/band/band_storage.h"
#include "smoother/band/interval_gram.h"

namespace flexfit::smoother {

// ROUGHBAND: fills the roughness band of work (p = n - m rows, m columns) with
// R(k, l) = integral of N_k N_l over the data range; the entries before the first column are 0.
// m = 2 uses the closed form, m >= 3 one Gauss rule per knot interval. With equal_spacing set
// the first interval's values (m = 2) or interval m + 1's block (m >= 3) serve every interval.
template <class T>
void ROUGHBAND(int n, int p, int m, std::span<const T> x, std::span<T> work, bool equal_spacing) {
  std::span<T> band = rough_region(work, n, m);
  auto at = [&](int row, int col) -> T& { return band_at(band, p, row, col); };
  for (T& v : band) v = 0;
  if (m == 2) {
    const T diag_equal = (x[2] - x[0]) / 3;
    const T sub_equal = (x[1] - x[0]) / 6;
    for (int i = 1; i <= n - 2; ++i) {
      at(i, 1) = equal_spacing ? diag_equal : (x[i + 1] - x[i - 1]) / 3;
      if (i >= 2) at(i, 2) = equal_spacing ? sub_equal : (x[i] - x[i - 1]) / 6;
    }
    return;
  }
  std::array<T, kMaxIntervalBlock> block{};
  // The interval-free part of the Gauss rule, once: INTERVALGRAM would form it per interval.
  // Intervals 1..n-1 are all valid, so no block is refused.
  UnitGaussRule<T> unit;
  unit_gauss_rule<T>(m, unit);
  if (equal_spacing) interval_gram_with_rule<T>(n, x, m + 1, unit, block);
  for (int i = 1; i <= n - 1; ++i) {
    if (!equal_spacing) interval_gram_with_rule<T>(n, x, i, unit, block);
    int idx = 0;
    for (int r = 1; r <= m; ++r) {
      const int k = i - r + 1;
      for (int s = m - r; s >= 0; --s, ++idx) {
        const int e = m - r - s;
        if (k - e >= 1 && k <= p) at(k, e + 1) = at(k, e + 1) + block[idx];
      }
    }
  }
}

}  // namespace flexfit::smoother
