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
  // Rows a block at a time, in double; the rows of a block whose bound fails (where the
  // smoothing cancels so much that the row's error exceeds kRowTolerance: high orders near the
  // polynomial limit, where the row's vector is many orders larger than the row) are gathered
  // and formed again in wide, a block at a time too.
  constexpr int kB = smoother::kSmootherBlock;
  int again[kB];
  int pending = 0;
  const auto in_wide = [&]() {
    if (pending == 0) return true;
    if (!form<wide>(broad, x, spar, n, norder, w, areas.wide_smoother, areas.wide_smoother_scratch,
                    areas.wide_estimate, areas.wide_intervals)) {
      return false;
    }
    wide scale[kB], largest[kB];
    operator_rows<wide>(broad, again, pending, n, norder, w, areas.wide_row, areas.wide_result,
                        areas.wide_apply_scratch, scale, largest);
    for (int b = 0; b < pending; ++b) {
      const std::span<const wide> ab(areas.wide_result.data() + sz(b) * sz(n), sz(n));
      v[sz(again[b])] = static_cast<double>(row_sum<wide>(ab, w, n));
    }
    pending = 0;
    return true;
  };
  for (int j0 = 0; j0 < n; j0 += kB) {
    const int count = std::min(kB, n - j0);
    int rows[kB];
    for (int b = 0; b < count; ++b) rows[b] = j0 + b;
    double scale[kB], largest[kB];
    operator_rows<double>(narrow, rows, count, n, norder, w, areas.row, areas.result,
                          areas.apply_scratch, scale, largest);
    for (int b = 0; b < count; ++b) {
      const std::span<const double> ab(areas.result.data() + sz(b) * sz(n), sz(n));
      v[sz(rows[b])] = row_sum<double>(ab, w, n);
      if (!row_within_tolerance<double>(scale[b], largest[b], norder)) {
        again[pending++] = rows[b];
        if (pending == kB && !in_wide()) {
          reject_all(v, n);
          return;
        }
      }
    }
  }
  if (!in_wide()) reject_all(v, n);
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
