// spar_search.h - SPARSEARCH: chooses SPAR by Brent's minimisation of a fit criterion.
#pragma once

#include <cmath>
#include <span>

#include "math/domain_functions.h"
#include "numeric/work_area.h"
#include "smoother/band/band_storage.h"
#include "smoother/band/smooth_fit.h"
#include "smoother/search/search_fault.h"
#include "smoother/search/search_minimiser.h"
#include "smoother/search/search_range.h"

namespace flexfit::smoother {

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

  // Step 1: target and SPAR scale (the minimiser finds its own precision).
  const F target = df;
  const double scale = spar_scale<F>(n, m, work);
  math::Fault fault = math::Fault::none;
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

  // Steps 2 to 4: the start, not clamped to [a, b], then the minimiser. A domain failure of
  // the start's logarithm shows at the first trial.
  const double t0 = spar <= 0 ? 0.75 : search_variable_of(spar, scale, fault);
  brent_minimise(kSearchLow, kSearchHigh, t0, tol, [&](double t) {
    return TrialResult{trial(t), ier == 0 ? criterion() : 0.0};
  });
}

}  // namespace flexfit::smoother
