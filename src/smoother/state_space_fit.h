// state_space_fit.h - the smoothing spline fit for one SPAR as a state-space smoother.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

#include "smoother/state_space_blocks.h"
#include "smoother/wide_float.h"
#include "smoother/wide_sqrt.h"

namespace flexfit::smoother {

// Values of F the work area of state_space_fit must hold: per point one filter's predicted
// triangle and its vector for every column, the prediction of every column and its variance;
// and the two filters' vectors.
constexpr std::size_t state_space_work_size(int n, int nvar, int m) {
  const std::size_t nn = static_cast<std::size_t>(n), nv = static_cast<std::size_t>(nvar);
  const std::size_t mm = static_cast<std::size_t>(m);
  return nn * (mm * (mm + 1) / 2 + mm * nv + nv + 1) + 2 * mm * nv;
}

// The scales of the fit: g = 2^g_exponent no more than the mean gap and omega = 2^w_exponent no
// less than the largest weight, so that the scaled gaps rho = h / g and weights w / omega are
// exact and of moderate size whatever the units of x and w, and kappa^2 = spar omega /
// (((m - 1)!)^2 g^(2m - 1)), the weight of the interval rows. kappa depends only on the search
// variable t and the shape of the data, where spar itself spans hundreds of decades.
template <class F>
struct StateSpaceScales {
  int g_exponent = 0, w_exponent = 0;
  F kappa = 0;
};

// v * 2^e, exact while the result is a normal number.
inline double times_power_of_two(double v, int e) {
  return std::ldexp(v, e);
}
inline wide times_power_of_two(wide v, int e) {
  for (; e > 1000; e -= 1000) v *= static_cast<wide>(0x1p1000);
  for (; e < -1000; e += 1000) v *= static_cast<wide>(0x1p-1000);
  return v * static_cast<wide>(std::ldexp(1.0, e));
}

// The scales for spar > 0; kappa is not a positive finite number when spar is out of reach of
// the data's scale.
template <class F>
StateSpaceScales<F> state_space_scales(int n, int m, std::span<const double> x,
                                       std::span<const double> w, double spar) {
  StateSpaceScales<F> s;
  int e = 0;
  std::frexp((x[n - 1] - x[0]) / (n - 1), &e);
  s.g_exponent = e - 1;
  double wmax = w[0];
  for (int i = 1; i < n; ++i) wmax = w[i] > wmax ? w[i] : wmax;
  std::frexp(wmax, &e);
  s.w_exponent = e;
  F factorial = 1;
  for (int k = 2; k < m; ++k) factorial = factorial * k;
  const F k2 = times_power_of_two(static_cast<F>(spar), s.w_exponent - s.g_exponent * (2 * m - 1)) /
               (factorial * factorial);
  s.kappa = square_root(k2);
  return s;
}

namespace state_space_detail {

template <class F>
bool finite(F v) {
  return v - v == 0;
}

template <class F, int M>
void fit(int n, int nvar, std::span<const double> x, std::span<const double> w,
         std::span<const double> y, const StateSpaceScales<F>& scales, std::span<F> fitted,
         std::span<F> leverages, F& gcv, F& cv, F& df, std::span<F> work, int& ier) {
  using V = LanePair<F>;
  constexpr int kTri = kTriangleSize<M>;
  const std::size_t nn = static_cast<std::size_t>(n), nv = static_cast<std::size_t>(nvar);
  const std::size_t stride = kTri + M * nv;  // per point: packed triangle, then M per column
  F* const stored = work.data();
  F* const predictions = stored + nn * stride;  // column after column
  F* const variances = predictions + nn * nv;
  F* const live_z = variances + nn;  // the filters' vectors: per column M pairs of lanes
  const StateSpaceMatrices<F, M>& mats = state_space_matrices<F, M>();
  const V kappa = both(scales.kappa);
  auto scaled_weight = [&](int i) {
    return times_power_of_two(static_cast<F>(w[i]), -scales.w_exponent);
  };
  auto root_weight = [&](int i) { return 1 / square_root(scaled_weight(i)); };
  auto scaled_gap = [&](int i) {  // rho of the interval (x_i, x_i+1)
    return times_power_of_two(static_cast<F>(x[i + 1]) - static_cast<F>(x[i]), -scales.g_exponent);
  };
  auto response = [&](int col, int i) {
    return static_cast<F>(y[static_cast<std::size_t>(col) * nn + static_cast<std::size_t>(i)]);
  };

  // The two filters' triangles: lane 0 forward, lane 1 backward (mirrored coordinates).
  LaneSquare<F, M> r;
  for (auto& row : r) row.fill(both(F(0)));
  for (std::size_t j = 0; j < 2 * M * nv; ++j) live_z[j] = 0;

  // Lane l of the filters into the slot of point i.
  auto store = [&](int l, int i) {
    F* const slot = stored + static_cast<std::size_t>(i) * stride;
    int at = 0;
    for (int a = 0; a < M; ++a) {
      for (int b = a; b < M; ++b) slot[at++] = lane(r[a][b], l);
    }
    for (std::size_t j = 0; j < M * nv; ++j) slot[kTri + j] = live_z[2 * j + l];
  };
  // Each active lane takes in the observation at its point and the interval to its next
  // point; an inactive lane repeats the other's work and keeps its own state.
  auto step = [&](const int(&point)[2], const int(&next)[2], const bool(&active)[2]) {
    int p[2] = {point[0], point[1]}, g[2];
    for (int l = 0; l < 2; ++l) {
      if (!active[l]) p[l] = point[1 - l];
    }
    for (int l = 0; l < 2; ++l) {
      const int q = active[l] ? next[l] : next[1 - l];
      g[l] = p[l] < q ? p[l] : q;
    }
    const int idle = active[0] ? (active[1] ? -1 : 1) : 0;
    std::array<F, kTri> kept{};  // the idle lane's triangle
    if (idle >= 0) {
      int at = 0;
      for (int a = 0; a < M; ++a) {
        for (int b = a; b < M; ++b) kept[at++] = lane(r[a][b], idle);
      }
    }
    MeasurementRotations<F, M> mrot;
    TriangleRotations<F, M> trot;
    const V sw = pair(root_weight(p[0]), root_weight(p[1]));
    measurement_update<F, M>(r, sw, mrot);
    time_update<F, M>(mats, kappa, pair(scaled_gap(g[0]), scaled_gap(g[1])), r, trot);
    for (int col = 0; col < nvar; ++col) {
      F* const zs = live_z + 2 * M * col;
      LaneVector<F, M> z;
      for (int j = 0; j < M; ++j) z[j] = load_pair(zs + 2 * j);
      measurement_rhs<F, M>(mrot, z.data(), sw * pair(response(col, p[0]), response(col, p[1])));
      time_rhs<F, M>(trot, z.data());
      for (int j = 0; j < M; ++j) {
        if (idle >= 0) set_lane(z[j], idle, zs[2 * j + idle]);
        store_pair(zs + 2 * j, z[j]);
      }
    }
    if (idle >= 0) {
      int at = 0;
      for (int a = 0; a < M; ++a) {
        for (int b = a; b < M; ++b) set_lane(r[a][b], idle, kept[at++]);
      }
    }
  };
  // The predictions at point j (lane 0: the live forward filter with the backward prediction
  // stored there) and point i (lane 1: the live backward filter with the forward one stored).
  auto combine = [&](int j, int i, const bool(&active)[2]) {
    const int pj = active[0] ? j : i, pi = active[1] ? i : j;
    const F* const sj = stored + static_cast<std::size_t>(pj) * stride;
    const F* const si = stored + static_cast<std::size_t>(pi) * stride;
    LaneSquare<F, M> rf, rb;
    int at = 0;
    for (int a = 0; a < M; ++a) {
      for (int b = a; b < M; ++b, ++at) {
        rf[a][b] =
            pair(active[0] ? lane(r[a][b], 0) : si[at], active[1] ? si[at] : lane(r[a][b], 0));
        rb[a][b] =
            pair(active[0] ? sj[at] : lane(r[a][b], 1), active[1] ? lane(r[a][b], 1) : sj[at]);
      }
    }
    TriangleRotations<F, M> crot;
    LaneVector<F, M> q;
    const V v = combination<F, M>(rf, rb, q, crot);
    if (active[0]) variances[j] = lane(v, 0);
    if (active[1]) variances[i] = lane(v, 1);
    for (int col = 0; col < nvar; ++col) {
      const F* const zs = live_z + 2 * M * col;
      const F* const zj = sj + kTri + col * M;
      const F* const zi = si + kTri + col * M;
      LaneVector<F, M> zf, zb;
      for (int k = 0; k < M; ++k) {
        zf[k] = pair(active[0] ? zs[2 * k] : zi[k], active[1] ? zi[k] : zs[2 * k]);
        zb[k] = pair(active[0] ? zj[k] : zs[2 * k + 1], active[1] ? zs[2 * k + 1] : zj[k]);
      }
      const V pr = combination_rhs<F, M>(crot, q, zf.data(), zb.data());
      const std::size_t base = static_cast<std::size_t>(col) * nn;
      if (active[0]) predictions[base + static_cast<std::size_t>(j)] = lane(pr, 0);
      if (active[1]) predictions[base + static_cast<std::size_t>(i)] = lane(pr, 1);
    }
  };

  // The two filters run in step. First half: the forward filter over points 0..h-1 and the
  // backward one over n-1..h, each storing its predictions; second half: each goes on over the
  // other's points, combining its live prediction at each with the one stored there.
  const int h = (n + 1) / 2;
  for (int k = 0; k < h; ++k) {
    const int i = n - 1 - k;
    const bool active[2] = {true, i >= h};
    store(0, k);
    if (active[1]) store(1, i);
    step({k, i}, {k + 1, i - 1}, active);
  }
  for (int k = 0; k < h; ++k) {
    const int j = h + k, i = h - 1 - k;
    const bool both_there[2] = {j < n, true};
    combine(j, i, both_there);
    const bool moving[2] = {j<n - 1, i> 0};
    if (moving[0] || moving[1]) step({j, i}, {j + 1, i - 1}, moving);
  }

  for (int i = 0; i < n; ++i) {
    if (!finite(variances[i])) {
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
  if (!finite(gcv_out) || !finite(cv_out)) {
    ier = 3;
    return;
  }
  for (std::size_t at = 0; at < nn * nv; ++at) {
    if (!finite(predictions[at])) {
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
  if (!(scales.kappa > 0) || !state_space_detail::finite(scales.kappa)) {
    ier = 1;
    return;
  }
  switch (m) {
#define FLEXFIT_STATE_SPACE_ORDER(M)                                                              \
  case M:                                                                                         \
    state_space_detail::fit<F, M>(n, nvar, x, w, y, scales, fitted, leverages, gcv, cv, df, work, \
                                  ier);                                                           \
    break;
    FLEXFIT_STATE_SPACE_ORDER(2)
    FLEXFIT_STATE_SPACE_ORDER(3)
    FLEXFIT_STATE_SPACE_ORDER(4)
    FLEXFIT_STATE_SPACE_ORDER(5)
    FLEXFIT_STATE_SPACE_ORDER(6)
    FLEXFIT_STATE_SPACE_ORDER(7)
    FLEXFIT_STATE_SPACE_ORDER(8)
    FLEXFIT_STATE_SPACE_ORDER(9)
    FLEXFIT_STATE_SPACE_ORDER(10)
#undef FLEXFIT_STATE_SPACE_ORDER
  }
}

}  // namespace flexfit::smoother
