// local_basis.h - the Cox-de Boor recurrence: LOCALBASIS here, BSPLVALUES of the derivative step.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace flexfit::smoother {

// Highest spline order the B-spline routines handle: their scratch arrays have this many
// elements.
inline constexpr int kMaxSplineOrder = 20;

// b[0..k) receives the values at x of the B-splines of order k (k <= kMaxSplineOrder) numbered
// left-k+1 .. left (0-based; B-spline c lives on [t[c], t[c+k]]), for t[left] <= x <= t[left+1]
// and t[left] < t[left+1]. Reads t[left-k+2 .. left+k-1]. b[k..] is untouched.
template <class T>
void bspline_values(std::span<const T> t, int k, T x, int left, std::span<T> b) {
  // dr[j-1] = t(left + j) - x and dl[j-1] = x - t(left + 1 - j) in the 1-based numbering,
  // where 1-based left is this left + 1. Not cleared: each element is written before it is read.
  std::array<T, kMaxSplineOrder> dr;
  std::array<T, kMaxSplineOrder> dl;
  const auto knot = [&](int i) { return t[static_cast<std::size_t>(i)]; };
  b[0] = 1;
  // Raise the order one step at a time: after step j, b[0..j] are the order-(j+1) values.
  for (int j = 1; j <= k - 1; ++j) {
    dr[j - 1] = knot(left + j) - x;
    dl[j - 1] = x - knot(left + 1 - j);
    T saved = 0;
    for (int i = 1; i <= j; ++i) {
      const T term = b[i - 1] / (dr[i - 1] + dl[j - i]);
      b[i - 1] = saved + dr[i - 1] * term;
      saved = dl[j - i] * term;
    }
    b[j] = saved;
  }
}

// LOCALBASIS: b(1..m) = the values at xi of the m normalized B-splines of order m that are
// nonzero on [t(m), t(m + 1)], from the 2m local knots t(1..2m).
template <class T>
void LOCALBASIS(std::span<const T> t, int m, T xi, std::span<T> b) {
  bspline_values<T>(t, m, xi, m - 1, b);
}

}  // namespace flexfit::smoother
