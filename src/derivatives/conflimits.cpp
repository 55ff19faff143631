// conflimits.cpp - CONFLIMITS: the variance of each estimate from one row of its operator.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "derivatives/estimate_operator.h"
#include "smoother/order_limits.h"
#include "smoother/state_space_operator.h"

namespace flexfit::derivatives {
namespace {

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
  if (!areas.serve(n, norder) || norder < 2 || norder > smoother::kMaxNorder || n <= 2 * norder + 1 ||
      !(spar >= 0)) {
    reject_all(v, n);
    return;
  }
  smoother::SmootherOperator<double> h;
  if (spar > 0 && smoother::prepare_smoother_operator<double>(n, norder, x, w, spar,
                                                              areas.smoother,
                                                              areas.smoother_scratch, h) != 0) {
    reject_all(v, n);
    return;
  }
  EstimateOperator<double> d;
  if (norder > 2 && prepare_estimate_operator<double>(x, n, norder, norder - 2, areas.estimate,
                                                      areas.intervals, d) != 0) {
    reject_all(v, n);
    return;
  }
  const std::span<double> z(areas.row.data(), sz(n));
  const std::span<double> a(areas.weighted.data(), sz(n));
  for (int j = 0; j < n; ++j) {
    if (norder > 2) {
      estimate_operator_row<double>(d, j, z);
    } else {
      std::fill(z.begin(), z.end(), 0.0);
      z[sz(j)] = 1;
    }
    // Row j of A is (W^-1 H W z)': H' = W^-1 H W, W the variance factors.
    for (int i = 0; i < n; ++i) a[sz(i)] = w[sz(i)] * z[sz(i)];
    if (spar > 0) smoother::apply_smoother_operator<double>(h, a, a, areas.apply_scratch);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      const double entry = a[sz(i)] / w[sz(i)];
      sum = sum + entry * entry * w[sz(i)];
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
