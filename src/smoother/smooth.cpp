// smooth.cpp - SMOOTH: validation, the bands, and the choice between the double and wide paths.
#include "smoother/smooth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "smoother/order_limits.h"
#include "smoother/precision_rule.h"

namespace flexfit::smoother {
namespace {

std::size_t sz(int v) {
  return static_cast<std::size_t>(v);
}

// Whether a span holds at least `need` values.
bool holds(std::size_t size, std::size_t need) {
  return size >= need;
}

// Validation, in this order. ier as SMOOTH describes.
void validate(int n, int nvar, int m, std::span<const double> x, std::span<const double> w,
              std::span<const double> y, std::span<const double> fitted,
              std::span<const double> leverages, std::span<const double> work,
              std::span<const wide> wide_area, const WideMark& mark, double spar, int& ier) {
  // In 64 bits: 2 * NORDER + 1 overflows an int for NORDER near INT_MAX, which the first test
  // must still refuse with code 1.
  if (static_cast<long long>(n) <= 2LL * m + 1) {
    ier = 1;
    return;
  }
  if (m < 2 || m > kMaxNorder) {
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
  // Sizes in std::size_t, where n * nvar and the work areas cannot overflow.
  const std::size_t ny = sz(n) * sz(nvar);
  const bool wide_needed = mark.force != kForceDouble;
  if (!holds(x.size(), sz(n)) || !holds(w.size(), sz(n)) || !holds(y.size(), ny) ||
      !holds(fitted.size(), ny) || !holds(leverages.size(), sz(n)) ||
      !holds(work.size(), smooth_work_size(n, m)) ||
      (wide_needed && !holds(wide_area.size(), smooth_wide_size(n, m, nvar)))) {
    ier = 7;
    return;
  }
  // To the end: the highest-numbered offending point decides, and at one point the order test
  // (5) comes after the weight test (6). A weight must be positive and finite, an abscissa
  // finite and above the one before it.
  for (int i = 1; i <= n; ++i) {
    if (!(w[i - 1] > 0) || std::isinf(w[i - 1])) ier = 6;
    if (!std::isfinite(x[i - 1]) || (i >= 2 && !(x[i - 1] > x[i - 2]))) ier = 5;
  }
}

// The wide area's regions as spans.
struct WideViews {
  std::span<wide> x, w, y, fitted, leverages, entry, work;
};

WideViews wide_views(std::span<wide> area, int n, int m, int nvar) {
  const WideRegions g = wide_regions(n, m, nvar);
  const std::size_t ny = sz(n) * sz(nvar);
  return {area.subspan(g.x, sz(n)),
          area.subspan(g.w, sz(n)),
          area.subspan(g.y, ny),
          area.subspan(g.fitted, ny),
          area.subspan(g.leverages, sz(n)),
          area.subspan(g.entry, ny + sz(n) + 4),
          area.subspan(g.work, g.end - g.work)};
}

template <class From, class To>
void convert(std::span<From> from, std::span<To> to) {
  std::transform(from.begin(), from.end(), to.begin(), [](From v) { return static_cast<To>(v); });
}

// Keeps the outputs as they are on entry (exactly: wide holds every double), so the wide path
// can start from them after the double one has written over them.
void save_entry(std::span<const double> fitted, std::span<const double> leverages, double gcv,
                double cv, double df, double spar, std::span<wide> entry) {
  convert(fitted, entry);
  convert(leverages, entry.subspan(fitted.size()));
  std::span<wide> scalars = entry.subspan(fitted.size() + leverages.size());
  scalars[0] = gcv;
  scalars[1] = cv;
  scalars[2] = df;
  scalars[3] = spar;
}

// The coefficient table of QTY and UNFOLD in work, once the difference table is built: its rows
// are the table's unless one DIVDIFF served them all (equal spacing).
template <class T>
void coefficient_table(int n, int m, std::span<const T> x, std::span<T> work, bool equal_spacing) {
  if (equal_spacing) {
    tabulate_coefficients<T>(n, m, x, coefficient_region(work, n, m));
  } else {
    coefficients_from_table<T>(n, m, table_region(std::span<const T>(work), n, m),
                               coefficient_region(work, n, m));
  }
}

// The whole call in wide, from the saved entry values; the results rounded to double.
// R comes from the double roughness band (its rounding is harmless); Q, the penalty band and
// everything after them are formed in wide from the double abscissae and weights.
void smooth_wide(int n, int nvar, int m, std::span<const double> x, std::span<const double> w,
                 std::span<const double> y, std::span<double> fitted, std::span<double> leverages,
                 double& gcv, double& cv, double& df, double& spar, double largest_df,
                 std::span<double> work, int method, bool equal_spacing, int& ier,
                 const WideViews& v) {
  const std::size_t ny = sz(n) * sz(nvar);
  convert(x, v.x);
  convert(w, v.w);
  convert(y, v.y);
  std::copy_n(v.entry.begin(), ny, v.fitted.begin());
  std::copy_n(v.entry.begin() + static_cast<std::ptrdiff_t>(ny), n, v.leverages.begin());
  const std::span<wide> scalars = v.entry.subspan(ny + sz(n));
  wide gcv_w = scalars[0];
  wide cv_w = scalars[1];
  wide df_w = scalars[2];
  spar = static_cast<double>(scalars[3]);

  convert(std::span<const double>(rough_region(work, n, m)), rough_region(v.work, n, m));
  PENALBAND<wide>(n, m, v.x, v.w, v.work, equal_spacing);
  coefficient_table<wide>(n, m, v.x, v.work, equal_spacing);
  fit_or_search<wide>(n, nvar, m, v.x, v.w, v.y, v.fitted, v.leverages, gcv_w, cv_w, df_w, spar,
                      largest_df, v.work, method, ier);

  convert(std::span<const wide>(v.fitted), fitted);
  convert(std::span<const wide>(v.leverages), leverages);
  gcv = static_cast<double>(gcv_w);
  cv = static_cast<double>(cv_w);
  df = static_cast<double>(df_w);
}

}  // namespace

bool equal_spacing_indicator(int n, std::span<const double> x) {
  const double range = x[n - 1] - x[0];
  const double mean_gap = range / static_cast<double>(n - 1);
  const double spacing_tol = range * 1.0000000116860974e-7;  // 1e-7 in single precision
  for (int i = 2; i <= n; ++i) {
    if (std::abs(x[i - 1] - x[i - 2] - mean_gap) > spacing_tol) return false;
  }
  return true;
}

void SMOOTH(int n, int nvar, int norder, std::span<const double> x, std::span<const double> w,
            std::span<const double> y, std::span<double> fitted, std::span<double> leverages,
            double& gcv, double& cv, double& df, double& spar, double largest_df,
            std::span<double> work, int method, int reuse, int& ier, std::span<wide> wide_area,
            WideMark& mark) {
  const int m = norder;
  // The mark speaks of this call from here on, even when it is refused.
  mark.ran_wide = 0;
  mark.holds_fit = 0;
  validate(n, nvar, m, x, w, y, fitted, leverages, work, wide_area, mark, spar, ier);
  if (ier != 0) return;
  const bool equal_spacing = equal_spacing_indicator(n, x);

  if (reuse == 0) {
    ROUGHBAND<double>(n, n - m, m, x, work, equal_spacing);
    PENALBAND<double>(n, m, x, w, work, equal_spacing);
  }

  // A call forced onto double never touches the wide area.
  const std::size_t ny = sz(n) * sz(nvar);
  const WideViews views =
      mark.force == kForceDouble ? WideViews{} : wide_views(wide_area, n, m, nvar);
  if (mark.force != kForceDouble) {
    save_entry(fitted.first(ny), leverages.first(sz(n)), gcv, cv, df, spar, views.entry);
  }
  if (mark.force == kForceDouble || (mark.force == kChooseByRule && double_serves(method, spar))) {
    coefficient_table<double>(n, m, x, work, equal_spacing);
    fit_or_search<double>(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, largest_df,
                          work, method, ier);
    if (mark.force == kForceDouble || ier == 0) return;
    ier = 0;  // a failed double fit is made again in wide
  }
  mark.ran_wide = 1;
  smooth_wide(n, nvar, m, x, w, y, fitted, leverages, gcv, cv, df, spar, largest_df, work, method,
              equal_spacing, ier, views);
  if (ier == 0) {
    mark.holds_fit = 1;
    mark.n = n;
    mark.nvar = nvar;
    mark.norder = m;
  }
}

}  // namespace flexfit::smoother
