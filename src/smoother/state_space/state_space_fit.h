// state_space_fit.h - the smoothing spline fit for one SPAR as a state-space smoother.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

#include "numeric/deep_float.h"
#include "numeric/wide_float.h"
#include "numeric/wide_sqrt.h"
#include "smoother/state_space/state_space_blocks.h"
#include "smoother/state_space/state_space_filters.h"
#include "smoother/state_space/state_space_order.h"

namespace flexfit::smoother {

// Values of F the work area of state_space_fit must hold: per point one filter's predicted
// triangle and its vector for every column, the prediction of every column and its variance,
// its root weight and gap; and the two live filters' vectors.
constexpr std::size_t state_space_work_size(int n, int nvar, int m) {
  const std::size_t nn = static_cast<std::size_t>(n), nv = static_cast<std::size_t>(nvar);
  const std::size_t mm = static_cast<std::size_t>(m);
  return nn * (mm * (mm + 1) / 2 + mm * nv + nv + 3) + 2 * mm * nv;
}

namespace state_space_detail {

template <class F, int M>
void fit(int n, int nvar, std::span<const double> x, std::span<const double> w,
         std::span<const double> y, const StateSpaceScales<F>& scales, std::span<F> fitted,
         std::span<F> leverages, F& gcv, F& cv, F& df, std::span<F> work, int& ier) {
  using V = LanePair<F>;
  constexpr int kTri = kTriangleSize<M>;
  const std::size_t nn = static_cast<std::size_t>(n), nv = static_cast<std::size_t>(nvar);
  F* const triangles = work.data();
  F* const vectors = triangles + nn * kTri;      // per point the stored filter's M per column
  F* const predictions = vectors + nn * M * nv;  // column after column
  F* const variances = predictions + nn * nv;
  F* const point_data = variances + nn;
  F* const live_z = point_data + 2 * nn;  // the filters' vectors: per column M pairs of lanes
  auto scaled_weight = [&](int i) {
    return times_power_of_two(static_cast<F>(w[i]), -scales.w_exponent);
  };
  auto response = [&](int col, int i) {
    return static_cast<F>(y[static_cast<std::size_t>(col) * nn + static_cast<std::size_t>(i)]);
  };
  for (std::size_t j = 0; j < 2 * M * nv; ++j) live_z[j] = 0;

  auto store = [&](int l, int i) {
    F* const slot = vectors + static_cast<std::size_t>(i) * M * nv;
    for (std::size_t j = 0; j < M * nv; ++j) slot[j] = live_z[2 * j + l];
  };
  auto step = [&](const LanePoints& lanes, const MeasurementRotations<F, M>& mrot,
                  const TriangleRotations<F, M>& trot, V sw) {
    const int idle = lanes.active[0] ? (lanes.active[1] ? -1 : 1) : 0;
    for (int col = 0; col < nvar; ++col) {
      F* const zs = live_z + 2 * M * col;
      LaneVector<F, M> z;
      for (int j = 0; j < M; ++j) z[j] = load_pair(zs + 2 * j);
      measurement_rhs<F, M>(
          mrot, z.data(), sw * pair(response(col, lanes.point[0]), response(col, lanes.point[1])));
      time_rhs<F, M>(trot, z.data());
      for (int j = 0; j < M; ++j) {
        if (idle >= 0) set_lane(z[j], idle, zs[2 * j + idle]);
        store_pair(zs + 2 * j, z[j]);
      }
    }
  };
  auto combine = [&](const LanePoints& lanes, const TriangleRotations<F, M>& crot,
                     const LaneVector<F, M>& q, V v) {
    const int j = lanes.point[0], i = lanes.point[1];
    const bool a0 = lanes.active[0], a1 = lanes.active[1];
    if (a0) variances[j] = lane(v, 0);
    if (a1) variances[i] = lane(v, 1);
    for (int col = 0; col < nvar; ++col) {
      const F* const zs = live_z + 2 * M * col;
      const F* const zj = vectors + (static_cast<std::size_t>(j) * nv + col) * M;
      const F* const zi = vectors + (static_cast<std::size_t>(i) * nv + col) * M;
      LaneVector<F, M> zf, zb;
      for (int k = 0; k < M; ++k) {
        zf[k] = pair(a0 ? zs[2 * k] : zi[k], a1 ? zi[k] : zs[2 * k]);
        zb[k] = pair(a0 ? zj[k] : zs[2 * k + 1], a1 ? zs[2 * k + 1] : zj[k]);
      }
      const V pr = combination_rhs<F, M>(crot, q, zf.data(), zb.data());
      const std::size_t base = static_cast<std::size_t>(col) * nn;
      if (a0) predictions[base + static_cast<std::size_t>(j)] = lane(pr, 0);
      if (a1) predictions[base + static_cast<std::size_t>(i)] = lane(pr, 1);
    }
  };
  state_space_filters<F, M>(n, x, w, scales, std::span<F>(triangles, nn * kTri),
                            std::span<F>(point_data, 2 * nn), store, step, combine);

  for (int i = 0; i < n; ++i) {
    if (!is_finite(variances[i])) {
      ier = 2;
      return;
    }
  }

  // 1 - leverage = w / (w + v) and y - f = (1 - leverage) (y - prediction): neither is a
  // difference of nearly equal numbers. The fitted value comes from whichever of y and the
  // prediction it lies nearer to.
  F t_sum = 0, h_sum = 0, g_sum = 0, cv_sum = 0;
  for (int i = 0; i < n; ++i) {
    const F wt = scaled_weight(i), v = variances[i];
    const F h = v / (wt + v), s = wt / (wt + v);
    t_sum = t_sum + s;
    h_sum = h_sum + h;
    const F wi = static_cast<F>(w[i]);
    for (int col = 0; col < nvar; ++col) {
      const std::size_t at = static_cast<std::size_t>(col) * nn + static_cast<std::size_t>(i);
      const F yi = response(col, i), d = yi - predictions[at], res = s * d;
      predictions[at] = h > F(0.5) ? yi - res : predictions[at] + h * d;
      g_sum = g_sum + res * res / wi;
      cv_sum = cv_sum + d * d / wi;
    }
    variances[i] = h;
  }
  const F nt = static_cast<F>(n);
  const F denom = static_cast<F>(nvar) * t_sum / nt;
  const F gcv_out = (g_sum / nt) / (denom * denom), cv_out = cv_sum / nt;
  if (!is_finite(gcv_out) || !is_finite(cv_out)) {
    ier = 3;
    return;
  }
  for (std::size_t at = 0; at < nn * nv; ++at) {
    if (!is_finite(predictions[at])) {
      ier = 3;
      return;
    }
  }
  for (std::size_t at = 0; at < nn * nv; ++at) fitted[at] = predictions[at];
  for (std::size_t at = 0; at < nn; ++at) leverages[at] = variances[at];
  gcv = gcv_out;
  cv = cv_out;
  df = h_sum < nt / 2 ? h_sum : nt - t_sum;
}

}  // namespace state_space_detail

// The smoothing spline fit of order m (NORDER) for one spar, as SMOOTHFIT defines it, from a
// state-space formulation whose conditioning does not grow with spar: f minimises
//   sum (y_i - f_i)^2 / w_i + spar * int (f^(m))^2 / ((m - 1)!)^2
// for each of the nvar columns of y (n x nvar, column after column); leverages the diagonal of
// the smoother matrix; with r = y - f and s = 1 - leverage, T = sum s, G = sum r^2 / w:
// gcv = (G / n) / (nvar T / n)^2, cv = (1 / n) sum (r / s)^2 / w, df = n - T (summed as the
// smaller of sum leverage and n - T). x strictly increasing, w > 0 (variance factors),
// 2 <= m <= 10, n >= 2m + 2, nvar >= 1; work holds state_space_work_size(n, nvar, m) values.
// spar = 0 gives the data themselves (leverages 1, df = n, gcv and cv 0/0).
// ier (set only when nonzero; the outputs are then left as they were):
//   1 spar negative or not a number, or out of reach of the data's scale (kappa not positive
//     and finite);
//   2 a prediction variance that is not finite (the filters overflowed);
//   3 a fitted value, gcv or cv that is not finite (responses too large, or not finite);
//   4 m, n or nvar outside the domain above.
template <class F>
void state_space_fit(int n, int nvar, int m, std::span<const double> x, std::span<const double> w,
                     std::span<const double> y, double spar, std::span<F> fitted,
                     std::span<F> leverages, F& gcv, F& cv, F& df, std::span<F> work, int& ier) {
  if (m < 2 || m > 10 || n < 2 * m + 2 || nvar < 1) {
    ier = 4;
    return;
  }
  if (!(spar >= 0)) {
    ier = 1;
    return;
  }
  const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(nvar);
  if (spar == 0) {
    for (std::size_t at = 0; at < count; ++at) fitted[at] = static_cast<F>(y[at]);
    for (int i = 0; i < n; ++i) leverages[i] = 1;
    const F zero = 0;
    gcv = zero / zero;
    cv = gcv;
    df = static_cast<F>(n);
    return;
  }
  const StateSpaceScales<F> scales = state_space_scales<F>(n, m, x, w, spar);
  if (!(scales.kappa > 0) || !is_finite(scales.kappa)) {
    ier = 1;
    return;
  }
  with_order(m, [&](auto order) {
    state_space_detail::fit<F, decltype(order)::value>(n, nvar, x, w, y, scales, fitted, leverages,
                                                       gcv, cv, df, work, ier);
  });
}

// The fit in each of the product's types is compiled once, in state_space_fit_<type>.cpp, not in
// every file that calls it; any other type (a test's reference) is instantiated where it is used.
#define FLEXFIT_STATE_SPACE_FIT(F)                                                           \
  template void state_space_fit<F>(int, int, int, std::span<const double>,                   \
                                   std::span<const double>, std::span<const double>, double, \
                                   std::span<F>, std::span<F>, F&, F&, F&, std::span<F>, int&)
extern FLEXFIT_STATE_SPACE_FIT(double);
extern FLEXFIT_STATE_SPACE_FIT(wide);
extern FLEXFIT_STATE_SPACE_FIT(deep);

}  // namespace flexfit::smoother
