// divdiff.h - DIVDIFF: coefficients of a scaled divided difference.
#pragma once

#include <span>

namespace flexfit::smoother {

// DIVDIFF: d(1..k) with sum_r d(r) f(x(r)) = (x(k) - x(1)) * f[x(1), ..., x(k)] for k >= 3
// distinct abscissae x(1..k). scratch holds at least k * (k - 1) values (its contents on entry do
// not matter).
template <class T>
void DIVDIFF(int k, std::span<const T> x, std::span<T> d, std::span<T> scratch) {
  // Column i of the scratch, c_i(r), both counted from 1.
  auto c = [&](int i, int r) -> T& { return scratch[(i - 1) * k + (r - 1)]; };
  for (int i = 0; i < k * (k - 1); ++i) scratch[i] = 0;
  // Step 1: first differences.
  for (int i = 1; i <= k - 1; ++i) {
    const T h = x[i] - x[i - 1];
    c(i, i) = -1 / h;
    c(i, i + 1) = 1 / h;
  }
  // Step 2: each level combines neighbouring columns.
  for (int l = 1; l <= k - 2; ++l) {
    for (int i = 1; i <= k - 1 - l; ++i) {
      const T dx = x[i + l] - x[i - 1];
      for (int r = i; r <= i + l + 1; ++r) c(i, r) = (c(i + 1, r) - c(i, r)) / dx;
    }
  }
  // Step 3: scale back by the span.
  const T span = x[k - 1] - x[0];
  for (int r = 1; r <= k; ++r) d[r - 1] = span * c(1, r);
}

}  // namespace flexfit::smoother
