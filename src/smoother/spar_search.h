// spar_search.h - SPARSEARCH: chooses SPAR by Brent's minimisation of a fit criterion.
#pragma once

#include <cmath>
#include <span>

#include "smoother/band_storage.h"
#include "smoother/smooth_fit.h"
#include "smoother/work_area.h"
#include "textio/math_functions.h"

namespace flexfit::smoother {

// Constants of the search, as the exact doubles of their single-precision originals.
inline constexpr double kSearchLow = 1.0000000133514321e-10;  // 1e-10 in single precision
inline constexpr double kSearchHigh = 3.0;
inline constexpr double kSparRate = 2.772588968276978;             // 2.772589, close to ln 16
inline constexpr double kGolden = 0.38199999928474432;             // 0.382
inline constexpr double kSearchTolerance = 0.0010000000474974513;  // 0.001

// SPARSEARCH: for method 2 (criterion (target df - df)^2, target = df on entry), 3 (gcv) or
// 4 (cv), minimises the criterion over t in [1e-10, 3] with SPAR(t) = r * exp(K (6t - 2)),
// r = trace of the roughness band / trace of the penalty band. A positive spar on entry starts
// the search at the t that maps to it; otherwise t = 0.75. Every trial stores its SPAR in spar
// and fits with SMOOTHFIT. The bands of work must be built.
// On return fitted, leverages, gcv, cv, df and spar are those of the last trial fitted.
// ier: the -i of a failing fit, which ends the search at once; spar then holds that trial's
// value and the other outputs the last successful trial's (or their entry values).
template <class T>
void SPARSEARCH(int n, int nvar, int norder, std::span<const T> x, std::span<const T> w,
                std::span<const T> y, std::span<T> fitted, std::span<T> leverages, T& gcv, T& cv,
                T& df, T& spar, int method, std::span<T> work, T tol, int& ier) {
  const int m = norder;
  const int p = n - m;
  const T K = T(kSparRate);
  auto ln = [](T v) { return static_cast<T>(textio::checked_log(static_cast<double>(v))); };
  auto ex = [](T v) { return static_cast<T>(textio::checked_exp(static_cast<double>(v))); };

  // Step 1: target, SPAR scale, machine precision.
  const T target = df;
  std::span<T> rough = rough_region(work, n, m);
  std::span<T> pen = penalty_region(work, n, m);
  T rough_trace = 0;
  T pen_trace = 0;
  for (int i = 1; i <= p; ++i) rough_trace = rough_trace + band_at(rough, p, i, 1);
  for (int i = 1; i <= p; ++i) pen_trace = pen_trace + band_at(pen, p, i, 1);
  const T scale = rough_trace / pen_trace;
  T eps = 1;
  do {
    eps = eps / 2;
  } while (T(1) + eps > T(1));
  const T sqrt_eps = static_cast<T>(textio::checked_sqrt(static_cast<double>(eps)));

  auto criterion = [&]() -> T {
    if (method == 2) return (target - df) * (target - df);
    if (method == 3) return gcv;
    return cv;
  };
  // One trial: store its SPAR, fit; false when the fit failed.
  auto trial = [&](T t) {
    spar = scale * ex(K * (6 * t - 2));
    SMOOTHFIT<T>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, work, ier);
    return ier == 0;
  };

  // Step 2: the start, not clamped to [a, b].
  T a = T(kSearchLow);
  T b = T(kSearchHigh);
  const T c = T(kGolden);
  T xb = spar <= 0 ? T(0.75) : (ln(spar / scale) / K + T(2.0)) / T(6.0);
  T wb = xb;
  T vb = xb;
  T d = 0;
  T e = 0;

  // Step 3.
  if (!trial(xb)) return;
  T fx = criterion();
  T fv = fx;
  T fw = fx;

  // Step 4.
  for (;;) {
    const T xm = T(0.5) * (a + b);
    const T tol1 = sqrt_eps * std::abs(xb) + tol / 3;
    const T tol2 = 2 * tol1;
    if (std::abs(xb - xm) <= tol2 - T(0.5) * (b - a)) return;

    bool golden = true;
    if (std::abs(e) > tol1) {
      T r1 = (xb - wb) * (fx - fv);
      T q = (xb - vb) * (fx - fw);
      T pn = (xb - vb) * q - (xb - wb) * r1;
      q = 2 * (q - r1);
      if (q > 0) pn = -pn;
      q = std::abs(q);
      r1 = e;
      e = d;
      const bool refused =
          std::abs(pn) >= std::abs(T(0.5) * q * r1) || pn <= q * (a - xb) || pn >= q * (b - xb);
      if (!refused) {
        d = pn / q;
        const T u = xb + d;
        if (u - a < tol2 || b - u < tol2) d = xm - xb >= 0 ? tol1 : -tol1;
        golden = false;
      }
    }
    if (golden) {
      e = xb >= xm ? a - xb : b - xb;
      d = c * e;
    }
    const T u = std::abs(d) >= tol1 ? xb + d : (d >= 0 ? xb + tol1 : xb - tol1);

    if (!trial(u)) return;
    const T fu = criterion();

    // A criterion that is not a number takes the first branch: the interval still shrinks.
    if (!(fu > fx)) {
      if (u >= xb) {
        a = xb;
      } else {
        b = xb;
      }
      vb = wb;
      fv = fw;
      wb = xb;
      fw = fx;
      xb = u;
      fx = fu;
    } else {
      if (u < xb) {
        a = u;
      } else {
        b = u;
      }
      if (fu <= fw || wb == xb) {
        vb = wb;
        fv = fw;
        wb = u;
        fw = fu;
      } else if (fu <= fv || vb == xb || vb == wb) {
        vb = u;
        fv = fu;
      }
    }
  }
}

}  // namespace flexfit::smoother
