// smooth.h - SMOOTH, the only entry into the smoothing spline fit.
#pragma once

#include <cmath>
#include <span>

#include "smoother/penal_band.h"
#include "smoother/rough_band.h"
#include "smoother/smooth_fit.h"
#include "smoother/spar_search.h"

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
            T& spar, T largest_df, std::span<T> work, int method, int reuse, int& ier) {
  const int m = norder;
  // Validation, in this order.
  if (n <= 2 * m + 1) {
    ier = 1;
    return;
  }
  if (m < 2 || m > 10) {
    ier = 2;
    return;
  }
  if (nvar < 1) {
    ier = 3;
    return;
  }
  if (spar < 0) {
    ier = 4;
    return;
  }
  // One pass to the end: the highest-numbered offending point decides, and at one point the
  // order test (5) comes after the weight test (6).
  const T range = x[n - 1] - x[0];
  const T mean_gap = range / static_cast<T>(n - 1);
  const T spacing_tol = range * T(1.0000000116860974e-7);  // 1e-7 in single precision
  bool equal_spacing = true;
  for (int i = 1; i <= n; ++i) {
    if (w[i - 1] <= 0) ier = 6;
    if (i >= 2 && equal_spacing && std::abs(x[i - 1] - x[i - 2] - mean_gap) > spacing_tol)
      equal_spacing = false;
    if (i >= m && x[i - 1] <= x[i - m]) ier = 5;
  }
  if (ier != 0) return;

  if (reuse == 0) {
    ROUGHBAND<T>(n, n - m, m, x, work, equal_spacing);
    PENALBAND<T>(n, m, x, w, work, equal_spacing);
  }
  if (method == 1) {
    SMOOTHFIT<T>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, work, ier);
  } else {
    SPARSEARCH<T>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, method, work,
                  T(kSearchTolerance), ier);
  }
  // DF cap: a second search aimed at the largest DF allowed, started from the first's SPAR.
  if (ier == 0 && (method == 3 || method == 4) && df > largest_df) {
    df = largest_df;
    SPARSEARCH<T>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, 2, work,
                  T(kSearchTolerance), ier);
  }
}

extern template void SMOOTH<double>(int, int, int, std::span<const double>, std::span<const double>,
                                    std::span<const double>, std::span<double>, std::span<double>,
                                    double&, double&, double&, double&, double, std::span<double>,
                                    int, int, int&);

}  // namespace flexfit::smoother
