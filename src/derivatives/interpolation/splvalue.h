// splvalue.h - SPLVALUE: value or derivative of a spline given by knots and B-spline coefficients.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "derivatives/interpolation/bsplvalues.h"
#include "derivatives/interpolation/findinterval.h"
#include "numeric/order_limits.h"
#include "smoother/band/column_block.h"

namespace flexfit::derivatives {

// The interval SPLVALUE evaluates x from: its 1-based `i`, k <= i <= n, for the knots t of
// n + k values. Uses FINDINTERVAL, starting from the caller's ilo.
template <class T>
int splvalue_interval(std::span<const T> t, int n, int k, T x, int& ilo) {
  // Inside [t(k), t(n+1)] the interval is already k..n (1-based); outside it the clamp extends
  // the end piece instead of reading coefficients that do not exist.
  int left = 0;
  int mflag = 0;
  FINDINTERVAL<T>(t, n + k, x, left, mflag, ilo);
  return std::clamp(left + 1, k, n);
}

// SPLVALUE's steps 3 to 5 on the gathered coefficients a (a[q - 1] holds a(q), B columns at
// once) with dm and dp of step 2: the value of derivative jderiv of each column's piece.
template <int B, class T>
smoother::BlockRow<B, T> splvalue_steps(std::array<smoother::BlockRow<B, T>, kMaxSplineOrder>& a,
                                        const std::array<T, kMaxSplineOrder>& dm,
                                        const std::array<T, kMaxSplineOrder>& dp, int k,
                                        int jderiv) {
  // Step 3: difference the coefficients jderiv times, each a(q) in place for q increasing.
  for (int j = 1; j <= jderiv; ++j) {
    const int r = k - j;
    const T rr = static_cast<T>(r);
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      const T den = dm[l - 1] + dp[q - 1];
      for (int b = 0; b < B; ++b) a[q - 1][b] = ((a[q][b] - a[q - 1][b]) / den) * rr;
    }
  }

  // Step 4: evaluate the remaining polynomial piece.
  for (int j = jderiv + 1; j <= k - 1; ++j) {
    const int r = k - j;
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      const T left = dm[l - 1];
      const T right = dp[q - 1];
      const T den = left + right;
      for (int b = 0; b < B; ++b) a[q - 1][b] = (a[q][b] * left + a[q - 1][b] * right) / den;
    }
  }
  return a[0];
}

// SPLVALUE's step 2 for x in the interval i: dm(j) = x - t(i + 1 - j), dp(j) = t(i + j) - x.
template <class T>
void splvalue_distances(std::span<const T> t, int k, T x, int i, std::array<T, kMaxSplineOrder>& dm,
                        std::array<T, kMaxSplineOrder>& dp) {
  const auto knot = [&](int idx) { return t[static_cast<std::size_t>(idx - 1)]; };  // 1-based
  for (int j = 1; j <= k - 1; ++j) {
    dm[j - 1] = x - knot(i + 1 - j);
    dp[j - 1] = knot(i + j) - x;
  }
}

// SPLVALUE's steps 2 to 5 for the B columns of coefficients in `bcoef` (n rows,
// smoother/band/column_block.h) on the knots t, at x in the interval i of splvalue_interval: the
// value of derivative jderiv of each column's spline, in T. k <= kMaxSplineOrder.
template <int B, class T>
std::array<T, B> splvalue_columns(std::span<const T> t, std::span<const T> bcoef, int k, T x, int i,
                                  int jderiv) {
  // Step 2. a[q-1], dm[j-1], dp[j-1] hold a(q), dm(j), dp(j). Left uninitialised on purpose:
  // every element read is written first, and clearing them cost more than the evaluation.
  std::array<smoother::BlockRow<B, T>, kMaxSplineOrder> a;
  std::array<T, kMaxSplineOrder> dm;
  std::array<T, kMaxSplineOrder> dp;
  for (int j = 1; j <= k; ++j) {
    std::copy_n(smoother::block_row<B>(bcoef, i - k + j - 1), B, a[j - 1].begin());
  }
  splvalue_distances<T>(t, k, x, i, dm, dp);
  return splvalue_steps<B, T>(a, dm, dp, k, jderiv);
}

// The values at x in the interval i of derivative jderiv of the k B-splines that are nonzero
// there (numbers i - k + 1 .. i, 1-based): SPLVALUE's steps on the unit coefficient vectors,
// so that the derivative estimate there is the sum of these weights times the coefficients.
// Entries k .. kMaxNorder - 1 are 0. k <= kMaxNorder.
template <class T>
std::array<T, smoother::kMaxNorder> bspline_derivative_weights(std::span<const T> t, int k, T x,
                                                               int i, int jderiv) {
  constexpr int kB = smoother::kMaxNorder;
  std::array<smoother::BlockRow<kB, T>, kMaxSplineOrder> a{};
  for (int j = 0; j < k; ++j) a[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)] = 1;
  std::array<T, kMaxSplineOrder> dm{};
  std::array<T, kMaxSplineOrder> dp{};
  splvalue_distances<T>(t, k, x, i, dm, dp);
  return splvalue_steps<kB, T>(a, dm, dp, k, jderiv);
}

// SPLVALUE: value at x of derivative jderiv (0 <= jderiv < k) of the spline of order k
// (k <= 20) with knots t[0..n+k) and B-spline coefficients bcoef[0..n). Meant for knot
// sequences whose last k knots are equal and for t[k-1] <= x <= t[n]; at t[n] it is the limit
// from the left, on an interior knot the piece on the right of it. For x outside that range the
// polynomial piece of the nearest end interval is extended, so no element outside the arrays
// is read. Uses FINDINTERVAL, starting from the caller's ilo (see there).
template <class T>
T SPLVALUE(std::span<const T> t, std::span<const T> bcoef, int n, int k, T x, int jderiv,
           int& ilo) {
  // Step 1.
  const int i = splvalue_interval<T>(t, n, k, x, ilo);
  return splvalue_columns<1, T>(t, bcoef, k, x, i, jderiv)[0];
}

}  // namespace flexfit::derivatives
