// estimate_operator.h - the derivative estimate as a linear operator on the curve values, by rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "derivatives/estimates/fitderiv.h"
#include "derivatives/interpolation/interpcoef.h"
#include "derivatives/interpolation/splvalue.h"
#include "numeric/order_limits.h"

namespace flexfit::derivatives {

// FITDERIV's estimate of derivative nderiv at the abscissae themselves is linear in the curve
// values y: D y with D = E B^-1, B the interpolation system and E the derivative weights of the
// K B-splines that are nonzero at each point. Row j of D is then z' with B' z = E' e_j: one
// solve with the transposed factors, O(n K), where the estimate's own chain would take one
// interpolation and n evaluations per unit column. The values are those of the same operator;
// the roundings differ from FITDERIV's.

// Storage for n points and spline order k (values of T): the knots, the factored system, the
// weights (k per point, those of the B-splines nonzero there) and FITDERIV's scratch for the
// coefficients.
constexpr std::size_t estimate_operator_size(int n, int k) {
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::size_t kk = static_cast<std::size_t>(k);
  return (nn + kk) + nn * (2 * kk - 1) + nn * kk + nn;
}

template <class T>
struct EstimateOperator {
  int n = 0, k = 0;
  std::span<T> knots, band, weights;
  std::span<int> intervals;  // 1-based interval of each point, as SPLVALUE finds it
};

// Lays the operator out in storage (estimate_operator_size(n, k) values) and intervals (n) for
// the strictly increasing x[0..n) and order k = norder (2 <= k <= kMaxNorder, n > k), and forms
// it. Returns FITDERIV's code for these abscissae: 0, or 2 when the interpolation system meets a
// zero pivot (the operator is then not usable).
template <class T>
int prepare_estimate_operator(std::span<const double> x, int n, int k, int nderiv,
                              std::span<T> storage, std::span<int> intervals,
                              EstimateOperator<T>& op) {
  const auto sz = [](int v) { return static_cast<std::size_t>(v); };
  op.n = n;
  op.k = k;
  op.knots = storage.subspan(0, sz(n + k));
  op.band = storage.subspan(sz(n + k), sz(n) * sz(2 * k - 1));
  op.weights = storage.subspan(sz(n + k) + sz(n) * sz(2 * k - 1), sz(n) * sz(k));
  const std::span<T> scratch =
      storage.subspan(op.weights.data() - storage.data() + op.weights.size(), sz(n));
  op.intervals = intervals.first(sz(n));
  fitderiv_knots<T>(x, n, k, op.knots);
  // The factors do not depend on the values interpolated; zeros serve.
  std::fill(scratch.begin(), scratch.end(), T(0));
  int flag = 0;
  INTERPCOEF<T>(x.first(sz(n)), std::span<const T>(scratch), op.knots, n, k, op.band, scratch,
                flag);
  if (flag != 1) return flag - 1;
  int ilo = 1;  // the interval search's start, carried from point to point
  for (int j = 0; j < n; ++j) {
    const T xj = static_cast<T>(x[sz(j)]);
    const int i = splvalue_interval<T>(op.knots, n, k, xj, ilo);
    op.intervals[sz(j)] = i;
    const std::array<T, smoother::kMaxNorder> e =
        bspline_derivative_weights<T>(op.knots, k, xj, i, nderiv);
    std::copy(e.begin(), e.begin() + k, op.weights.begin() + sz(j) * sz(k));
  }
  return 0;
}

// z[0..n) = row j of the operator (z' = e_j' D).
template <class T>
void estimate_operator_row(const EstimateOperator<T>& op, int j, std::span<T> z) {
  const auto sz = [](int v) { return static_cast<std::size_t>(v); };
  std::fill(z.begin(), z.begin() + op.n, T(0));
  // B-splines i - k + 1 .. i (1-based) are the nonzero ones at point j.
  const int first = op.intervals[sz(j)] - op.k;
  for (int q = 0; q < op.k; ++q) z[sz(first + q)] = op.weights[sz(j) * sz(op.k) + sz(q)];
  bandsolve_transposed<T>(op.band, 2 * op.k - 1, op.n, op.k - 1, op.k - 1, z);
}

}  // namespace flexfit::derivatives
