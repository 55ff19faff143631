// seed_smooth.cpp - the seed's smoother, in double alone, over t in [1e-10, 3].
#include "smoother/seed_smooth.h"

namespace flexfit::smoother {

// Smooths in double in a fixed order: validate, build the bands, fill the coefficient table, then
// fit or search for spar. Input that fails validation returns at once with its code in ier.
void seed_smooth(int n, int nvar, int norder, std::span<const double> x, std::span<const double> w,
                 std::span<const double> y, std::span<double> fitted, std::span<double> leverages,
                 double& gcv, double& cv, double& df, double& spar, double largest_df,
                 std::span<double> work, int method, int reuse, int& ier) {
  const int m = norder;
  validate_smooth(n, nvar, m, x, w, y, fitted, leverages, work, true, spar, ier);
  if (ier != 0) return;
  const bool equal_spacing = equal_spacing_indicator(n, x);
  // A nonzero reuse relies on work still holding the bands of an earlier call with the same
  // points, order and weights; the coefficients are refilled either way.
  if (reuse == 0) {
    ROUGHBAND<double>(n, n - m, m, x, work, equal_spacing);
    PENALBAND<double>(n, m, x, w, work, equal_spacing);
  }
  if (equal_spacing) {
    tabulate_coefficients<double>(n, m, x, coefficient_region(work, n, m));
  } else {
    coefficients_from_table<double>(n, m, table_region(std::span<const double>(work), n, m),
                                    coefficient_region(work, n, m));
  }
  fit_or_search<double>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, largest_df, work,
                        method, ier);
}

}  // namespace flexfit::smoother
