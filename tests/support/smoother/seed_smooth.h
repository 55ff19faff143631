// seed_smooth.h - the seed's smoother: SMOOTH as first built, in double alone, over t in
// [1e-10, 3]; the oracle of bit-exact tests and the baseline of the benchmarks.
#pragma once

#include <span>

#include "smoother/smooth.h"

namespace flexfit::smoother {

// The fit once its bands and coefficient table are in work, in the floating type F: method 1
// fits at spar, methods 2..4 search it on [1e-10, 3] (SPARSEARCH), then the DF cap of methods 3
// and 4. With F = double this is the seed's own arithmetic to the last bit; the high-precision
// reference runs it with its own type.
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

// SMOOTH as the seed built it: SMOOTH's arguments but its storage, the same validation, the
// bands with the seed's equal-spacing indicator, then fit_or_search<double>. The same codes;
// no final fit in wide.
void seed_smooth(int n, int nvar, int norder, std::span<const double> x, std::span<const double> w,
                 std::span<const double> y, std::span<double> fitted, std::span<double> leverages,
                 double& gcv, double& cv, double& df, double& spar, double largest_df,
                 std::span<double> work, int method, int reuse, int& ier);

}  // namespace flexfit::smoother
