// smooth.h - SMOOTH, the only entry into the smoothing spline fit.
#pragma once

#include <cstddef>
#include <span>

#include "math/cancellation.h"
#include "smoother/deep_float.h"
#include "smoother/extended_search.h"
#include "smoother/formulation.h"
#include "smoother/penal_band.h"
#include "smoother/qty_unfold.h"
#include "smoother/rough_band.h"
#include "smoother/search_fault.h"
#include "smoother/search_report.h"
#include "smoother/smooth_fit.h"
#include "smoother/smooth_validation.h"
#include "smoother/spar_search.h"
#include "smoother/state_space_fit.h"
#include "smoother/wide_area.h"
#include "smoother/wide_float.h"
#include "smoother/work_area.h"

namespace flexfit::smoother {

// The caller's storage for SMOOTH beyond its band work area.
struct SmoothArea {
  std::span<double> state_space;  // state_space_work_size(n, nvar, norder) values
  std::span<wide> wide_area;      // smooth_wide_size(n, norder, nvar) values where
                                  // needs_wide_fit(norder) (formulation.h); else unused
  std::span<deep> deep_area;      // smooth_deep_size(n, norder, nvar) values where
                                  // needs_deep_fit(norder); else unused
  WideMark& mark;                 // what the two areas hold afterwards (wide_area.h)
  // 0, or kHoldsWideFit / kHoldsDeepFit: the returned fit made again in at least that type,
  // whatever the order and SPAR (for a derivative step the data show to need it); the area of
  // that type must then be given, at any order.
  int at_least = 0;
  // Asked before every fit of a search and before the fit in wide or deep; none by default.
  const math::Cancellation* cancel = nullptr;
};

// SMOOTH: fits a penalized smoothing spline of order norder (penalty on the norder-th
// derivative) to nvar response columns y (n x nvar, column after column) at abscissae x with
// variance weights w.
//
// method: 1 fixed spar; 2 spar chosen so that df reaches the df passed in; 3 minimise gcv;
// 4 minimise cv. For 2..4 a positive spar on entry is the search's starting point, 0 the
// default start (a start outside the search's line is moved to its nearer end); the search
// runs over the whole line of t from interpolation to the least-squares polynomial of degree
// norder - 1 (extended_search.h), and report, when given, says how it ended (search_report.h:
// LineEnd::none after method 1 or a refused call). largest_df caps df after methods 3
// and 4 (callers pass n).
// reuse != 0 takes the X/W-dependent bands from work as an earlier call with the same n,
// norder, x and w left them; 0 builds them.
// work holds at least smooth_work_size(n, norder) values; area as SmoothArea says.
//
// ier must be 0 on entry; it is only ever set to a nonzero value:
//   1 n <= 2*norder + 1; 2 norder outside 2..10; 3 nvar < 1; 4 spar < 0;
//   7 a span shorter than the call needs (x, w, leverages n; y, fitted n*nvar; work
//     smooth_work_size; the area's spans as SmoothArea says);
//   5 some x(i) not finite, or x(i) <= x(i - 1); 6 some w(i) not positive and finite
//   (5 and 6: the highest-numbered offending point decides);
//   -i no fit could be made at a SPAR (a pivot <= 0 in row i of the band factorization, which
//     the state-space form, tried then, could not avoid either);
//   search_fault_code(f) (search_fault.h) a domain failure f of the search's logarithm or
//   exponential, which ends the search as a failing fit does.
// Codes 1..7 (or a nonzero ier passed in): nothing is fitted and no output is written.
// -i with method 1: fitted, leverages, gcv, cv, df keep their entry values. -i with methods
// 2..4: spar holds the failing trial's value, the other outputs those of the last successful
// trial (or their entry values).
// On success fitted, leverages, gcv, cv, df and spar all describe the fit with the returned spar.
//
// Each fit is made in double by the formulation that serves its SPAR (formulation.h). At the
// orders where the derivative step needs fitted values beyond double, the returned fit is then
// made again in wide (in deep where wide is too narrow for the step), its results rounded to
// double, and the area keeps it unrounded for FITDERIV (the mark says which).
// A cancellation the area names that asks to stop throws math::Cancelled out of the call.
void SMOOTH(int n, int nvar, int norder, std::span<const double> x, std::span<const double> w,
            std::span<const double> y, std::span<double> fitted, std::span<double> leverages,
            double& gcv, double& cv, double& df, double& spar, double largest_df,
            std::span<double> work, int method, int reuse, int& ier, const SmoothArea& area,
            SearchReport* report = nullptr);

}  // namespace flexfit::smoother
