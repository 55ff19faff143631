// conflimits.cpp - CONFLIMITS: the variance of each estimate from one row of its operator.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "derivatives/estimate_operator.h"
#include "smoother/order_limits.h"
#include "smoother/state_space_operator.h"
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

// The relative error of the smoother's operator in double, on the scale of the vector it is
// applied to, with room to spare over what was measured against the literal chain in wide
// (up to 3e-11 at NORDER 9 and 10, below 1e-13 up to NORDER 6).
constexpr double operator_error(int norder) {
  return norder <= 6 ? 1e-12 : 1e-10;
}
// What a variance's square root may carry: a band's width to six digits, with room to spare.
constexpr double kRowTolerance = 1e-7;

// The operators of one precision, formed on first use.
template <class F>
struct Operators {
  bool formed = false, usable = false;
  smoother::SmootherOperator<F> h;
  EstimateOperator<F> d;
};

template <class F>
bool form(Operators<F>& ops, std::span<const double> x, double spar, int n, int norder,
          std::span<const double> w, std::span<F> smoother_storage, std::span<F> smoother_scratch,
          std::span<F> estimate_storage, std::span<int> intervals) {
  if (!ops.formed) {
    ops.formed = true;
    ops.usable =
        (spar == 0 || smoother::prepare_smoother_operator<F>(
                          n, norder, x, w, spar, smoother_storage, smoother_scratch, ops.h) == 0) &&
        (norder == 2 || prepare_estimate_operator<F>(x, n, norder, norder - 2, estimate_storage,
                                                     intervals, ops.d) == 0);
  }
  return ops.usable;
}

// Row j of the operator A into a (n values, a[i] = A(j, i)), in F: z' = e_j' D, then
// (W^-1 H W z)'. Returns the largest |w z| it smoothed, the scale of the smoother's error, and
// leaves the largest |w a| in `largest_result`.
template <class F>
F operator_row(const Operators<F>& ops, int j, int n, int norder, double spar,
               std::span<const double> w, std::span<F> z, std::span<F> scratch, F& largest_result) {
  using smoother::abs;  // std::abs for double, its own for wide: never the int one
  if (norder > 2) {
    estimate_operator_row<F>(ops.d, j, z);
  } else {
    std::fill(z.begin(), z.begin() + n, F(0));
    z[sz(j)] = 1;
  }
  F largest = 0;
  for (int i = 0; i < n; ++i) {
    z[sz(i)] = static_cast<F>(w[sz(i)]) * z[sz(i)];
    largest = std::max(largest, F(abs(z[sz(i)])));
  }
  if (spar > 0) smoother::apply_smoother_operator<F>(ops.h, z, z, scratch);
  largest_result = 0;
  for (int i = 0; i < n; ++i) {
    largest_result = std::max(largest_result, F(abs(z[sz(i)])));
    z[sz(i)] = z[sz(i)] / static_cast<F>(w[sz(i)]);
  }
  return largest;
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
  const std::span<double> a(areas.row.data(), sz(n));
  const std::span<wide> aw(areas.wide_row.data(), sz(n));
  for (int j = 0; j < n; ++j) {
    double largest_result = 0;
    const double scale =
        operator_row<double>(narrow, j, n, norder, spar, w, a, areas.apply_scratch, largest_result);
    double sum = 0;
    for (int i = 0; i < n; ++i) sum = sum + a[sz(i)] * a[sz(i)] * w[sz(i)];
    // The row's error in double is about operator_error * scale in its entries, which carries
    // the largest entries, and with them sqrt(V(j)), to that over largest_result. Where the
    // smoothing cancels so much that this exceeds kRowTolerance (high orders near the polynomial
    // limit, where the row's vector is many orders larger than the row), the row is formed
    // again in wide.
    const double bound = operator_error(norder) * scale;
    if (!(bound <= kRowTolerance * largest_result)) {
      if (!form<wide>(broad, x, spar, n, norder, w, areas.wide_smoother,
                      areas.wide_smoother_scratch, areas.wide_estimate, areas.wide_intervals)) {
        reject_all(v, n);
        return;
      }
      wide ignored = 0;
      operator_row<wide>(broad, j, n, norder, spar, w, aw, areas.wide_apply_scratch, ignored);
      wide wsum = 0;
      for (int i = 0; i < n; ++i) wsum = wsum + aw[sz(i)] * aw[sz(i)] * static_cast<wide>(w[sz(i)]);
      sum = static_cast<double>(wsum);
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
