// extended_search.h - the SPAR search over t in [1e-10, infinity): the minimiser on [1e-10, 3],
// then a fixed grid beyond 3 and the minimiser again where the grid shows a lower criterion.
#pragma once

#include <cmath>
#include <limits>

#include "smoother/search_minimiser.h"
#include "smoother/search_range.h"

namespace flexfit::smoother {

// The grid beyond the first range: t = 3, 3.5, 4, ... Its end b' is the first grid point where
// DF is within 1e-6 NORDER of NORDER (the least-squares polynomial of degree NORDER - 1, the
// limit as t grows: nothing visible changes past it), or t = 20 at the latest, far past any b'
// seen and well inside the range where SPAR(t) stays finite.
inline constexpr double kGridStep = 0.5;
inline constexpr double kGridLast = 20.0;
inline constexpr double kPolynomialDfTolerance = 1e-6;

// What one fit of the search reports: whether it was made, its criterion (rounded to double;
// (target - DF)^2 for method 2, GCV for 3, CV for 4) and its DF.
struct SearchTrial {
  bool fitted;
  double criterion;
  double df;
};

// Where the search ended. t: the search variable of the returned fit, whose results the
// caller's outputs hold. failed: a fit of the first stage failed, which ends the search at once
// as the first range's search always has (t is then the failing trial's, and the outputs hold
// the last fit that succeeded). beyond: the returned fit lies past the first range (t > 3).
struct SearchEnd {
  double t;
  bool failed;
  bool beyond;
  int trials;
};

// The search of methods 2 (target DF), 3 (GCV) and 4 (CV) over t, fit(t) fitting at SPAR(t) and
// leaving that fit's results in the caller's outputs (deterministic: the same t gives the same
// bits). Every step ends, whatever the criteria are (NaN included):
//   1. The minimiser on [1e-10, 3] from t0, exactly the search of the first range. Its last
//      trial is its result (t1, criterion f1, DF df1). A failed fit ends the search here.
//   2. The grid t = 3, 3.5, ... up to its end b' (above). Methods 3 and 4 always run it. Method
//      2 runs it only when the first stage ended within its tolerance of 3 with DF still above
//      a target that is itself above NORDER (DF falls with t, so the target lies further on);
//      it then stops at the first grid point whose DF is at most the target.
//      A fit that fails on the grid, or later, ends the extension: step 4 with the first result.
//   3. Method 2: when the grid met the target after its first point, the minimiser on the grid
//      interval where DF crosses it, from the grid point just past the crossing (already
//      fitted); when the grid reached b' without meeting it (a target within 1e-6 NORDER of
//      NORDER), the fit at b'. Methods 3 and 4: the lowest grid criterion (the first, if it
//      repeats), at grid point g; when it is not below f1, step 4. At b' the fit at b' is the
//      result; elsewhere the minimiser on [g - 0.5, min(g + 0.5, b')] from g (the bracket
//      around g, which holds the local minimum that g shows), whose last trial is the result
//      when its criterion is below f1, else step 4.
//   4. The first stage's result, fitted again at t1.
template <class Fit>
SearchEnd extended_search(int method, double target, int norder, double t0, double tol, Fit&& fit) {
  double last_df = 0;
  double last_criterion = 0;
  const auto trial = [&](double t) {
    const SearchTrial r = fit(t);
    last_df = r.df;
    last_criterion = r.criterion;
    return TrialResult{r.fitted, r.criterion};
  };
  SearchEnd end{t0, false, false, 0};

  // Step 1.
  const MinimiserEnd first = brent_minimise(kSearchLow, kSearchHigh, t0, tol, trial);
  end.trials = first.trials;
  end.t = first.last;
  if (first.failed) {
    end.failed = true;
    end.t = first.failed_at;
    return end;
  }
  const double f1 = first.last_criterion;
  const double df1 = last_df;
  const auto first_result = [&]() {
    fit(first.last);
    ++end.trials;
    end.t = first.last;
    end.beyond = false;
    return end;
  };

  if (method == 2) {
    math::Fault fault = math::Fault::none;
    const double sqrt_eps = math::checked_sqrt(0x1p-53, fault);  // never fails
    const double tol_at_end = 2 * (sqrt_eps * kSearchHigh + tol / 3);
    const bool further = target > norder && df1 > target && first.last >= kSearchHigh - tol_at_end;
    if (!further) return end;
  }

  // Step 2.
  double lowest = std::numeric_limits<double>::quiet_NaN();
  double lowest_t = kSearchHigh;
  double previous_t = kSearchHigh;
  double t = kSearchHigh;
  bool crossed = false;
  for (int k = 0;; ++k) {
    t = kSearchHigh + kGridStep * k;
    const TrialResult r = trial(t);
    ++end.trials;
    if (!r.fitted) return first_result();
    if (method == 2) {
      if (last_df <= target) {
        crossed = true;
        if (k == 0) return first_result();  // the target lies at or below t = 3 after all
        break;
      }
    } else if (r.criterion < lowest || (std::isnan(lowest) && !std::isnan(r.criterion))) {
      lowest = r.criterion;
      lowest_t = t;
    }
    const bool polynomial = last_df - norder <= kPolynomialDfTolerance * norder;
    if (polynomial || t >= kGridLast) break;
    previous_t = t;
  }
  const double grid_end = t;

  // Step 3.
  end.beyond = true;
  if (method == 2) {
    if (!crossed) {
      end.t = grid_end;
      return end;
    }
    const MinimiserEnd bracket = brent_minimise(previous_t, t, t, tol, trial, true, last_criterion);
    end.trials += bracket.trials;
    if (bracket.failed) return first_result();
    end.t = bracket.last;
    return end;
  }
  if (!(lowest < f1)) return first_result();
  if (lowest_t == grid_end) {
    end.t = grid_end;
    return end;
  }
  const double hi = lowest_t + kGridStep < grid_end ? lowest_t + kGridStep : grid_end;
  const MinimiserEnd bracket = brent_minimise(lowest_t - kGridStep, hi, lowest_t, tol, trial);
  end.trials += bracket.trials;
  if (bracket.failed || !(bracket.last_criterion < f1)) return first_result();
  end.t = bracket.last;
  end.beyond = bracket.last > kSearchHigh;
  return end;
}

}  // namespace flexfit::smoother
