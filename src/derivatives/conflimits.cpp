// conflimits.cpp - CONFLIMITS: one SPAR search and one factor for all columns, bit for bit.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "derivatives/band_lu.h"
#include "derivatives/conflimits_half_widths.h"
#include "derivatives/conflimits_storage.h"
#include "derivatives/fitderiv.h"
#include "derivatives/interpcoef.h"
#include "derivatives/splvalue.h"
#include "smoother/band_ldl.h"
#include "smoother/band_storage.h"
#include "smoother/divdiff.h"
#include "smoother/smooth.h"
#include "smoother/work_area.h"

namespace flexfit::derivatives {
namespace {

using smoother::band_at;

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

double sum_of_squares(std::span<const double> c, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum = sum + c[sz(i)] * c[sz(i)];
  return sum;
}

// The system band R + spar * P of SMOOTHFIT's first step, from the bands SMOOTH left in work,
// factored by LDLFACTOR into `factor` (p rows, m + 1 columns).
void factor_system(int n, int m, double spar, std::span<double> work, std::span<double> factor,
                   int& code) {
  const int p = n - m;
  const std::span<double> rough = smoother::rough_region(work, n, m);
  const std::span<double> pen = smoother::penalty_region(work, n, m);
  for (int c = 1; c <= m + 1; ++c) {
    for (int i = 1; i <= p; ++i) {
      band_at(factor, p, i, c) = c <= m ? band_at(rough, p, i, c) + spar * band_at(pen, p, i, c)
                                        : spar * band_at(pen, p, i, c);
    }
  }
  smoother::LDLFACTOR<double>(p, m + 1, factor, code);
}

// Row j (0-based) of `table` = the DIVDIFF coefficients over x(j..j+m) that QTY and UNFOLD
// compute afresh for every fit.
void tabulate_differences(int n, int m, std::span<const double> x, std::span<double> table) {
  std::array<double, 121> scratch{};
  const int k = m + 1;
  for (int j = 0; j < n - m; ++j) {
    smoother::DIVDIFF<double>(k, x.subspan(sz(j), sz(k)), table.subspan(sz(j * k), sz(k)), scratch);
  }
}

// QTY with tabulated coefficients: v[0..p) = Q'v, same sums in the same order.
void qty_tabulated(int n, int m, std::span<const double> table, std::span<double> v) {
  const int k = m + 1;
  for (int j = 0; j < n - m; ++j) {
    const std::span<const double> d = table.subspan(sz(j * k), sz(k));
    double s = 0;
    for (int c = 0; c < k; ++c) s = s + d[sz(c)] * v[sz(j + c)];
    v[sz(j)] = s;
  }
}

// UNFOLD with tabulated coefficients: f = f - spar * diag(w) * Q * gamma, same operations.
void unfold_tabulated(int n, int m, std::span<const double> table, std::span<const double> w,
                      std::span<const double> gamma, std::span<double> f, double spar) {
  const int k = m + 1;
  for (int j = 0; j < n - m; ++j) {
    const double t = spar * gamma[sz(j)];
    const std::span<const double> d = table.subspan(sz(j * k), sz(k));
    for (int c = 0; c < k; ++c) {
      const std::size_t r = sz(j + c);
      f[r] = f[r] - t * d[sz(c)] * w[r];
    }
  }
}

// The knots FITDERIV builds: k-fold end knots, interior knots x(i - k/2).
void build_knots(std::span<const double> x, int n, int k, std::span<double> t) {
  const int m = k / 2;
  for (int i = 0; i < k; ++i) t[sz(i)] = x[0];
  for (int i = k; i < n; ++i) t[sz(i)] = x[sz(i - m)];
  for (int i = n; i < n + k; ++i) t[sz(i)] = x[sz(n - 1)];
}

void reject_all(std::span<double> v, int n) {
  std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

void column_variances(std::span<const double> x, double& df, int n, int norder,
                      std::span<const double> w, std::span<double> v) {
  if (n <= 0) return;
  ConfLimitsStorage& own = conflimits_storage();
  ConfLimitsFastStorage& fast = conflimits_fast_storage();
  const int m = norder;
  const std::span<double> e(own.e.data(), sz(n));
  const std::span<double> s(own.s.data(), sz(n));
  const std::span<double> leverages(own.leverages.data(), sz(n));
  const std::span<double> d(own.d.data(), sz(n));
  const std::span<double> work(own.work);
  const double target = df;

  // Step 1.
  std::fill(v.begin(), v.begin() + n, 0.0);

  // Point 1 exactly as the literal chain does it: the search, whose outcome every later
  // point would repeat, and the bands it leaves in the work area.
  std::fill(e.begin(), e.end(), 0.0);
  std::fill(leverages.begin(), leverages.end(), 0.0);
  e[0] = 1;
  double spar = 0;
  double gcv = 0;
  double cv = 0;
  int code = 0;
  df = target;
  smoother::SMOOTH<double>(n, 1, norder, x, w, e, s, leverages, gcv, cv, df, spar,
                           static_cast<double>(n), work, 2, 0, code);
  if (code != 0) {
    reject_all(v, n);
    return;
  }

  // Read the bands before FITDERIV takes the work area over.
  const int p = n - m;
  const std::span<double> factor(fast.factor.data(), sz(p * (m + 1)));
  const std::span<double> table(fast.differences.data(), sz(p * (m + 1)));
  factor_system(n, m, spar, work, factor, code);
  if (code != 0) {  // the search factored this very band, so this does not happen
    reject_all(v, n);
    return;
  }
  tabulate_differences(n, m, x, table);

  const int k = norder;
  const std::span<double> interpolation(fast.interpolation);
  const std::span<double> bcoef = interpolation.subspan(0, sz(n));
  const std::span<double> knots = interpolation.subspan(sz(n), sz(n + k));
  const std::span<double> band = interpolation.subspan(sz(2 * n + k), sz(n * (2 * k - 1)));
  if (norder > 2) {
    FITDERIV(n, n, 1, norder, norder - 2, x, s, x, d, work, code);
    // Its failures depend on x and norder alone, so every later point would fail too.
    if (code != 0) {
      reject_all(v, n);
      return;
    }
    // The same interpolation system, factored once; INTERPCOEF cannot fail where FITDERIV
    // did not.
    build_knots(x, n, k, knots);
    int flag = 0;
    INTERPCOEF(x.first(sz(n)), s, knots, n, k, band, bcoef, flag);
  }
  v[0] = sum_of_squares(norder > 2 ? d : s, n);

  // Step 2 for the other points: SMOOTHFIT's third step at the final SPAR, then the solve and
  // the evaluations of FITDERIV.
  const std::span<double> column(fast.column.data(), sz(n));
  for (int j = 1; j < n; ++j) {
    std::fill(column.begin(), column.end(), 0.0);
    column[sz(j)] = 1;
    qty_tabulated(n, m, table, column);
    int solve_code = 0;
    smoother::LDLSOLVE<double>(p, m + 1, 1, factor, column.first(sz(p)), solve_code);
    std::fill(s.begin(), s.end(), 0.0);
    s[sz(j)] = 1;
    unfold_tabulated(n, m, table, w, column, s, spar);
    if (norder > 2) {
      std::copy(s.begin(), s.end(), bcoef.begin());
      BANDSOLVE(band, 2 * k - 1, n, k - 1, k - 1, bcoef);
      for (int i = 0; i < n; ++i) d[sz(i)] = SPLVALUE(knots, bcoef, n, k, x[sz(i)], k - 2);
    }
    v[sz(j)] = sum_of_squares(norder > 2 ? d : s, n);
  }
}

void CONFLIMITS(std::span<const double> x, double& df, int n, int norder, double cv,
                std::span<const double> w, std::span<double> hw) {
  if (n > 0) std::fill(hw.begin(), hw.begin() + n, 0.0);
  const std::span<double> v(conflimits_storage().v);
  column_variances(x, df, n, norder, w, v);
  form_half_widths(v, df, n, cv, w, hw);
}

}  // namespace flexfit::derivatives
