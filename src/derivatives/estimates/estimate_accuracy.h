// estimate_accuracy.h - whether the derivative step's estimates, made in a floating type, hold
// the promised accuracy: a bound from the conditioning of the interpolation the data give.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

#include "derivatives/estimates/estimate_operator.h"
#include "derivatives/estimates/rounding_unit.h"
#include "derivatives/interpolation/band_lu.h"

namespace flexfit::derivatives {

// Every estimate within this of the largest magnitude of the estimates.
inline constexpr double kEstimateTolerance = 1e-3;

// The error of the fitted values as it reaches the estimates, in units of the fit's type's
// rounding: the step D (estimates = D f) turns an error e of f into D e, at most
// ||D diag|f|||_inf times e's relative size. The fits the program makes in each type (double up
// to t = 2, wide past it, deep at NORDER 9 and 10 past t = 6) showed errors through D of up to
// 2.4e4 units (double, NORDER 10, t = 2: estimates within 4e-4 where ||D diag|f|||_inf is 1.6e8
// times the largest estimate); the bound takes 3e4.
inline constexpr double kFitErrorUnits = 3e4;

// Storage for the measure below, n points, spline order k (values of T): the operator's and
// two vectors.
constexpr std::size_t estimate_accuracy_size(int n, int k) {
  return estimate_operator_size(n, k) + 2 * static_cast<std::size_t>(n);
}

// An estimate of ||D diag|f|||_inf for the estimate of derivative nderiv of the spline of order
// k through x[0..n) (D = E B^-1, estimate_operator.h), formed in T: Hager's method on
// A = diag|f| D' (whose 1-norm it is), with Higham's alternating vector as a guard. Where B is so
// ill-conditioned that T's solves are noise, so is the estimate, and it is large (about 1/T's
// rounding at least), so that the bound built on it fails in T. NaN when the interpolation
// system meets a zero pivot. storage: estimate_accuracy_size(n, k) values, intervals n.
template <class T>
double estimate_sensitivity(std::span<const double> x, std::span<const double> f, int n, int k,
                            int nderiv, std::span<T> storage, std::span<int> intervals) {
  using smoother::abs;
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::size_t kk = static_cast<std::size_t>(k);
  EstimateOperator<T> op;
  const std::size_t used = estimate_operator_size(n, k);
  if (prepare_estimate_operator<T>(x, n, k, nderiv, storage.first(used), intervals, op) != 0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const std::span<T> u = storage.subspan(used, nn), v = storage.subspan(used + nn, nn);
  const auto first = [&](std::size_t j) { return static_cast<std::size_t>(op.intervals[j] - k); };
  const auto weight = [&](std::size_t j, std::size_t q) { return op.weights[j * kk + q]; };
  // u = A u = |f| (B^-T E' u), v as scratch.
  const auto apply = [&] {
    std::fill(v.begin(), v.end(), T(0));
    for (std::size_t j = 0; j < nn; ++j) {
      for (std::size_t q = 0; q < kk; ++q) v[first(j) + q] = v[first(j) + q] + weight(j, q) * u[j];
    }
    bandsolve_transposed<T>(op.band, 2 * k - 1, n, k - 1, k - 1, v);
    for (std::size_t i = 0; i < nn; ++i) u[i] = v[i] * T(std::abs(f[i]));
  };
  // u = A' u = E (B^-1 (|f| u)), v as scratch.
  const auto apply_transposed = [&] {
    for (std::size_t i = 0; i < nn; ++i) v[i] = u[i] * T(std::abs(f[i]));
    BANDSOLVE<T>(op.band, 2 * k - 1, n, k - 1, k - 1, v);
    for (std::size_t j = 0; j < nn; ++j) {
      T sum = 0;
      for (std::size_t q = 0; q < kk; ++q) sum = sum + weight(j, q) * v[first(j) + q];
      u[j] = sum;
    }
  };
  const auto one_norm = [&] {
    T sum = 0;
    for (std::size_t i = 0; i < nn; ++i) sum = sum + abs(u[i]);
    return static_cast<double>(sum);
  };
  std::fill(u.begin(), u.end(), T(1.0 / n));
  double estimate = 0;
  std::size_t last = nn;
  for (int step = 0; step < 5; ++step) {
    apply();
    const double next = one_norm();
    if (std::isnan(next)) return next;
    if (step > 0 && next <= estimate) break;
    estimate = next;
    for (std::size_t i = 0; i < nn; ++i) u[i] = u[i] < T(0) ? T(-1) : T(1);
    apply_transposed();
    std::size_t top = 0;
    double top_value = -1;
    for (std::size_t i = 0; i < nn; ++i) {
      const double a = static_cast<double>(abs(u[i]));
      if (a > top_value) top_value = a, top = i;
    }
    if (top == last) break;
    last = top;
    std::fill(u.begin(), u.end(), T(0));
    u[top] = 1;
  }
  for (std::size_t i = 0; i < nn; ++i) {
    u[i] =
        T((i % 2 == 0 ? 1.0 : -1.0) *
          (1.0 + static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(1, nn - 1))));
  }
  apply();
  return std::max(estimate, 2 * one_norm() / (3.0 * static_cast<double>(n)));
}

// Whether estimates made in T, whose largest magnitude is `largest`, are sure to be within
// kEstimateTolerance of the true largest magnitude, given their sensitivity (above): the bound
// kFitErrorUnits T-roundings times the sensitivity, against the largest less that bound (which
// the true largest is at least). False when either is not finite.
template <class T>
bool estimates_within_tolerance(double sensitivity, double largest) {
  const double bound = kFitErrorUnits * kRoundingUnit<T> * sensitivity;
  return bound <= kEstimateTolerance * (largest - bound);
}

}  // namespace flexfit::derivatives
