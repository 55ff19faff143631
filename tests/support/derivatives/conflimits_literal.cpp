// conflimits_literal.cpp - the interval step done literally, one complete fit per point.
#include "derivatives/conflimits_literal.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "derivatives/estimates/fitderiv.h"
#include "derivatives/limits/conflimits_half_widths.h"
#include "smoother/smooth.h"

namespace flexfit::derivatives {

// Builds the linear operator one column at a time: a unit vector goes through a complete fit at
// the fixed spar and, above norder 2, through the derivative step, and its squared result times
// w[j] is added into v. CONFLIMITS_LITERAL runs this first and turns the sums into half-widths.
void column_variances_literal(std::span<const double> x, double spar, int n, int norder,
                              std::span<const double> w, std::span<double> v) {
  if (n <= 0) return;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> e(nn), s(nn), leverages(nn), d(nn);
  // The fit and the derivative step use this area in turn, so it takes the larger of the two
  // sizes.
  std::vector<double> work(
      std::max(smoother::smooth_work_size(n, norder), fitderiv_work_size(n, norder)));
  std::vector<double> state_space(smoother::state_space_work_size(n, 1, norder));
  std::vector<smoother::wide> wide_area(fitderiv_wide_size(n, norder, 1));
  std::vector<smoother::deep> deep_area(smoother::smooth_deep_size(n, norder, 1));
  smoother::WideMark mark{};

  // Step 1.
  std::fill(v.begin(), v.begin() + n, 0.0);
  bool rejected = false;
  // Step 2.
  for (int j = 0; j < n; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    e[static_cast<std::size_t>(j)] = 1;
    // A fresh copy for each column starts every fit from the caller's spar, whatever SMOOTH leaves
    // in its argument.
    double spar_in = spar, gcv = 0, cv = 0, df = 0;
    int code = 0;
    smoother::SMOOTH(n, 1, norder, x, w, e, s, leverages, gcv, cv, df, spar_in,
                     static_cast<double>(n), work, 1, 0, code,
                     smoother::SmoothArea{state_space, wide_area, deep_area, mark});
    // FITDERIV gets the same wide and deep areas and mark as the fit just before it, so nothing
    // may reuse them in between.
    if (code == 0 && norder > 2) {
      FITDERIV(n, n, 1, norder, norder - 2, x, s, x, d, work, code, wide_area, deep_area, mark);
    }
    if (code != 0) {
      rejected = true;
      continue;
    }
    const std::vector<double>& column = norder > 2 ? d : s;
    const double factor = w[static_cast<std::size_t>(j)];
    // If row i has entries 0.5 and 0.5 and the weights are 1 and 2, v[i] grows from 0 to 0.25,
    // then to 0.75.
    for (std::size_t i = 0; i < nn; ++i) v[i] = v[i] + column[i] * column[i] * factor;
  }
  // A rejected column belongs to no point, and it enters every row.
  if (rejected) std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

// For n <= 0 hw and fault stay as they were. NaN sums from a rejected column are passed on to
// form_half_widths as they are.
void CONFLIMITS_LITERAL(std::span<const double> x, double spar, int n, int norder, double cv,
                        std::span<const double> w, double t, std::span<double> hw,
                        math::Fault& fault) {
  if (n <= 0) return;
  std::fill(hw.begin(), hw.begin() + n, 0.0);
  std::vector<double> v(static_cast<std::size_t>(n));
  column_variances_literal(x, spar, n, norder, w, v);
  form_half_widths(v, n, t, cv, hw, fault);
}

}  // namespace flexfit::derivatives
