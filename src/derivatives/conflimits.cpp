// conflimits.cpp - CONFLIMITS: one SPAR search and one factor for all columns, bit for bit.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "derivatives/conflimits_storage.h"
#include "derivatives/conflimits_sums.h"
#include "derivatives/fitderiv.h"
#include "derivatives/interpcoef.h"
#include "derivatives/splvalue.h"
#include "smoother/band_ldl.h"
#include "smoother/qty_unfold.h"
#include "smoother/smooth.h"
#include "smoother/smooth_fit.h"

namespace flexfit::derivatives {
namespace {

using smoother::wide;

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

// The system band of SMOOTHFIT's first step, from the bands SMOOTH left in work (the double
// work area or the wide one, in the smoother's layout), factored by LDLFACTOR into `factor`
// (p rows, m + 1 columns).
template <class F>
void factor_system(int n, int m, double spar, std::span<F> work, std::span<F> factor, int& code) {
  smoother::system_band<F>(n, m, static_cast<F>(spar), work, factor);
  smoother::LDLFACTOR<F>(n - m, m + 1, factor, code);
}

void reject_all(std::span<double> v, int n) {
  std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

// The smoother's part of the chain for the unit columns j0 .. j0 + count - 1, SMOOTHFIT's third
// step at the final SPAR in F: QTY, LDLSOLVE, UNFOLD; the fitted columns are left in `fitted`.
// The rows before a column's point keep +0 through QTY and the forward solve when the table and
// the factor are finite, so they are skipped. Where either is not, skipping changes nothing
// either: a non-finite pivot makes every later pivot NaN (through LDLFACTOR's t), a non-finite
// coefficient a non-finite pivot, and the division by the last pivot then carries NaN through
// the backward solve into every row of every column, on this route as on the literal one.
template <class F>
void fit_unit_columns(int n, int m, std::span<const F> table, std::span<const F> factor,
                      std::span<const F> w, double spar, int j0, int count, std::span<F> gamma,
                      std::span<F> fitted) {
  constexpr int kB = kColumnBlock;
  // Columns past the last point stay zero: they cost a little and are never read.
  std::fill(gamma.begin(), gamma.end(), F(0));
  for (int b = 0; b < count; ++b) gamma[sz((j0 + b) * kB + b)] = 1;
  // As SMOOTHFIT forms them: in a wide type the correction first, then the unit column plus it.
  if constexpr (smoother::kResidualApart<F>) {
    std::fill(fitted.begin(), fitted.end(), F(0));
  } else {
    std::copy(gamma.begin(), gamma.end(), fitted.begin());
  }
  const int last = j0 + count - 1;
  smoother::qty_columns<kB, F>(n, m, table, gamma, j0, last);
  smoother::ldlsolve_columns<kB, F>(n - m, m + 1, factor, gamma, std::max(0, j0 - m));
  smoother::unfold_columns<kB, F>(n, m, table, w, gamma, fitted, static_cast<F>(spar));
  if constexpr (smoother::kResidualApart<F>) {
    for (int b = 0; b < count; ++b) {
      F& diagonal = fitted[sz((j0 + b) * kB + b)];
      diagonal = F(1) + diagonal;
    }
  }
}

// What the column chain reads and where it works, all in the floating type F of the search:
// the factor at the final SPAR, the coefficient table and the weights; for norder > 2 the
// interpolation system of FITDERIV (coefficients, knots, factored band, in its own layout); the
// blocks of columns in progress.
template <class F>
struct ColumnChain {
  std::span<const F> factor, table, w;
  std::span<F> interpolation;
  std::span<F> gamma, fitted, coefficients;
};

// The interpolation system of FITDERIV for x and norder, factored once (FITDERIV on the first
// column has shown that it can be), and the interval of every point.
template <class F>
void prepare_interpolation(std::span<const double> x, int n, int k, std::span<const F> first,
                           std::span<F> interpolation, std::span<int> intervals) {
  const std::span<F> bcoef = interpolation.subspan(0, sz(n));
  const std::span<F> knots = interpolation.subspan(sz(n), sz(n + k));
  const std::span<F> band = interpolation.subspan(sz(2 * n + k), sz(n * (2 * k - 1)));
  fitderiv_knots<F>(x, n, k, knots);
  int flag = 0;
  INTERPCOEF<F>(x.first(sz(n)), first, knots, n, k, band, bcoef, flag);
  int ilo = 1;
  for (int i = 0; i < n; ++i) {
    intervals[sz(i)] = splvalue_interval<F>(knots, n, k, static_cast<F>(x[sz(i)]), ilo);
  }
}

// Step 2 for every point, kColumnBlock unit columns at a time: SMOOTHFIT's third step at the
// final SPAR, then FITDERIV's solve and evaluations, each estimate rounded to double as FITDERIV
// stores it, then the sums in double, as conflimits_sums.h adds them: each column into every
// row, or (own_column) into its own sum.
template <class F>
void sum_columns(std::span<const double> x, std::span<const double> w, int n, int norder,
                 double spar, bool own_column, std::span<const int> intervals,
                 const ColumnChain<F>& c, std::span<double> v) {
  constexpr int kB = kColumnBlock;
  const int m = norder;
  const int k = norder;
  const std::span<const F> knots = std::span<const F>(c.interpolation).subspan(sz(n), sz(n + k));
  const std::span<const F> band =
      std::span<const F>(c.interpolation).subspan(sz(2 * n + k), sz(n * (2 * k - 1)));
  std::array<double, kB> values{};
  for (int j0 = 0; j0 < n; j0 += kB) {
    const int count = std::min(kB, n - j0);
    fit_unit_columns<F>(n, m, c.table, c.factor, c.w, spar, j0, count, c.gamma, c.fitted);
    if (norder > 2) {
      std::copy(c.fitted.begin(), c.fitted.end(), c.coefficients.begin());
      bandsolve_columns<kB, F>(band, 2 * k - 1, n, k - 1, k - 1, c.coefficients);
    }
    // Row i of the block's columns, each an estimate rounded to double.
    const auto row_values = [&](int i) {
      if (norder > 2) {
        const std::array<F, kB> estimates = splvalue_columns<kB, F>(
            knots, c.coefficients, k, static_cast<F>(x[sz(i)]), intervals[sz(i)], k - 2);
        for (int b = 0; b < kB; ++b) values[sz(b)] = static_cast<double>(estimates[sz(b)]);
      } else {
        for (int b = 0; b < kB; ++b) values[sz(b)] = static_cast<double>(c.fitted[sz(i * kB + b)]);
      }
    };
    if (own_column) {
      std::array<double, kB> sums{};
      for (int i = 0; i < n; ++i) {
        row_values(i);
        for (int b = 0; b < kB; ++b) sums[sz(b)] = sums[sz(b)] + values[sz(b)] * values[sz(b)];
      }
      for (int b = 0; b < count; ++b) v[sz(j0 + b)] = sums[sz(b)];
    } else {
      for (int i = 0; i < n; ++i) {
        row_values(i);
        for (int b = 0; b < count; ++b) add_to_row(v, i, values[sz(b)], w[sz(j0 + b)]);
      }
    }
  }
}

}  // namespace

void column_variances(std::span<const double> x, double& df, int n, int norder,
                      std::span<const double> w, std::span<double> v, ConfLimitsAreas& areas,
                      int force) {
  if (n <= 0) return;
  if (!areas.serve(n, norder)) {
    reject_all(v, n);
    return;
  }
  ConfLimitsStorage& own = areas.own;
  ConfLimitsFastStorage& fast = areas.fast;
  const int m = norder;
  const std::span<double> e(own.e.data(), sz(n));
  const std::span<double> s(own.s.data(), sz(n));
  const std::span<double> leverages(own.leverages.data(), sz(n));
  const std::span<double> d(own.d.data(), sz(n));
  const std::span<double> work(own.work);
  const double target = df;

  // Step 1.
  std::fill(v.begin(), v.begin() + n, 0.0);

  // Point 1 exactly as the literal chain does it: the search, whose outcome every later point
  // would repeat, and the bands it leaves in the work areas. Its path (double or wide) is the
  // path of every column, derivative step included.
  std::fill(e.begin(), e.end(), 0.0);
  std::fill(leverages.begin(), leverages.end(), 0.0);
  e[0] = 1;
  double spar = 0;
  double gcv = 0;
  double cv = 0;
  int code = 0;
  df = target;
  own.mark.force = force;
  smoother::SMOOTH(n, 1, norder, x, w, e, s, leverages, gcv, cv, df, spar, static_cast<double>(n),
                   work, 2, 0, code, own.wide_area, own.mark);
  if (code != 0) {
    reject_all(v, n);
    return;
  }
  const bool wide_path = own.mark.ran_wide != 0;

  // The factor at the final SPAR and the coefficient table, read before FITDERIV takes the
  // work area (double or wide) over.
  const std::size_t band_size = sz((n - m) * (m + 1));
  const smoother::WideRegions regions = smoother::wide_regions(n, m, 1);
  const std::span<wide> wide_work = std::span<wide>(own.wide_area).subspan(regions.work);
  const std::span<double> factor(fast.factor.data(), band_size);
  const std::span<double> table(fast.differences.data(), band_size);
  const std::span<wide> wide_factor(fast.wide_factor.data(), band_size);
  const std::span<wide> wide_table(fast.wide_differences.data(), band_size);
  if (wide_path) {
    factor_system<wide>(n, m, spar, wide_work, wide_factor, code);
    const std::span<const wide> coefficients =
        smoother::coefficient_region(std::span<const wide>(wide_work), n, m);
    std::copy(coefficients.begin(), coefficients.end(), wide_table.begin());
  } else {
    factor_system<double>(n, m, spar, work, factor, code);
    const std::span<const double> coefficients = smoother::coefficient_region(work, n, m);
    std::copy(coefficients.begin(), coefficients.end(), table.begin());
  }
  if (code != 0) {  // the search factored this very band, so this does not happen
    reject_all(v, n);
    return;
  }

  // The derivative of point 1, as the literal chain forms it (wide after a wide fit): its
  // failures depend on x and norder alone, so every later point would fail too.
  if (norder > 2) {
    FITDERIV(n, n, 1, norder, norder - 2, x, s, x, d, work, code, own.wide_area, own.mark);
    if (code != 0) {
      reject_all(v, n);
      return;
    }
  }

  const bool own_column = sums_own_column(n, norder, w);
  const std::span<int> intervals(fast.intervals.data(), sz(n));
  const auto block = [n](auto& storage) { return std::span(storage.data(), sz(n * kColumnBlock)); };
  if (wide_path) {
    const std::span<const wide> wide_w =
        std::span<const wide>(own.wide_area).subspan(regions.w, sz(n));
    const std::span<const wide> unrounded =
        std::span<const wide>(own.wide_area).subspan(regions.fitted, sz(n));
    const ColumnChain<wide> chain{wide_factor,
                                  wide_table,
                                  wide_w,
                                  fast.wide_interpolation,
                                  block(fast.wide_gamma),
                                  block(fast.wide_fitted),
                                  block(fast.wide_coefficients)};
    if (norder > 2)
      prepare_interpolation<wide>(x, n, norder, unrounded, chain.interpolation, intervals);
    sum_columns<wide>(x, w, n, norder, spar, own_column, intervals, chain, v);
  } else {
    const ColumnChain<double> chain{factor,
                                    table,
                                    w,
                                    fast.interpolation,
                                    block(fast.gamma),
                                    block(fast.fitted),
                                    block(fast.coefficients)};
    if (norder > 2) prepare_interpolation<double>(x, n, norder, s, chain.interpolation, intervals);
    sum_columns<double>(x, w, n, norder, spar, own_column, intervals, chain, v);
  }
}

void CONFLIMITS(std::span<const double> x, double& df, int n, int norder, double cv,
                std::span<const double> w, double t, std::span<double> hw, ConfLimitsAreas& areas,
                math::Fault& fault) {
  if (n <= 0) return;
  std::fill(hw.begin(), hw.begin() + n, 0.0);
  column_variances(x, df, n, norder, w, areas.own.v, areas);
  form_half_widths(areas.own.v, n, t, cv, hw, fault);
}

}  // namespace flexfit::derivatives
