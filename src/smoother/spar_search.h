// spar_search.h - SPARSEARCH: chooses SPAR by Brent's minimisation of a fit criterion.
#pragma once

#include <cmath>
#include <span>

#include "math/domain_functions.h"
#include "smoother/band_storage.h"
#include "smoother/search_fault.h"
#include "smoother/smooth_fit.h"
#include "smoother/work_area.h"

namespace flexfit::smoother {

// Constants of the search, as the exact doubles of their single-precision originals.
inline constexpr double kSearchLow = 1.0000000133514321e-10;  // 1e-10 in single precision
inline constexpr double kSearchHigh = 3.0;
inline constexpr double kSparRate = 2.772588968276978;             // 2.772589, close to ln 16
inline constexpr double kGolden = 0.38199999928474432;             // 0.382
inline constexpr double kSearchTolerance = 0.0010000000474974513;  // 0.001

// The SPAR scale r of the search: the trace of the roughness band over the trace of the
// penalty band of work, summed in F and rounded to double.
template <class F>
double spar_scale(int n, int m, std::span<const F> work) {
  const int p = n - m;
  const std::span<const F> rough = rough_region(work, n, m);
  const std::span<const F> pen = penalty_region(work, n, m);
  F rough_trace = 0;
  F pen_trace = 0;
  for (int i = 1; i <= p; ++i) rough_trace = rough_trace + band_at(rough, p, i, 1);
  for (int i = 1; i <= p; ++i) pen_trace = pen_trace + band_at(pen, p, i, 1);
  return static_cast<double>(rough_trace / pen_trace);
}

// The map from the search variable t to SPAR, and back (as the search's start computes it); a
// domain failure of the exponential or the logarithm is left in fault.
inline double spar_of_search_variable(double t, double scale, math::Fault& fault) {
  return scale * math::checked_exp(kSparRate * (6 * t - 2), fault);
}
inline double search_variable_of(double spar, double scale, math::Fault& fault) {
  return (math::checked_log(spar / scale, fault) / kSparRate + 2.0) / 6.0;
}

// SPARSEARCH: for method 2 (criterion (target df - df)^2, target = df on entry), 3 (gcv) or
// 4 (cv), minimises the criterion over t in [1e-10, 3] with SPAR(t) = r * exp(K (6t - 2)),
// r = trace of the roughness band / trace of the penalty band. A positive spar on entry starts
// the search at the t that maps to it; otherwise t = 0.75. Every trial stores its SPAR in spar
// and fits with SMOOTHFIT. The bands of work must be built.
// On return fitted, leverages, gcv, cv, df and spar are those of the last trial fitted.
// ier: the -i of a failing fit, which ends the search at once; spar then holds that trial's
// value and the other outputs the last successful trial's (or their entry values). A domain
// failure of the map t <-> SPAR ends it the same way with search_fault_code (search_fault.h),
// spar then being the SPAR of no fit.
//
// The fits are done in F; the minimiser is double whatever F is: t, the tolerances, its
// epsilon, r and the map t -> SPAR, with each criterion rounded to double before it is
// compared. So the search of a wider F takes the steps of the double one on better criteria.
template <class F>
void SPARSEARCH(int n, int nvar, int norder, std::span<const F> x, std::span<const F> w,
                std::span<const F> y, std::span<F> fitted, std::span<F> leverages, F& gcv, F& cv,
                F& df, double& spar, int method, std::span<F> work, double tol, int& ier) {
  const int m = norder;

  // Step 1: target, SPAR scale, machine precision.
  const F target = df;
  const double scale = spar_scale<F>(n, m, work);
  double eps = 1;
  do {
    eps = eps / 2;
  } while (1.0 + eps > 1.0);
  math::Fault fault = math::Fault::none;
  const double sqrt_eps = math::checked_sqrt(eps, fault);  // eps > 0: never fails

  auto criterion = [&]() -> double {
    if (method == 2) return static_cast<double>((target - df) * (target - df));
    if (method == 3) return static_cast<double>(gcv);
    return static_cast<double>(cv);
  };
  // One trial: store its SPAR, fit; false when the fit failed.
  auto trial = [&](double t) {
    spar = spar_of_search_variable(t, scale, fault);
    if (fault != math::Fault::none) {  // also a failure of the start's logarithm
      ier = search_fault_code(fault);
      return false;
    }
    SMOOTHFIT<F>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, static_cast<F>(spar), work,
                 ier);
    return ier == 0;
  };

  // Step 2: the start, not clamped to [a, b].
  double a = kSearchLow;
  double b = kSearchHigh;
  const double c = kGolden;
  double xb = spar <= 0 ? 0.75 : search_variable_of(spar, scale, fault);
  double wb = xb;
  double vb = xb;
  double d = 0;
  double e = 0;

  // Step 3.
  if (!trial(xb)) return;
  double fx = criterion();
  double fv = fx;
  double fw = fx;

  // Step 4.
  for (;;) {
    const double xm = 0.5 * (a + b);
    const double tol1 = sqrt_eps * std::abs(xb) + tol / 3;
    const double tol2 = 2 * tol1;
    if (std::abs(xb - xm) <= tol2 - 0.5 * (b - a)) return;

    bool golden = true;
    if (std::abs(e) > tol1) {
      double r1 = (xb - wb) * (fx - fv);
      double q = (xb - vb) * (fx - fw);
      double pn = (xb - vb) * q - (xb - wb) * r1;
      q = 2 * (q - r1);
      if (q > 0) pn = -pn;
      q = std::abs(q);
      r1 = e;
      e = d;
      const bool refused =
          std::abs(pn) >= std::abs(0.5 * q * r1) || pn <= q * (a - xb) || pn >= q * (b - xb);
      if (!refused) {
        d = pn / q;
        const double u = xb + d;
        if (u - a < tol2 || b - u < tol2) d = xm - xb >= 0 ? tol1 : -tol1;
        golden = false;
      }
    }
    if (golden) {
      e = xb >= xm ? a - xb : b - xb;
      d = c * e;
    }
    const double u = std::abs(d) >= tol1 ? xb + d : (d >= 0 ? xb + tol1 : xb - tol1);

    if (!trial(u)) return;
    const double fu = criterion();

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
