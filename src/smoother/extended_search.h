// extended_search.h - the SPAR search over the whole line of t, from interpolation to the
// polynomial: the minimiser on [1e-10, 3] as the first stage, a scan of the line, and the
// minimiser again on the bracket of every local minimum of the scan that is lower.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "smoother/search_minimiser.h"
#include "smoother/search_range.h"
#include "smoother/search_report.h"

namespace flexfit::smoother {

// What one fit of the search reports: whether it was made, its criterion (rounded to double;
// (target - DF)^2 for method 2, GCV for 3, CV for 4) and its DF.
struct SearchTrial {
  bool fitted;
  double criterion;
  double df;
};

// A local minimum of the line: its t, criterion and DF.
struct LineMinimum {
  double t;
  double criterion;
  double df;
};

// Where the search ended. t: the search variable of the returned fit, whose results the caller's
// outputs hold. failed: a fit of the first stage failed, which ends the search at once as the
// first range's search always has (t is then the failing trial's, and the outputs hold the last
// fit that succeeded). end: where along the line the returned fit lies. other: the criterion's
// other local minima (other_count of them, lowest criterion first, NaN last).
struct SearchOutcome {
  double t = 0;
  bool failed = false;
  LineEnd end = LineEnd::minimum;
  int trials = 0;
  int other_count = 0;
  std::array<LineMinimum, kMaxScanPoints + 1> other{};
};

// A rounding of the criterion never moves a result: a criterion counts as lower only when it is
// below the other by more than this, relative.
inline constexpr double kLowerBy = 1e-9;

// The start of a search given no SPAR.
inline constexpr double kDefaultStart = 0.75;

// Whether criterion a is lower than b by more than kLowerBy relative. NaN is never lower, and
// every number is lower than NaN.
inline bool lower_criterion(double a, double b) {
  if (std::isnan(a)) return false;
  return std::isnan(b) || a < b - kLowerBy * std::abs(b);
}

// The search of methods 2 (target DF), 3 (GCV) and 4 (CV) over t, on n points at order norder,
// fit(t) fitting at SPAR(t) and leaving that fit's results in the caller's outputs
// (deterministic: the same t gives the same bits). Every step ends, whatever the criteria are
// (NaN included), each loop being bounded by the line's points:
//   1. The scan of the line (search_range.h): t_0 < ... < t_L, from its interpolation end t_0 to
//      its polynomial end t_L, each fitted once. A fit that fails there leaves a point without a
//      criterion, as a NaN one.
//   2. The first stage: the minimiser on [1e-10, 3] from t0, exactly the search of the first
//      range, except that a start outside [t_0, t_L] is moved to the nearer end (a NaN one to the
//      default start). Its last trial is
//      its result (t1, criterion f1). A failed fit ends the search here.
//   3. The scan's local minima: t_k with a criterion below that of t_(k-1) and not above that of
//      t_(k+1), a missing or NaN neighbour counting as higher; an end is one when it is below its
//      single neighbour. Climbing from t_k on each side (while the criterion does not fall) must
//      reach a point higher by more than kLowerBy relative (or NaN): a dip within rounding on a
//      plateau is no minimum. The step is the survey's (search_range.h): neighbouring minima
//      closer than two steps share a bracket, and the step keeps the lowest one in reach.
//   4. Each minimum in turn, from t_0 up, whose criterion is lower than f1 (lower_criterion)
//      and whose bracket does not hold t1 with t1 inside the first range (the first stage found
//      that one): at an end, that end's fit; elsewhere the minimiser on its bracket from t_k
//      (already fitted), whose last trial is its result (a failed fit drops it). Its result
//      replaces the best so far (first f1) when lower (lower_criterion again).
//   5. The best result, fitted again unless the outputs hold it already. It is the line's
//      interpolation end or polynomial end when it lies at or past that end (the first stage
//      passes the polynomial end where that end lies below t = 3), else a minimum.
// The other minima reported: every minimum of step 3 but the one the returned fit stands for,
// each at its refined result when step 4 made one whose criterion is a number; and the first
// stage's result, when not returned, in place of the minimum whose bracket holds it with t1
// inside the first range.
template <class Fit>
SearchOutcome extended_search(int n, int norder, double t0, double tol, Fit&& fit) {
  SearchOutcome out;
  double outputs_t = std::numeric_limits<double>::quiet_NaN();  // whose fit the outputs hold
  double last_df = 0;
  const auto trial = [&](double t) {
    const SearchTrial r = fit(t);
    ++out.trials;
    outputs_t = r.fitted ? t : std::numeric_limits<double>::quiet_NaN();
    last_df = r.df;
    return TrialResult{r.fitted, r.criterion};
  };

  // Step 1: down from 0, then reversed; then up from one step above 0.
  struct Point {
    double t, criterion, df;
    bool fitted;
  };
  std::array<Point, kMaxScanPoints> line;
  int count = 0;
  const double step = scan_step(norder);
  const auto scan_at = [&](int k) {
    const double t = k * step;
    const TrialResult r = trial(t);
    line[count++] = Point{t, r.fitted ? r.criterion : std::nan(""), last_df, r.fitted};
    return line[count - 1];
  };
  for (int k = 0;; --k) {
    const Point p = scan_at(k);
    if ((p.fitted && p.df >= n - kEndDfTolerance * n) || p.t <= kScanLowest) break;
  }
  std::reverse(line.begin(), line.begin() + count);
  for (int k = 1;; ++k) {
    const Point p = scan_at(k);
    if ((p.fitted && p.df - norder <= kEndDfTolerance * norder) || p.t >= kLineLast) break;
  }
  const int last = count - 1;

  // Step 2.
  const double start = std::isnan(t0) ? kDefaultStart : std::clamp(t0, line[0].t, line[last].t);
  const MinimiserEnd first = brent_minimise(kSearchLow, kSearchHigh, start, tol, trial);
  if (first.failed) {
    out.failed = true;
    out.t = first.failed_at;
    return out;
  }
  const double t1 = first.last;
  const double f1 = first.last_criterion;
  const LineMinimum first_result{t1, f1, last_df};
  LineMinimum best = first_result;
  math::Fault fault = math::Fault::none;
  const double sqrt_eps = math::checked_sqrt(0x1p-53, fault);  // never fails
  const double end_tol = 2 * (sqrt_eps * kSearchHigh + tol / 3);
  const bool t1_inside = t1 > kSearchLow + end_tol && t1 < kSearchHigh - end_tol;

  // Steps 3 and 4. Each entry: a minimum of the line, at its refined result when it has one.
  struct Entry {
    LineMinimum at;
    LineEnd end;
    bool holds_t1;  // its bracket holds t1 (at an end of the first range)
  };
  std::array<Entry, kMaxScanPoints> entries;
  int entry_count = 0;
  int best_entry = -1;            // -1: the first stage's result
  bool first_is_minimum = false;  // a minimum of the line holds t1, inside the first range
  const auto f_at = [&](int k) { return line[k].criterion; };
  for (int k = 0; k <= last; ++k) {
    const double f = f_at(k);
    if (std::isnan(f)) continue;
    const bool left = k == 0 || std::isnan(f_at(k - 1)) || f < f_at(k - 1);
    const bool right =
        k == last || std::isnan(f_at(k + 1)) || (k == 0 ? f < f_at(k + 1) : f <= f_at(k + 1));
    if (!left || !right) continue;
    // The highest point reached climbing from k on each side (NaN: higher than any number).
    const auto peak = [&](int side) {
      int i = k;
      while (i + side >= 0 && i + side <= last && !std::isnan(f_at(i + side)) &&
             f_at(i + side) >= f_at(i)) {
        i += side;
      }
      return i + side >= 0 && i + side <= last && std::isnan(f_at(i + side)) ? f_at(i + side)
                                                                             : f_at(i);
    };
    if ((k > 0 && !lower_criterion(f, peak(-1))) || (k < last && !lower_criterion(f, peak(1)))) {
      continue;  // a dip within rounding, no minimum
    }
    const double lo = line[k == 0 ? 0 : k - 1].t, hi = line[k == last ? last : k + 1].t;
    const bool holds_t1 = lo <= t1 && t1 <= hi;
    if (holds_t1 && t1_inside && !std::isnan(f1)) {  // the first stage's own minimum
      first_is_minimum = true;
      continue;
    }
    Entry e{LineMinimum{line[k].t, f, line[k].df},
            k == 0      ? LineEnd::interpolation
            : k == last ? LineEnd::polynomial
                        : LineEnd::minimum,
            holds_t1};
    const bool lower = lower_criterion(f, f1);
    if (lower && e.end == LineEnd::minimum) {
      const MinimiserEnd r = brent_minimise(lo, hi, line[k].t, tol, trial, true, f);
      if (!r.failed && !std::isnan(r.last_criterion)) {
        e.at = LineMinimum{r.last, r.last_criterion, last_df};
      }
    }
    entries[entry_count++] = e;
    if (lower && lower_criterion(e.at.criterion, best.criterion)) {
      best = e.at;
      best_entry = entry_count - 1;
    }
  }

  // Step 5.
  if (!(outputs_t == best.t)) {
    fit(best.t);
    ++out.trials;
  }
  out.t = best.t;
  // The first stage may pass the polynomial end when it lies inside [1e-10, 3]; it is that end.
  out.end = best.t >= line[last].t ? LineEnd::polynomial
            : best.t <= line[0].t  ? LineEnd::interpolation
            : best_entry < 0       ? LineEnd::minimum
                                   : entries[best_entry].end;
  for (int i = 0; i < entry_count; ++i) {
    // Left out: the one returned, and the one the returned fit stands for (an end it lies at or
    // past; the one holding the first stage's result, when that is returned).
    const bool returned = i == best_entry ||
                          (entries[i].end != LineEnd::minimum && entries[i].end == out.end) ||
                          (best_entry < 0 && entries[i].holds_t1);
    if (!returned) out.other[out.other_count++] = entries[i].at;
  }
  if (best_entry >= 0 && first_is_minimum) out.other[out.other_count++] = first_result;
  // Lowest criterion first, NaN last; equal ones in the order found.
  const auto before = [](const LineMinimum& a, const LineMinimum& b) {
    return !std::isnan(a.criterion) && (std::isnan(b.criterion) || a.criterion < b.criterion);
  };
  for (int i = 1; i < out.other_count; ++i) {
    for (int j = i; j > 0 && before(out.other[j], out.other[j - 1]); --j) {
      std::swap(out.other[j], out.other[j - 1]);
    }
  }
  return out;
}

}  // namespace flexfit::smoother
