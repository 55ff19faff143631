// smooth.h - SMOOTH, the only entry into the smoothing spline fit.
#pragma once

#include <span>

namespace flexfit::smoother {

// Values the smoother work area must hold for n points and penalty order norder:
// roughness band p*m, penalty band p*(m+1), system band p*(m+1), difference table p*(m+1),
// column buffer n, with m = norder and p = n - m.
constexpr int smooth_work_size(int n, int norder) {
  return (n - norder) * (4 * norder + 3) + n;
}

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
//   5 some i >= norder with x(i) <= x(i - norder + 1); 6 some w(i) <= 0
//   (5 and 6: the highest-numbered offending point decides);
//   -i a pivot <= 0 in row i of the band factorization.
// Codes 1..6 (or a nonzero ier passed in): nothing is fitted and no output is written.
// -i with method 1: fitted, leverages, gcv, cv, df keep their entry values. -i with methods
// 2..4: spar holds the failing trial's value, the other outputs those of the last successful
// trial (or their entry values).
// On success fitted, leverages, gcv, cv, df and spar all describe the fit with the returned spar.
template <class T>
void SMOOTH(int n, int nvar, int norder, std::span<const T> x, std::span<const T> w,
            std::span<const T> y, std::span<T> fitted, std::span<T> leverages, T& gcv, T& cv, T& df,
            T& spar, T largest_df, std::span<T> work, int method, int reuse, int& ier);

}  // namespace flexfit::smoother
