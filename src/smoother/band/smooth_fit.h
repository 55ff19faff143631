// smooth_fit.h - SMOOTHFIT: the smoothing spline fit for one SPAR, with leverages and criteria.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

#include "numeric/order_limits.h"
#include "numeric/work_area.h"
#include "smoother/band/band_ldl.h"
#include "smoother/band/band_storage.h"
#include "smoother/band/qty_unfold.h"

namespace flexfit::smoother {

// Writes C = R + spar * Q' diag(w) Q into sys (p = n - m rows, m + 1 columns, lower band
// storage) from the roughness and penalty bands of work; R has no (m+1)-th band column.
template <class T>
void system_band(int n, int m, T spar, std::span<T> work, std::span<T> sys) {
  const int p = n - m;
  std::span<T> rough = rough_region(work, n, m);
  std::span<T> pen = penalty_region(work, n, m);
  for (int c = 1; c <= m + 1; ++c) {
    for (int i = 1; i <= p; ++i) {
      band_at(sys, p, i, c) = c <= m ? band_at(rough, p, i, c) + spar * band_at(pen, p, i, c)
                                     : spar * band_at(pen, p, i, c);
    }
  }
}

// Whether a fit in T keeps the correction spar * diag(w) * Q * gamma apart from y until the
// criteria have used it. Near interpolation the residual y - f is far smaller than y: formed
// from f it keeps only what is left of T's precision after f's rounding (in wide that left CV
// off by up to 4e-4 at high orders), formed on its own it keeps all of it. Double keeps the
// program's own order of operations, bit for bit.
template <class T>
inline constexpr bool kResidualApart = !std::is_same_v<T, double>;

// SMOOTHFIT: with C = R + spar * Q' diag(w) Q (R, Q'diag(w)Q, the difference table and the
// coefficient table already in work), for each of the nvar columns of y (n x nvar, column after
// column) solves C gamma = Q'y and sets fitted = y - spar * diag(w) * Q * gamma; then the leverages
// (diagonal of the smoother matrix), df = their sum, gcv and cv, in both of which each squared
// residual (y - fitted)^2 is divided by its variance factor w.
// Overwrites the system band and column buffer of work; the other regions are only read.
// ier: -i when the factorization meets a pivot <= 0 in row i; then no output is written.
// (A failing LDLSOLVE, impossible after a successful factorization, would leave the earlier
// columns' fitted values written.)
// Apart = true in double as well gives the same fit with the residuals and CV of the wider types.
template <class T, bool Apart = kResidualApart<T>>
void SMOOTHFIT(int n, int nvar, int m, std::span<const T> /*x*/, std::span<const T> w,
               std::span<const T> y, std::span<T> fitted, std::span<T> leverages, T& gcv, T& cv,
               T& df, T spar, std::span<T> work, int& ier) {
  const int p = n - m;
  std::span<T> sys = system_region(work, n, m);
  std::span<T> table = table_region(work, n, m);
  std::span<T> column = column_region(work, n, m);

  // Step 1.
  system_band<T>(n, m, spar, work, sys);
  // Step 2.
  LDLFACTOR<T>(p, m + 1, sys, ier);
  if (ier != 0) return;

  // Step 3: every response column, QTY and UNFOLD reading the coefficients SMOOTH tabulated.
  const std::span<const T> coefficients = coefficient_region(work, n, m);
  const std::size_t nn = static_cast<std::size_t>(n);
  for (int j = 0; j < nvar; ++j) {
    std::span<const T> yj = y.subspan(j * nn, nn);
    std::span<T> fj = fitted.subspan(j * nn, nn);
    std::copy(yj.begin(), yj.end(), column.begin());
    qty_tabulated<T>(n, m, coefficients, column);
    LDLSOLVE<T>(p, m + 1, 1, sys, column.first(static_cast<std::size_t>(p)), ier);
    if (ier != 0) return;
    if constexpr (Apart) {
      std::fill(fj.begin(), fj.end(), T(0));  // fj = -correction until step 5 is done with it
    } else {
      std::copy(yj.begin(), yj.end(), fj.begin());
    }
    unfold_tabulated<T>(n, m, coefficients, w, column, fj, spar);
  }

  // Step 4: the band of C^-1; its code cannot be set after a successful factorization.
  int inverse_code = 0;
  LDLINVERSE<T>(p, m, sys, inverse_code);

  // Step 5: leverages from (Q S Q')(i, i), and the sums of the criteria.
  auto s_band = [&](int row, int col) { return band_at(std::span<const T>(sys), p, row, col); };
  auto q_of = [&](int row, int col) { return band_at(std::span<const T>(table), p, row, col); };
  T cv_sum = 0;
  T trace_sum = 0;
  T g_sum = 0;
  for (int i = 1; i <= n; ++i) {
    const int jlo = std::max(0, i - p);
    const int jhi = std::min(m, i - 1);
    std::array<T, kMaxDivdiffPoints> q{};
    for (int j = jlo; j <= jhi; ++j) q[j] = q_of(i - j, j + 1);
    T s = 0;
    for (int j = jlo; j <= jhi; ++j) s = s + q[j] * q[j] * s_band(i - j, 1);
    for (int j = jlo; j <= jhi - 1; ++j) {
      const T twice = 2 * q[j];  // (2 q_j) once per j: the same product in every term
      for (int k = j + 1; k <= jhi; ++k) s = s + twice * q[k] * s_band(i - j, k - j + 1);
    }
    s = s * spar * w[i - 1];
    leverages[i - 1] = 1 - s;
    trace_sum = trace_sum + s;
    for (int j = 0; j < nvar; ++j) {
      const std::size_t at = j * nn + static_cast<std::size_t>(i - 1);
      // Each squared residual over its variance factor: w is the variance of y over that of a
      // single observation, so r * r / w estimates the same variance at every point.
      T r;
      if constexpr (Apart) {
        r = -fitted[at];
        fitted[at] = y[at] + fitted[at];
      } else {
        r = y[at] - fitted[at];
      }
      g_sum = g_sum + r * r / w[i - 1];
      const T rs = r / s;
      cv_sum = cv_sum + rs * rs / w[i - 1];
    }
  }
  // Step 6.
  const T nt = static_cast<T>(n);
  const T denom = static_cast<T>(nvar) * trace_sum / nt;
  gcv = (g_sum / nt) / (denom * denom);
  cv = cv_sum / nt;
  df = nt - trace_sum;
}

}  // namespace flexfit::smoother
