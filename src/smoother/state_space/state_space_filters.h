// state_space_filters.h - the two square-root information filters of the state-space fit, run in
// step, and the combination of their predictions at every point.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "numeric/wide_float.h"
#include "numeric/wide_sqrt.h"
#include "smoother/state_space/state_space_blocks.h"

namespace flexfit::smoother {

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

// v * 2^e, exact while the result is a normal number, rounded once otherwise (as ldexp): a
// product with the power itself where that is a normal double, which is what every point's
// weight and gap need (the library call cost a tenth of the fit at NORDER 2).
inline double times_power_of_two(double v, int e) {
  if (e >= -1022 && e <= 1023)
    return v * std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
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

template <class F>
bool is_finite(F v) {
  return v - v == 0;
}

// Where the two lanes of a step or a combination get their inputs. An inactive lane (the other
// filter has no point left) repeats the other lane's inputs, so that its arithmetic stays on
// numbers, and its results are dropped.
struct LanePoints {
  int point[2];
  bool active[2];
};

// Runs the forward filter (lane 0) and the backward filter (lane 1, mirrored coordinates) over
// the n points in step, and combines their predictions at every point. triangles holds n packed
// triangles, M (M + 1) / 2 values each: one filter's prediction per point; point_data 2n values.
// The right-hand sides
// are the caller's, through
//   store(l, i): keep lane l's right-hand sides as its prediction at point i;
//   step(lanes, mrot, trot, sw): take each lane's right-hand sides through the measurement at its
//     point (scaled weight sw) and the interval to its next point, rotations mrot then trot;
//     an inactive lane's must be left as they were;
//   combine(lanes, crot, q, v): lane 0 combines the live forward filter at its point with the
//     backward prediction stored there, lane 1 the forward prediction stored at its point with
//     the live backward filter; crot, q as in combination(), v the prediction variance.
// First half: the forward filter over points 0..h-1 and the backward one over n-1..h, each
// storing its predictions; second half: each goes on over the other's points, combining its
// live prediction at each with the one stored there. Each filter is a chain of dependent
// rotations; in step as two lanes, one hides the other's latency.
template <class F, int M, class Store, class Step, class Combine>
void state_space_filters(int n, std::span<const double> x, std::span<const double> w,
                         const StateSpaceScales<F>& scales, std::span<F> triangles,
                         std::span<F> point_data, Store&& store, Step&& step, Combine&& combine) {
  using V = LanePair<F>;
  constexpr int kTri = kTriangleSize<M>;
  const StateSpaceMatrices<F, M>& mats = state_space_matrices<F, M>();
  const V kappa = both(scales.kappa);
  // 1 / sqrt(w / omega) and rho of (x_i, x_i+1) of every point, formed before the filters
  // start: off the chains of the steps, which would otherwise wait on them.
  F* const root_weights = point_data.data();
  F* const gaps = root_weights + n;
  for (int i = 0; i < n; ++i)
    root_weights[i] = 1 / square_root(times_power_of_two(static_cast<F>(w[i]), -scales.w_exponent));
  for (int i = 0; i + 1 < n; ++i)
    gaps[i] =
        times_power_of_two(static_cast<F>(x[i + 1]) - static_cast<F>(x[i]), -scales.g_exponent);
  auto root_weight = [&](int i) { return root_weights[i]; };
  auto scaled_gap = [&](int i) { return gaps[i]; };
  LaneSquare<F, M> r;  // lane 0 forward, lane 1 backward
  for (auto& row : r) row.fill(both(F(0)));

  auto keep = [&](int l, int i) {
    F* const slot = triangles.data() + static_cast<std::size_t>(i) * kTri;
    int at = 0;
    for (int a = 0; a < M; ++a) {
      for (int b = a; b < M; ++b) slot[at++] = lane(r[a][b], l);
    }
    store(l, i);
  };
  // point[l] to next[l] for the active lanes.
  auto advance = [&](const int(&point)[2], const int(&next)[2], const bool(&active)[2]) {
    LanePoints lanes{{point[0], point[1]}, {active[0], active[1]}};
    int gap[2];
    for (int l = 0; l < 2; ++l) {
      const int o = active[l] ? l : 1 - l;
      lanes.point[l] = point[o];
      gap[l] = point[o] < next[o] ? point[o] : next[o];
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
    const V sw = pair(root_weight(lanes.point[0]), root_weight(lanes.point[1]));
    measurement_update<F, M>(r, sw, mrot);
    time_update<F, M>(mats, kappa, pair(scaled_gap(gap[0]), scaled_gap(gap[1])), r, trot);
    step(lanes, mrot, trot, sw);
    if (idle >= 0) {
      int at = 0;
      for (int a = 0; a < M; ++a) {
        for (int b = a; b < M; ++b) set_lane(r[a][b], idle, kept[at++]);
      }
    }
  };
  auto meet = [&](int j, int i, const bool(&active)[2]) {
    const LanePoints lanes{{active[0] ? j : i, active[1] ? i : j}, {active[0], active[1]}};
    const F* const sj = triangles.data() + static_cast<std::size_t>(lanes.point[0]) * kTri;
    const F* const si = triangles.data() + static_cast<std::size_t>(lanes.point[1]) * kTri;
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
    combine(lanes, crot, q, v);
  };

  const int h = (n + 1) / 2;
  for (int k = 0; k < h; ++k) {
    const int i = n - 1 - k;
    const bool active[2] = {true, i >= h};
    keep(0, k);
    if (active[1]) keep(1, i);
    advance({k, i}, {k + 1, i - 1}, active);
  }
  for (int k = 0; k < h; ++k) {
    const int j = h + k, i = h - 1 - k;
    const bool there[2] = {j < n, true};
    meet(j, i, there);
    const bool moving[2] = {j<n - 1, i> 0};
    if (moving[0] || moving[1]) advance({j, i}, {j + 1, i - 1}, moving);
  }
}

}  // namespace flexfit::smoother
