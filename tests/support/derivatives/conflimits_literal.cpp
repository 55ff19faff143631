// conflimits_literal.cpp - the interval step done literally, one complete fit per point.
#include "derivatives/conflimits_literal.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "derivatives/conflimits_half_widths.h"
#include "derivatives/conflimits_sums.h"
#include "derivatives/fitderiv.h"
#include "smoother/smooth.h"

namespace flexfit::derivatives {

void column_variances_literal(std::span<const double> x, double& df, int n, int norder,
                              std::span<const double> w, std::span<double> v,
                              ConfLimitsAreas& areas, int force) {
  if (n <= 0) return;
  ConfLimitsStorage& own = areas.own;
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::span<double> e(own.e.data(), nn);
  const std::span<double> s(own.s.data(), nn);
  const std::span<double> leverages(own.leverages.data(), nn);
  const std::span<double> d(own.d.data(), nn);
  const std::span<double> work(own.work);
  // Every fit aims at the DF of the current fit, never at what the previous fit reached.
  const double target = df;

  // Step 1.
  std::fill(v.begin(), v.begin() + n, 0.0);
  const bool own_column = sums_own_column(n, norder, w);
  bool rejected = false;
  // Step 2. The first point's fit chooses double or wide; every later point follows it.
  own.mark.force = force;
  for (int j = 0; j < n; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    std::fill(leverages.begin(), leverages.end(), 0.0);
    e[static_cast<std::size_t>(j)] = 1;
    double spar = 0;
    double gcv = 0;
    double cv = 0;
    int code = 0;
    df = target;
    smoother::SMOOTH(n, 1, norder, x, w, e, s, leverages, gcv, cv, df, spar, static_cast<double>(n),
                     work, 2, 0, code, own.wide_area, own.mark);
    if (j == 0) own.mark.force = own.mark.ran_wide ? smoother::kForceWide : smoother::kForceDouble;
    // After a wide fit the derivative step continues from its unrounded values, in wide.
    if (code == 0 && norder > 2) {
      FITDERIV(n, n, 1, norder, norder - 2, x, s, x, d, work, code, own.wide_area, own.mark);
    }
    if (code != 0) {
      rejected = true;
      continue;
    }
    const std::span<const double> column = norder > 2 ? d : s;
    if (own_column) {
      double sum = 0;
      for (int i = 0; i < n; ++i) {
        const double c = column[static_cast<std::size_t>(i)];
        sum = sum + c * c;
      }
      v[static_cast<std::size_t>(j)] = sum;
    } else {
      const double factor = w[static_cast<std::size_t>(j)];
      for (int i = 0; i < n; ++i) add_to_row(v, i, column[static_cast<std::size_t>(i)], factor);
    }
  }
  own.mark.force = smoother::kChooseByRule;
  // A rejected column belongs to no point, and it enters every row.
  if (rejected) std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

void CONFLIMITS_LITERAL(std::span<const double> x, double& df, int n, int norder, double cv,
                        std::span<const double> w, double t, std::span<double> hw,
                        ConfLimitsAreas& areas, math::Fault& fault) {
  if (n <= 0) return;
  std::fill(hw.begin(), hw.begin() + n, 0.0);
  column_variances_literal(x, df, n, norder, w, areas.own.v, areas);
  form_half_widths(areas.own.v, n, t, cv, hw, fault);
}

}  // namespace flexfit::derivatives
