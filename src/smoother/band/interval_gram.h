// interval_gram.h - INTERVALGRAM: products of the B-splines over one knot interval.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "numeric/order_limits.h"
#include "smoother/band/gauss_nodes.h"
#include "smoother/band/local_basis.h"

namespace flexfit::smoother {

// INTERVALGRAM with the interval-free part of the Gauss rule already formed (unit.m = m); the
// same bits as INTERVALGRAM, which forms it on every call. 1 <= i < n.
template <class T>
void interval_gram_with_rule(int n, std::span<const T> x, int i, const UnitGaussRule<T>& unit,
                             std::span<T> block) {
  const int m = unit.m;
  std::array<T, kMaxNorder> nodes{};
  std::array<T, kMaxNorder> weights{};
  scaled_gauss_rule<T>(unit, x[i - 1], x[i], nodes, weights);
  for (int k = 0; k < m * (m + 1) / 2; ++k) block[k] = 0;
  // t(m - l) and t(m + 1 + l), counted from 1.
  std::array<T, kMaxLocalKnots> t{};
  for (int l = 0; l <= m - 1; ++l) {
    t[m - l - 1] = x[std::max(i - l, 1) - 1];
    t[m + l] = x[std::min(i + 1 + l, n) - 1];
  }
  std::array<T, kMaxNorder> b{};
  for (int q = 0; q < m; ++q) {
    LOCALBASIS<T>(std::span<const T>(t.data(), 2 * m), m, nodes[q], b);
    int idx = 0;
    for (int r = 1; r <= m; ++r) {
      for (int s = m - r; s >= 0; --s) {
        block[idx] = block[idx] + weights[q] * b[m - r] * b[s];
        ++idx;
      }
    }
  }
}

// INTERVALGRAM: block(1..m(m+1)/2) = the integrals over [x(i), x(i + 1)] of N_k * N_(k-e) for
// k = i - r + 1 (r = 1..m) and lag e = 0..m - r, packed r by r with s = m - r down to 0
// (e = m - r - s). Knots beyond the data repeat x(1) or x(n). m-point Gauss-Legendre is exact
// for these products. code = 0, or 1 (block untouched) when i < 1 or i >= n. m <= 10.
template <class T>
void INTERVALGRAM(int n, std::span<const T> x, int i, int m, std::span<T> block, int& code) {
  code = 0;
  if (i < 1 || i >= n) {
    code = 1;
    return;
  }
  UnitGaussRule<T> unit;
  unit_gauss_rule<T>(m, unit);
  interval_gram_with_rule<T>(n, x, i, unit, block);
}

}  // namespace flexfit::smoother
