// operator_rows.h - one row of the interval step's operator and its sum V, in a floating type F.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "derivatives/estimates/estimate_operator.h"
#include "derivatives/estimates/rounding_unit.h"
#include "numeric/deep_float.h"
#include "numeric/double_double.h"
#include "numeric/wide_float.h"
#include "smoother/fitted_spline/state_space_smoother.h"

namespace flexfit::derivatives {

// The relative error of a row in F, on the scale of the vector smoothed, with room to spare over
// what was measured. double: against the literal chain in wide, up to 3e-11 at NORDER 9 and 10,
// below 1e-13 up to NORDER 6.
template <class F>
constexpr double operator_error(int norder);
template <>
constexpr double operator_error<double>(int norder) {
  return norder <= 6 ? 1e-12 : 1e-10;
}

// The wider types' errors grow alike with the order, in units of each type's rounding: measured
// against the same rows at 512 bits (tests/reference/row_precision_survey.cpp: 10 sets of ~270
// points, NORDER 2 to 10, t from 3 to b' and GCV's), at most 1.2 units at NORDER 3, 5 at 4, 19
// at 5, 112 at 6, 1.3e3 at 7, 3.7e3 at 8, 1.2e4 at 9 and 1.3e5 at 10, in every type; the bound
// is about ten times that. NORDER 2 (the smoother alone) never needed more than double there.
inline constexpr double kRowErrorUnits[11] = {0, 0, 10, 10, 50, 200, 1e3, 1e4, 4e4, 1e5, 1e6};
template <>
constexpr double operator_error<smoother::dd>(int norder) {
  return kRowErrorUnits[norder] * 0x1p-106;
}
template <>
constexpr double operator_error<smoother::wide>(int norder) {
  return kRowErrorUnits[norder] * 0x1p-113;
}
static_assert(smoother::kDeepBits == 256, "deep's rounding below is 2^-256");
template <>
constexpr double operator_error<smoother::deep>(int norder) {
  return kRowErrorUnits[norder] * 0x1p-256;
}

// What a variance's square root may carry: a band's width to six digits, with room to spare.
inline constexpr double kRowTolerance = 1e-7;

// How much the smoother may enlarge a vector, |w a| against |w z| (a = H' z is w a = H (w z)):
// H reproduces constants and its rows are kernels of bounded mass, a few units at most, the
// polynomial projection at the far end included. A computed row beyond this has blown up in the
// type's own rounding, whatever its error model says.
inline constexpr double kSmootherGain = 100;

// The operators of one precision, formed on first use: the smoother matrix H of the state-space
// fit (state_space_smoother.h) and the derivative estimate's (estimate_operator.h).
template <class F>
struct Operators {
  bool formed = false, usable = false;
  int n = 0, m = 0;
  std::span<const F> h;
  EstimateOperator<F> d;
};

// The smoother matrix of ops in smoother_storage (state_space_smoother_size values), scratch
// state_space_prepare_work_size, which the smoother no longer needs once this returns; whether it
// was formed.
template <class F>
bool form_smoother(Operators<F>& ops, std::span<const double> x, double spar, int n, int norder,
                   std::span<const double> w, std::span<F> smoother_storage,
                   std::span<F> smoother_scratch) {
  ops.n = n;
  ops.m = norder;
  int ier = 0;
  smoother::prepare_state_space_smoother<F>(n, norder, x, w, spar, smoother_storage,
                                            smoother_scratch, ier);
  ops.h = smoother_storage.first(smoother::state_space_smoother_size(n, norder));
  return ier == 0;
}

// The estimate's operator of ops in estimate_storage (estimate_operator_size values) and
// intervals (n), for norder > 2 (at 2 there is none: z = e_j); whether it was formed.
template <class F>
bool form_estimate(Operators<F>& ops, std::span<const double> x, int n, int norder,
                   std::span<F> estimate_storage, std::span<int> intervals) {
  return norder == 2 || prepare_estimate_operator<F>(x, n, norder, norder - 2, estimate_storage,
                                                     intervals, ops.d) == 0;
}

template <class F>
bool form(Operators<F>& ops, std::span<const double> x, double spar, int n, int norder,
          std::span<const double> w, std::span<F> smoother_storage, std::span<F> smoother_scratch,
          std::span<F> estimate_storage, std::span<int> intervals) {
  if (!ops.formed) {
    ops.formed = true;
    ops.usable = form_smoother<F>(ops, x, spar, n, norder, w, smoother_storage, smoother_scratch) &&
                 form_estimate<F>(ops, x, n, norder, estimate_storage, intervals);
  }
  return ops.usable;
}

// The vectors z of rows rows[0 .. count) that the smoother takes (z' = e_j' D, or e_j at NORDER
// 2), n x count column after column, from the estimate's operator alone; scale[b] the largest
// |w z| of each.
template <class F>
void operator_inputs(const EstimateOperator<F>& d, const int* rows, int count, int n, int norder,
                     std::span<const double> w, std::span<F> z, F* scale) {
  using smoother::abs;  // std::abs for double, its own for wide: never the int one
  const std::size_t nn = static_cast<std::size_t>(n);
  for (int b = 0; b < count; ++b) {
    const std::span<F> zb = z.subspan(static_cast<std::size_t>(b) * nn, nn);
    if (norder > 2) {
      estimate_operator_row<F>(d, rows[b], zb);
    } else {
      std::fill(zb.begin(), zb.end(), F(0));
      zb[static_cast<std::size_t>(rows[b])] = 1;
    }
    scale[b] = 0;
    for (std::size_t i = 0; i < nn; ++i)
      scale[b] = std::max(scale[b], F(abs(static_cast<F>(w[i]) * zb[i])));
  }
}

// a = H' z for count vectors z (n x count), from the smoother matrix h alone, scratch
// state_space_apply_work_size(n, norder, count); largest[b] the largest |w a| of each. a may be
// z itself.
template <class F>
void smoothed_rows(std::span<const F> h, int count, int n, int norder, std::span<const double> w,
                   std::span<const F> z, std::span<F> a, std::span<F> scratch, F* largest) {
  using smoother::abs;
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::size_t used = nn * static_cast<std::size_t>(count);
  smoother::apply_state_space_smoother<F>(n, norder, h, count, z.first(used), a.first(used), true,
                                          scratch);
  for (int b = 0; b < count; ++b) {
    const F* const ab = a.data() + static_cast<std::size_t>(b) * nn;
    largest[b] = 0;
    for (std::size_t i = 0; i < nn; ++i)
      largest[b] = std::max(largest[b], F(abs(static_cast<F>(w[i]) * ab[i])));
  }
}

// Rows rows[0 .. count) of the operator A (count <= smoother::kSmootherBlock) into a, n x count
// column after column (a[b n + i] = A(rows[b], i)), in F: z' = e_j' D, then a = H' z =
// W^-1 H W z, the block's vectors through the smoother together. z holds n * count values of
// scratch (a itself serves), scratch state_space_apply_work_size(n, norder). For each row, scale[b]
// is the largest |w z| it smoothed (the scale of the smoother's error) and largest[b] the largest
// |w a| it gave.
template <class F>
void operator_rows(const Operators<F>& ops, const int* rows, int count, int n, int norder,
                   std::span<const double> w, std::span<F> z, std::span<F> a, std::span<F> scratch,
                   F* scale, F* largest) {
  operator_inputs<F>(ops.d, rows, count, n, norder, w, z, scale);
  smoothed_rows<F>(ops.h, count, n, norder, w, z, a, scratch, largest);
}

// The bound on a row's error in F, on the scale of its |w a|: operator_error * scale, scale the
// largest |w z| it smoothed, or `units` of F's rounding where the data showed more (a probe of
// the same rows in two types, conflimits.cpp: far clusters of x make the smoother lose much more
// at large SPAR than on the data the measured errors come from).
template <class F>
double row_error_bound(double scale, int norder, double units = 0) {
  return std::max(operator_error<F>(norder), units * kRoundingUnit<F>) * scale;
}

// Whether a row with this error bound, scale and largest |w a| (as computed) holds sqrt(V(j))
// within kRowTolerance. The largest entry the row truly has is at least the computed one less the
// bound, and a row larger than the smoother can make has blown up: neither can pass on its own
// error. False when any of them is not finite.
inline bool row_within_tolerance(double bound, double scale, double largest_result) {
  return largest_result <= kSmootherGain * scale &&
         bound <= kRowTolerance * (largest_result - bound);
}

// Whether a row that F formed with this scale, largest result and error bound is sure to fail
// G's bound, so that it need not be formed in G: where F's row did not blow up and its error is
// at most half the largest result, the true largest lies within that error of it, and G's error
// bound (at least its smoother's) must exceed twice what kRowTolerance allows even at the top of
// that range. A row G would serve is never passed over.
template <class G>
bool beyond(double scale, double largest_result, double error, int norder, double units) {
  return largest_result <= kSmootherGain * scale && error <= 0.5 * largest_result &&
         row_error_bound<G>(scale, norder, units) > 2 * kRowTolerance * (largest_result + error);
}

// V(j) = sum of a(i)^2 w(i) over the row a, in F.
template <class F>
F row_sum(std::span<const F> a, std::span<const double> w, int n) {
  F sum = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    sum = sum + a[at] * a[at] * w[at];
  }
  return sum;
}

}  // namespace flexfit::derivatives
