// conflimits.cpp - CONFLIMITS: the variance of each estimate from one row of its operator.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "derivatives/operator_rows.h"
#include "smoother/order_limits.h"
#include "smoother/wide_float.h"

namespace flexfit::derivatives {
namespace {

using smoother::wide;

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

void reject_all(std::span<double> v, int n) {
  std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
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
  Operators<double> narrow;
  Operators<wide> broad;
  if (!form<double>(narrow, x, spar, n, norder, w, areas.smoother, areas.smoother_scratch,
                    areas.estimate, areas.intervals)) {
    reject_all(v, n);
    return;
  }
  const std::span<double> z(areas.row.data(), sz(n)), a(areas.result.data(), sz(n));
  const std::span<wide> zw(areas.wide_row.data(), sz(n)), aw(areas.wide_result.data(), sz(n));
  for (int j = 0; j < n; ++j) {
    double largest_result = 0;
    const double scale =
        operator_row<double>(narrow, j, n, norder, w, z, a, areas.apply_scratch, largest_result);
    double sum = row_sum<double>(a, w, n);
    // Where the smoothing cancels so much that the row's error bound exceeds kRowTolerance
    // (high orders near the polynomial limit, where the row's vector is many orders larger than
    // the row), the row is formed again in wide.
    if (!row_within_tolerance<double>(scale, largest_result, norder)) {
      if (!form<wide>(broad, x, spar, n, norder, w, areas.wide_smoother,
                      areas.wide_smoother_scratch, areas.wide_estimate, areas.wide_intervals)) {
        reject_all(v, n);
        return;
      }
      wide ignored = 0;
      operator_row<wide>(broad, j, n, norder, w, zw, aw, areas.wide_apply_scratch, ignored);
      sum = static_cast<double>(row_sum<wide>(aw, w, n));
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
