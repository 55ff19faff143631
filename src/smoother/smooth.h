// smooth.h - SMOOTH, the only entry into the smoothing spline fit.
#pragma once

#include <span>

#include "smoother/penal_band.h"
#include "smoother/qty_unfold.h"
#include "smoother/rough_band.h"
#include "smoother/search_fault.h"
#include "smoother/smooth_fit.h"
#include "smoother/spar_search.h"
#include "smoother/wide_area.h"
#include "smoother/wide_float.h"
#include "smoother/work_area.h"

namespace flexfit::smoother {

// The fit of SMOOTH once its bands and coefficient table are in work, in the floating type F:
// method 1 fits at spar, methods 2..4 search it, then the DF cap of methods 3 and 4. With
// F = double this is SMOOTH's own arithmetic to the last bit.
template <class F>
void fit_or_search(int n, int nvar, int m, std::span<const F> x, std::span<const F> w,
                   std::span<const F> y, std::span<F> fitted, std::span<F> leverages, F& gcv, F& cv,
                   F& df, double& spar, double largest_df, std::span<F> work, int method,
                   int& ier) {
  if (method == 1) {
    SMOOTHFIT<F>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, static_cast<F>(spar), work,
                 ier);
  } else {
    SPARSEARCH<F>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, method, work,
                  kSearchTolerance, ier);
  }
  // DF cap: a second search aimed at the largest DF allowed, started from the first's SPAR.
  if (ier == 0 && (method == 3 || method == 4) && df > static_cast<F>(largest_df)) {
    df = static_cast<F>(largest_df);
    SPARSEARCH<F>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, 2, work,
                  kSearchTolerance, ier);
  }
}

// The equal-spacing indicator of SMOOTH's validation, for n >= 2 abscissae: every gap within
// (x(n) - x(1)) * 1e-7 (single precision) of the mean gap, which lets the band builders form
// their per-interval blocks once.
bool equal_spacing_indicator(int n, std::span<const double> x);

// SMOOTH: fits a penalized smoothing spline of order norder (penalty on the norder-th
// derivative) to nvar response columns y (n x nvar, column after column) at abscissae x with
// variance weights w.
//
// method: 1 fixed spar; 2 spar chosen so that df reaches the df passed in; 3 minimise gcv;
// 4 minimise cv. For 2..4 a positive spar on entry is the search's starting point, 0 the
// default start. largest_df caps df after methods 3 and 4 (callers pass n).
// reuse != 0 takes the X/W-dependent bands from work as an earlier call with the same n,
// norder, x and w left them; 0 builds them.
// work holds at least smooth_work_size(n, norder) values.
//
// ier must be 0 on entry; it is only ever set to a nonzero value:
//   1 n <= 2*norder + 1; 2 norder outside 2..10; 3 nvar < 1; 4 spar < 0;
//   7 a span shorter than the call needs (x, w, leverages n; y, fitted n*nvar; work
//     smooth_work_size; wide_area smooth_wide_size unless mark.force is kForceDouble);
//   5 some x(i) not finite, or x(i) <= x(i - 1); 6 some w(i) not positive and finite
//   (5 and 6: the highest-numbered offending point decides);
//   -i a pivot <= 0 in row i of the band factorization;
//   search_fault_code(f) (search_fault.h) a domain failure f of the search's logarithm or
//   exponential, which ends the search as a failing fit does.
// Codes 1..7 (or a nonzero ier passed in): nothing is fitted and no output is written.
// -i with method 1: fitted, leverages, gcv, cv, df keep their entry values. -i with methods
// 2..4: spar holds the failing trial's value, the other outputs those of the last successful
// trial (or their entry values).
// On success fitted, leverages, gcv, cv, df and spar all describe the fit with the returned spar.
//
// Precision: double loses the fit where SPAR is large (R vanishes beside SPAR * P in the system
// band), the small leverages with it, and CV near interpolation. Unless mark.force says
// otherwise, the rule of precision_rule.h decides per call: a call it keeps on double gives
// exactly the double bits; every other call (every trial of a search, and the DF cap) is made
// with the bands, fits and criteria in wide, from the entry values, and only its results are
// rounded to double. The search itself stays double on both paths. A call kept on double whose
// fit fails (a pivot <= 0) is done again in wide; a code is returned only when the wide path
// fails as well.
// wide_area holds at least smooth_wide_size(n, norder, nvar) values; mark (see wide_area.h)
// tells FITDERIV whether the area holds this call's unrounded fit.
void SMOOTH(int n, int nvar, int norder, std::span<const double> x, std::span<const double> w,
            std::span<const double> y, std::span<double> fitted, std::span<double> leverages,
            double& gcv, double& cv, double& df, double& spar, double largest_df,
            std::span<double> work, int method, int reuse, int& ier, std::span<wide> wide_area,
            WideMark& mark);

}  // namespace flexfit::smoother
