// reference_chain.cpp - the program's own fit, derivative and interval procedures at high
// precision.
#include "reference_chain.h"

#include <algorithm>

#include "derivatives/fitderiv.h"
#include "smoother/band_ldl.h"
#include "smoother/seed_smooth.h"
#include "smoother/smooth.h"

namespace flexfit::reference {
namespace {

// Widens the caller's doubles to R and runs the program's smoother and derivative templates on
// them. The fitting entry points first have built_work fill one work array with the bands and the
// coefficient table, because every later fit or factorisation reads them from there. The variance
// sums chain both halves: a factored smoother system solved for each unit response, then the
// derivative step on the result. No state outlives a call, so each call rebuilds its own work.
template <class R>
std::vector<R> widened(std::span<const double> v) {
  // The conversion is exact: 0.1 arrives as the double nearest one tenth, not as one tenth, so the
  // reference sees the same data as the double program.
  return std::vector<R>(v.begin(), v.end());
}

// The bands and the coefficient table of SMOOTH, all at the precision of R (the Gauss nodes too),
// every interval's block formed: the equal-spacing shortcut repeats one interval's block, which
// is not the others' unless the gaps are exactly equal.
template <class R>
std::vector<R> built_work(std::span<const double> x, std::span<const R> xr, std::span<const R> wr,
                          int norder) {
  const int n = static_cast<int>(x.size());
  const bool equal = false;
  std::vector<R> work(static_cast<std::size_t>(smoother::smooth_work_size(n, norder)));
  smoother::ROUGHBAND<R>(n, n - norder, norder, xr, work, equal);
  smoother::PENALBAND<R>(n, norder, xr, wr, work, equal);
  // The table lives in a region of work itself, so column_variances_at can find it again by
  // calling coefficient_region with the same n and norder.
  smoother::tabulate_coefficients<R>(n, norder, xr,
                                     smoother::coefficient_region<R>(work, n, norder));
  return work;
}

}  // namespace

template <class R>
FitOf<R> smooth_at(std::span<const double> x, std::span<const double> w, std::span<const double> y,
                   int norder, int method, double spar, double df) {
  const int n = static_cast<int>(x.size());
  const std::vector<R> xr = widened<R>(x), wr = widened<R>(w), yr = widened<R>(y);
  std::vector<R> work = built_work<R>(x, xr, wr, norder);
  FitOf<R> f;
  f.fitted.assign(x.size(), R(0));
  f.leverages.assign(x.size(), R(0));
  // df and spar go in through the result: fit_or_search takes them as the target and the starting
  // or fixed value, in the same fields it reports through.
  f.df = df;
  f.spar = spar;
  smoother::fit_or_search<R>(n, 1, norder, xr, wr, yr, f.fitted, f.leverages, f.gcv, f.cv, f.df,
                             f.spar, static_cast<double>(n), work, method, f.ier);
  return f;
}

template <class R>
FitOf<R> search_at(std::span<const double> x, std::span<const double> w, std::span<const double> y,
                   int norder, int method, double spar, double df, smoother::SearchOutcome* end) {
  const int n = static_cast<int>(x.size());
  const std::vector<R> xr = widened<R>(x), wr = widened<R>(w), yr = widened<R>(y);
  // Built once for all trials: the bands and the table do not depend on spar, only the fit does.
  std::vector<R> work = built_work<R>(x, xr, wr, norder);
  FitOf<R> f;
  f.fitted.assign(x.size(), R(0));
  f.leverages.assign(x.size(), R(0));
  // Kept apart from f.df, which each trial overwrites with the DF it reached.
  const R target = df;
  const double scale = smoother::spar_scale<R>(n, norder, work);
  math::Fault fault = math::Fault::none;  // the test data keep the map in range
  const auto fit = [&](double t) {
    f.spar = smoother::spar_of_search_variable(t, scale, fault);
    f.ier = 0;  // a failure past the first range is absorbed: the next fit starts afresh
    smoother::SMOOTHFIT<R>(n, 1, norder, xr, wr, yr, f.fitted, f.leverages, f.gcv, f.cv, f.df,
                           R(f.spar), work, f.ier);
    // The difference is taken and squared in R and rounded only when handed to the search; a
    // target of 10 against a DF of 10.5 gives 0.25.
    const R criterion = method == 2   ? (target - f.df) * (target - f.df)
                        : method == 3 ? f.gcv
                                      : f.cv;
    return smoother::SearchTrial{f.ier == 0, static_cast<double>(criterion),
                                 static_cast<double>(f.df)};
  };
  // A spar of zero or less means no start was given, and the search begins at t = 0.75; a positive
  // one is mapped to t with the same scale the trials use.
  const double t0 = spar <= 0 ? 0.75 : smoother::search_variable_of(spar, scale, fault);
  const smoother::SearchOutcome e =
      smoother::extended_search(n, norder, t0, smoother::kSearchTolerance, fit);
  if (end != nullptr) *end = e;
  // f holds whatever the last trial wrote, so it is the fit at the minimum only if extended_search
  // evaluates that point last.
  return f;
}

template <class R>
std::vector<R> derivative_at(std::span<const double> x, std::span<const R> values, int norder,
                             int nderiv, int& ier) {
  const int n = static_cast<int>(x.size());
  std::vector<R> dy(x.size()),
      work(static_cast<std::size_t>(derivatives::fitderiv_work_size(n, norder)));
  // x is passed twice, as the abscissae of the values and as the points where the derivative is
  // wanted, hence also n twice.
  derivatives::FITDERIV<R>(n, n, 1, norder, nderiv, x, values, x, dy, work, ier);
  return dy;
}

// Applies the operator to one unit response after another, which yields its columns, and adds
// their weighted squares row by row, so the full matrix is never stored. With a row (0.8, 0.2) and
// w = (1, 0.5) the sum is 0.64 + 0.02 = 0.66. On failure ier is nonzero and the result is empty,
// so check ier before indexing.
template <class R>
std::vector<R> column_variances_at(std::span<const double> x, std::span<const double> w, int norder,
                                   double spar, int& ier) {
  const int n = static_cast<int>(x.size());
  const int m = norder;
  const int p = n - m;
  const std::vector<R> xr = widened<R>(x), wr = widened<R>(w);
  std::vector<R> work = built_work<R>(x, xr, wr, norder);
  // The system has p = n - m unknowns and m + 1 stored entries for each: n = 40 and m = 3 give 37
  // * 4 = 148. It is factored once and reused for every column.
  std::vector<R> factor(static_cast<std::size_t>(p * (m + 1)));
  ier = 0;
  smoother::system_band<R>(n, m, R(spar), work, factor);
  smoother::LDLFACTOR<R>(p, m + 1, factor, ier);
  if (ier != 0) return {};
  const std::span<const R> table = smoother::coefficient_region<R>(std::span<R>(work), n, m);

  std::vector<R> v(x.size(), R(0)), column(x.size()), fitted(x.size());
  for (int j = 0; j < n; ++j) {
    std::fill(column.begin(), column.end(), R(0));
    column[static_cast<std::size_t>(j)] = 1;
    // The unit response must be copied before qty_tabulated and LDLSOLVE overwrite column, since
    // unfold_tabulated needs both the response and the solution.
    fitted = column;
    smoother::qty_tabulated<R>(n, m, table, column);
    smoother::LDLSOLVE<R>(p, m + 1, 1, factor,
                          std::span<R>(column).first(static_cast<std::size_t>(p)), ier);
    smoother::unfold_tabulated<R>(n, m, table, wr, column, fitted, R(spar));
    std::vector<R> estimate = fitted;
    // At NORDER 2 the derivative order would be 0, so the fitted values serve as they are; NORDER
    // 4 takes the second derivative.
    if (norder > 2) estimate = derivative_at<R>(x, fitted, norder, norder - 2, ier);
    if (ier != 0) return {};
    // Column j of the operator A into every row: v[i] = sum over j of A(i, j)^2 w(j).
    for (std::size_t i = 0; i < x.size(); ++i)
      v[i] += estimate[i] * estimate[i] * wr[static_cast<std::size_t>(j)];
  }
  return v;
}

// The templates are defined in this source file, so other files can link only against the
// precisions instantiated here; a new type needs its own line below.
#define FLEXFIT_REFERENCE_AT(R)                                                                    \
  template FitOf<R> smooth_at<R>(std::span<const double>, std::span<const double>,                 \
                                 std::span<const double>, int, int, double, double);               \
  template FitOf<R> search_at<R>(std::span<const double>, std::span<const double>,                 \
                                 std::span<const double>, int, int, double, double,                \
                                 smoother::SearchOutcome*);                                        \
  template std::vector<R> derivative_at<R>(std::span<const double>, std::span<const R>, int, int,  \
                                           int&);                                                  \
  template std::vector<R> column_variances_at<R>(std::span<const double>, std::span<const double>, \
                                                 int, double, int&);
FLEXFIT_REFERENCE_AT(Real)
FLEXFIT_REFERENCE_AT(Real400)
FLEXFIT_REFERENCE_AT(Real500)
#undef FLEXFIT_REFERENCE_AT

}  // namespace flexfit::reference
