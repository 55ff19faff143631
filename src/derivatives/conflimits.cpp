// conflimits.cpp - CONFLIMITS: one SPAR search and one factor for all columns, bit for bit.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "derivatives/conflimits_columns.h"
#include "derivatives/conflimits_half_widths.h"
#include "derivatives/conflimits_storage.h"
#include "derivatives/fitderiv.h"
#include "derivatives/interpcoef.h"
#include "derivatives/splvalue.h"
#include "smoother/band_ldl.h"
#include "smoother/divdiff.h"
#include "smoother/smooth.h"
#include "smoother/smooth_fit.h"

namespace flexfit::derivatives {
namespace {

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

// The system band of SMOOTHFIT's first step, from the bands SMOOTH left in work, factored by
// LDLFACTOR into `factor` (p rows, m + 1 columns).
void factor_system(int n, int m, double spar, std::span<double> work, std::span<double> factor,
                   int& code) {
  smoother::system_band<double>(n, m, spar, work, factor);
  smoother::LDLFACTOR<double>(n - m, m + 1, factor, code);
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
    fitderiv_knots(x, n, k, knots);
    int flag = 0;
    INTERPCOEF(x.first(sz(n)), s, knots, n, k, band, bcoef, flag);
    for (int i = 0; i < n; ++i) fast.intervals[sz(i)] = splvalue_interval(knots, n, k, x[sz(i)]);
  }

  // Step 2 for every point, kColumnBlock unit columns at a time: SMOOTHFIT's third step at the
  // final SPAR, then FITDERIV's solve and evaluations, then the sums.
  constexpr int kB = kColumnBlock;
  const std::span<double> gamma(fast.gamma.data(), sz(n * kB));
  const std::span<double> fitted(fast.fitted.data(), sz(n * kB));
  const std::span<double> coefficients(fast.coefficients.data(), sz(n * kB));
  std::array<double, kB> values{};
  // A unit column keeps +0 in the rows before its point through QTY and the forward solve,
  // provided no coefficient is infinite or NaN: then those rows need no work.
  const auto finite = [](double a) { return std::isfinite(a); };
  const bool sparse = std::all_of(table.begin(), table.end(), finite) &&
                      std::all_of(factor.begin(), factor.end(), finite);
  for (int j0 = 0; j0 < n; j0 += kB) {
    const int count = std::min(kB, n - j0);
    // Columns past the last point stay zero: they cost a little and are never read.
    std::fill(gamma.begin(), gamma.end(), 0.0);
    for (int b = 0; b < count; ++b) gamma[sz((j0 + b) * kB + b)] = 1;
    std::copy(gamma.begin(), gamma.end(), fitted.begin());
    const int last = j0 + count - 1;
    qty_block(n, m, table, gamma, sparse ? j0 : 0, sparse ? last : n - 1);
    ldlsolve_block(p, m + 1, factor, gamma, sparse ? std::max(0, j0 - m) : 0);
    unfold_block(n, m, table, w, gamma, fitted, spar);

    std::array<double, kB> sums{};
    if (norder > 2) {
      std::copy(fitted.begin(), fitted.end(), coefficients.begin());
      bandsolve_block(band, 2 * k - 1, n, k - 1, k - 1, coefficients);
      for (int i = 0; i < n; ++i) {
        splvalue_block(knots, coefficients, k, x[sz(i)], fast.intervals[sz(i)], k - 2, values);
        for (int b = 0; b < kB; ++b) sums[sz(b)] = sums[sz(b)] + values[sz(b)] * values[sz(b)];
      }
    } else {
      for (int i = 0; i < n; ++i) {
        for (int b = 0; b < kB; ++b) {
          const double c = fitted[sz(i * kB + b)];
          sums[sz(b)] = sums[sz(b)] + c * c;
        }
      }
    }
    for (int b = 0; b < count; ++b) v[sz(j0 + b)] = sums[sz(b)];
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
