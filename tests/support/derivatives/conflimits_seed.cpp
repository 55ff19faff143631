// conflimits_seed.cpp - the interval step as the seed made it in double.
#include "derivatives/conflimits_seed.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "derivatives/estimates/fitderiv.h"
#include "smoother/seed_smooth.h"

namespace flexfit::derivatives {

// Gets all columns from one search and one factorization: seed_smooth finds the SPAR that meets df
// on the first unit vector, the banded system is factored at that SPAR, and each unit column is
// then solved through the shared factor. The squared results times w[j] add up in v.
void seed_column_variances(std::span<const double> x, double& df, int n, int norder,
                           std::span<const double> w, std::span<double> v) {
  if (n <= 0) return;
  const int m = norder;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> e(nn, 0.0), s(nn), leverages(nn), d(nn);
  std::vector<double> work(std::max(smoother::smooth_work_size(n, m), fitderiv_work_size(n, m)));
  e[0] = 1;
  double spar = 0, gcv = 0, cv = 0;
  int ier = 0;
  smoother::seed_smooth(n, 1, m, x, w, e, s, leverages, gcv, cv, df, spar, static_cast<double>(n),
                        work, 2, 0, ier);
  std::fill(v.begin(), v.begin() + n, ier == 0 ? 0.0 : std::numeric_limits<double>::quiet_NaN());
  if (ier != 0) return;
  const int p = n - m;
  // One row of m + 1 band entries for each of the p = n - m unknowns: n = 10 and m = 3 give 7 * 4
  // = 28 values.
  std::vector<double> factor(static_cast<std::size_t>(p) * static_cast<std::size_t>(m + 1));
  std::vector<double> table(smoother::coefficient_region(std::span<double>(work), n, m).begin(),
                            smoother::coefficient_region(std::span<double>(work), n, m).end());
  // Reads work as the search left it, which is why the derivative step below has its own dwork.
  smoother::system_band<double>(n, m, spar, work, factor);
  smoother::LDLFACTOR<double>(p, m + 1, factor, ier);
  std::vector<double> dwork(fitderiv_work_size(n, m)), column(nn);
  // The first nonzero ier ends the loop, and the partial sums are then replaced by NaN.
  for (int j = 0; j < n && ier == 0; ++j) {
    std::fill(column.begin(), column.end(), 0.0);
    column[static_cast<std::size_t>(j)] = 1;
    // Keeps the unit vector before the next two calls overwrite column; the unfolding needs both
    // it and the solution.
    s = column;
    smoother::qty_tabulated<double>(n, m, table, column);
    smoother::LDLSOLVE<double>(p, m + 1, 1, factor, std::span<double>(column).first(p), ier);
    smoother::unfold_tabulated<double>(n, m, table, w, column, s, spar);
    if (m > 2) FITDERIV<double>(n, n, 1, m, m - 2, x, s, x, d, dwork, ier);
    const std::vector<double>& c = m > 2 ? d : s;
    for (std::size_t i = 0; i < nn; ++i) v[i] = v[i] + c[i] * c[i] * w[static_cast<std::size_t>(j)];
  }
  if (ier != 0) std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

}  // namespace flexfit::derivatives
