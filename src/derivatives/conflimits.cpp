// conflimits.cpp - CONFLIMITS: the variance of each estimate from one row of its operator.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "derivatives/operator_rows.h"
#include "smoother/order_limits.h"

namespace flexfit::derivatives {
namespace {

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

void reject_all(std::span<double> v, int n) {
  std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

// One precision's operators with their areas, formed on first use.
template <class F>
struct Tier {
  Operators<F> ops;
  OperatorAreas<F>& areas;
};

enum class Row { served, too_coarse, not_formed };

// Row j in F into sum, unless its error bound says F cancels too much (last: the widest type,
// which serves whatever its bound says); scale and largest_result receive F's measures of it.
template <class F>
Row row_in(Tier<F>& tier, std::span<const double> x, double spar, int n, int norder,
           std::span<const double> w, int j, bool last, double& sum, double& scale_out,
           double& largest_out) {
  OperatorAreas<F>& a = tier.areas;
  if (!form<F>(tier.ops, x, spar, n, norder, w, a.smoother, a.smoother_scratch, a.estimate,
               a.intervals)) {
    return Row::not_formed;
  }
  F largest_result = 0;
  const F scale =
      operator_row<F>(tier.ops, j, n, norder, spar, w, a.row, a.apply_scratch, largest_result);
  scale_out = static_cast<double>(scale);
  largest_out = static_cast<double>(largest_result);
  if (!last && !row_within_tolerance<F>(scale, largest_result, norder)) return Row::too_coarse;
  sum = static_cast<double>(row_sum<F>(std::span<const F>(a.row), w, n));
  return Row::served;
}

}  // namespace

void column_variances(std::span<const double> x, double spar, int n, int norder,
                      std::span<const double> w, std::span<double> v, ConfLimitsAreas& areas) {
  if (n <= 0) return;
  if (!areas.serve(n, norder) || norder < 2 || norder > smoother::kMaxNorder ||
      n <= 2 * norder + 1 || !(spar >= 0)) {
    reject_all(v, n);
    return;
  }
  Tier<double> narrow{{}, areas.narrow};
  Tier<smoother::dd> middle{{}, areas.middle};
  Tier<smoother::wide> broad{{}, areas.broad};
  Tier<smoother::deep> deepest{{}, areas.deepest};
  for (int j = 0; j < n; ++j) {
    // Each row in the narrowest type whose error bound holds: where the smoothing cancels so
    // much (high orders near the polynomial limit, the row's vector many orders larger than the
    // row) that double's bound exceeds kRowTolerance, in double-double, then wide, then deep.
    // A type whose bound the last one formed shows it cannot meet is passed over.
    using smoother::dd, smoother::wide, smoother::deep;
    double sum = 0, scale = 0, largest = 0;
    Row r = row_in<double>(narrow, x, spar, n, norder, w, j, false, sum, scale, largest);
    bool measured_by_dd = false;
    if (r == Row::too_coarse && !beyond<double, dd>(scale, largest, norder)) {
      r = row_in<dd>(middle, x, spar, n, norder, w, j, false, sum, scale, largest);
      measured_by_dd = true;
    }
    if (r == Row::too_coarse && !(measured_by_dd ? beyond<dd, wide>(scale, largest, norder)
                                                 : beyond<double, wide>(scale, largest, norder))) {
      r = row_in<wide>(broad, x, spar, n, norder, w, j, false, sum, scale, largest);
    }
    if (r == Row::too_coarse) {
      r = row_in<deep>(deepest, x, spar, n, norder, w, j, true, sum, scale, largest);
    }
    if (r == Row::not_formed) {
      reject_all(v, n);
      return;
    }
    v[sz(j)] = sum;
  }
}

void CONFLIMITS(std::span<const double> x, double spar, int n, int norder, double cv,
                std::span<const double> w, double t, std::span<double> hw, ConfLimitsAreas& areas,
                math::Fault& fault) {
  if (n <= 0) return;
  std::fill(hw.begin(), hw.begin() + n, 0.0);
  column_variances(x, spar, n, norder, w, areas.v, areas);
  form_half_widths(areas.v, n, t, cv, hw, fault);
}

}  // namespace flexfit::derivatives
