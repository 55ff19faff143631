// state_space_smoother.h - the smoother matrix H of the state-space fit, prepared once for x, w
// and SPAR, applied to blocks of vectors in O(n m^2) per vector, and transposed.
#pragma once

#include <cstddef>
#include <span>

#include "numeric/deep_float.h"
#include "numeric/double_double.h"
#include "numeric/wide_float.h"
#include "smoother/state_space/state_space_blocks.h"
#include "smoother/state_space/state_space_filters.h"
#include "smoother/state_space/state_space_order.h"

namespace flexfit::smoother {

// Per point, what the filters do to a right-hand side, as matrices: the forward filter takes its
// vector from the prediction at i to that at i + 1 as z' = Gf z + gf v_i, the backward one from
// i to i - 1 as z' = Gb z + gb v_i; the prediction at i is a . zf + b . zb; then the leverage h
// and s = 1 - h, and the scaled weight w / omega. Gf and Gb are products of pieces of rotations
// (norm at most 1), so the vectors keep the accuracy they have in the fit.
struct SmootherLayout {
  int m;
  constexpr std::size_t gf() const { return 0; }
  constexpr std::size_t hf() const { return gf() + static_cast<std::size_t>(m * m); }
  constexpr std::size_t gb() const { return hf() + static_cast<std::size_t>(m); }
  constexpr std::size_t hb() const { return gb() + static_cast<std::size_t>(m * m); }
  constexpr std::size_t a() const { return hb() + static_cast<std::size_t>(m); }
  constexpr std::size_t b() const { return a() + static_cast<std::size_t>(m); }
  constexpr std::size_t s() const { return b() + static_cast<std::size_t>(m); }
  constexpr std::size_t h() const { return s() + 1; }
  constexpr std::size_t w() const { return h() + 1; }
  constexpr std::size_t stride() const { return w() + 1; }
};

// Values of F the prepared smoother holds for n points, and the work areas of its preparation
// and of an application.
constexpr std::size_t state_space_smoother_size(int n, int m) {
  return static_cast<std::size_t>(n) * SmootherLayout{m}.stride();
}
constexpr std::size_t state_space_prepare_work_size(int n, int m) {
  return static_cast<std::size_t>(n) * static_cast<std::size_t>(m * (m + 1) / 2 + 2);
}
// Vectors go through the filters 8 at a time (4 pairs): enough independent work per matrix
// entry to keep the multipliers busy.
inline constexpr int kSmootherBlock = 8;
// The columns of a block of nvec vectors that an application keeps at every point: the pairs
// they fill.
constexpr int state_space_apply_lanes(int nvec) {
  return nvec >= kSmootherBlock ? kSmootherBlock : nvec <= 0 ? 2 : (nvec + 1) / 2 * 2;
}
// For blocks of up to nvec vectors (a few probe rows need less than a whole block's).
constexpr std::size_t state_space_apply_work_size(int n, int m, int nvec = kSmootherBlock) {
  return static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(m) *
         static_cast<std::size_t>(state_space_apply_lanes(nvec));
}

namespace state_space_detail {

template <class F, int M>
void prepare(int n, std::span<const double> x, std::span<const double> w,
             const StateSpaceScales<F>& scales, std::span<F> smoother, std::span<F> work,
             int& ier) {
  using V = LanePair<F>;
  constexpr SmootherLayout at{M};
  constexpr std::size_t stride = at.stride();
  auto slot = [&](int i) { return smoother.data() + static_cast<std::size_t>(i) * stride; };
  auto scaled_weight = [&](int i) {
    return times_power_of_two(static_cast<F>(w[i]), -scales.w_exponent);
  };
  for (int i = 0; i < n; ++i) {
    // Where a filter takes no step (forward at n - 1, backward at 0) it has no matrices.
    for (std::size_t k = 0; k < at.a(); ++k) slot(i)[k] = 0;
  }
  auto store = [](int, int) {};
  // The matrices of each lane's step: its transformation of the unit vectors, and of v = 1.
  auto step = [&](const LanePoints& lanes, const MeasurementRotations<F, M>& mrot,
                  const TriangleRotations<F, M>& trot, V sw) {
    for (int c = 0; c <= M; ++c) {
      LaneVector<F, M> z;
      for (int k = 0; k < M; ++k) z[k] = both(F(k == c ? 1 : 0));
      measurement_rhs<F, M>(mrot, z.data(), c == M ? sw : both(F(0)));
      time_rhs<F, M>(trot, z.data());
      for (int l = 0; l < 2; ++l) {
        if (!lanes.active[l]) continue;
        F* const s = slot(lanes.point[l]);
        for (int r = 0; r < M; ++r) {
          if (c < M) {
            s[(l == 0 ? at.gf() : at.gb()) + static_cast<std::size_t>(r * M + c)] = lane(z[r], l);
          } else {
            s[(l == 0 ? at.hf() : at.hb()) + static_cast<std::size_t>(r)] = lane(z[r], l);
          }
        }
      }
    }
  };
  // a and b from q through the transposed rotations, last first.
  auto combine = [&](const LanePoints& lanes, const TriangleRotations<F, M>& crot,
                     const LaneVector<F, M>& q, V v) {
    LaneVector<F, M> top = q, bottom;
    for (int k = 0; k < M; ++k) bottom[k] = both(F(0));
    const Wavefront<M>& order = kWavefront<M>;
    for (int r = kTriangleSize<M> - 1; r >= 0; --r) {
      V& p = top[order.j[r]];
      V& u = bottom[order.k[r]];
      const V p0 = p;
      p = crot[r].c * p0 - crot[r].s * u;
      u = crot[r].s * p0 + crot[r].c * u;
    }
    for (int l = 0; l < 2; ++l) {
      if (!lanes.active[l]) continue;
      const int i = lanes.point[l];
      F* const s = slot(i);
      for (int k = 0; k < M; ++k) {
        s[at.a() + static_cast<std::size_t>(k)] = lane(top[k], l);
        s[at.b() + static_cast<std::size_t>(k)] = lane(bottom[k], l);
      }
      const F wt = scaled_weight(i), vi = lane(v, l);
      s[at.s()] = wt / (wt + vi);
      s[at.h()] = vi / (wt + vi);
      s[at.w()] = wt;
      if (!is_finite(vi)) ier = 2;
    }
  };
  const std::size_t triangles = static_cast<std::size_t>(n) * kTriangleSize<M>;
  state_space_filters<F, M>(n, x, w, scales, work.first(triangles),
                            work.subspan(triangles, 2 * static_cast<std::size_t>(n)), store, step,
                            combine);
  for (std::size_t k = 0; k < static_cast<std::size_t>(n) * stride; ++k) {
    if (!is_finite(smoother[k])) ier = 2;
  }
}

// H (or H' = W^-1 H W when transposed) applied to up to kSmootherBlock vectors: v and hv hold
// `count` columns of n values, column after column.
template <class F, int M>
void apply_block(int n, std::span<const F> smoother, int count, const F* v, F* hv, bool transposed,
                 std::span<F> work) {
  using V = LanePair<F>;
  constexpr int kPairs = kSmootherBlock / 2;
  constexpr SmootherLayout at{M};
  constexpr std::size_t stride = at.stride();
  const std::size_t nn = static_cast<std::size_t>(n);
  using Row = std::array<V, kPairs>;
  // The forward vectors at every point: M rows of the block's columns each, only the pairs the
  // columns fill (the others are 0 throughout, and no lane touches another).
  const int lanes = state_space_apply_lanes(count);
  const int filled = lanes / 2;
  auto put = [&](int i, int k, const Row& r) {
    F* const to = work.data() + (static_cast<std::size_t>(i) * M + k) * lanes;
    if (filled == kPairs) {
      for (int p = 0; p < kPairs; ++p) store_pair(to + 2 * p, r[p]);
    } else {
      for (int p = 0; p < filled; ++p) store_pair(to + 2 * p, r[p]);
    }
  };
  auto get = [&](int i, int k) {
    const F* const from = work.data() + (static_cast<std::size_t>(i) * M + k) * lanes;
    Row r;
    if (filled == kPairs) {
      for (int p = 0; p < kPairs; ++p) r[p] = load_pair(from + 2 * p);
    } else {
      for (int p = 0; p < kPairs; ++p) r[p] = p < filled ? load_pair(from + 2 * p) : both(F(0));
    }
    return r;
  };
  auto slot = [&](int i) { return smoother.data() + static_cast<std::size_t>(i) * stride; };
  // The block's values at point i, pairs of columns (absent columns 0), times w when transposed.
  auto values = [&](int i) {
    Row r;
    const F scale = transposed ? slot(i)[at.w()] : F(1);
    for (int p = 0; p < kPairs; ++p) {
      F e[2];
      for (int q = 0; q < 2; ++q) {
        const int col = 2 * p + q;
        e[q] = col < count
                   ? v[static_cast<std::size_t>(col) * nn + static_cast<std::size_t>(i)] * scale
                   : F(0);
      }
      r[p] = pair(e[0], e[1]);
    }
    return r;
  };
  // z' = G z + g v, row by row.
  auto transition = [&](const F* g, const F* gv, const std::array<Row, M>& z, const Row& vi,
                        std::array<Row, M>& next) {
    for (int r = 0; r < M; ++r) {
      Row s;
      for (int p = 0; p < kPairs; ++p) s[p] = both(F(0));
      for (int c = 0; c < M; ++c) {
        const V e = both(g[r * M + c]);
        for (int p = 0; p < kPairs; ++p) s[p] = s[p] + e * z[c][p];
      }
      const V e = both(gv[r]);
      for (int p = 0; p < kPairs; ++p) next[r][p] = s[p] + e * vi[p];
    }
  };

  std::array<Row, M> z, next;
  for (auto& row : z) row.fill(both(F(0)));
  for (int i = 0; i < n; ++i) {
    for (int r = 0; r < M; ++r) put(i, r, z[r]);
    if (i == n - 1) break;
    transition(slot(i) + at.gf(), slot(i) + at.hf(), z, values(i), next);
    z = next;
  }
  for (auto& row : z) row.fill(both(F(0)));
  for (int i = n - 1; i >= 0; --i) {
    const F* const s = slot(i);
    const Row vi = values(i);
    Row yhat;
    for (int p = 0; p < kPairs; ++p) yhat[p] = both(F(0));
    for (int k = 0; k < M; ++k) {
      const V a = both(s[at.a() + k]), b = both(s[at.b() + k]);
      const Row zf = get(i, k);
      for (int p = 0; p < kPairs; ++p) yhat[p] = yhat[p] + a * zf[p] + b * z[k][p];
    }
    // As the fit forms its fitted values: from whichever of v and the prediction is nearer.
    const F h = s[at.h()];
    const V sv = both(s[at.s()]), hv2 = both(h);
    const F unscale = transposed ? s[at.w()] : F(1);
    for (int p = 0; p < kPairs; ++p) {
      const V d = vi[p] - yhat[p];
      const V f = h > F(0.5) ? vi[p] - sv * d : yhat[p] + hv2 * d;
      for (int q = 0; q < 2; ++q) {
        const int col = 2 * p + q;
        if (col < count)
          hv[static_cast<std::size_t>(col) * nn + static_cast<std::size_t>(i)] =
              lane(f, q) / unscale;
      }
    }
    if (i == 0) break;
    transition(s + at.gb(), s + at.hb(), z, vi, next);
    z = next;
  }
}

template <class F, int M>
void apply(int n, std::span<const F> smoother, int nvec, std::span<const F> v, std::span<F> hv,
           bool transposed, std::span<F> work) {
  const std::size_t nn = static_cast<std::size_t>(n);
  for (int first = 0; first < nvec; first += kSmootherBlock) {
    const int count = nvec - first < kSmootherBlock ? nvec - first : kSmootherBlock;
    apply_block<F, M>(n, smoother, count, v.data() + static_cast<std::size_t>(first) * nn,
                      hv.data() + static_cast<std::size_t>(first) * nn, transposed, work);
  }
}

}  // namespace state_space_detail

// Prepares the smoother matrix H of state_space_fit for x, w (variance factors), order m and
// spar: everything of the fit that does not depend on the responses. smoother holds
// state_space_smoother_size(n, m) values, work state_space_prepare_work_size(n, m). spar = 0
// gives H = I. ier as state_space_fit: 1 spar negative, not a number or out of reach of the
// data's scale; 2 something not finite in the filters; 4 m or n outside the fit's domain.
template <class F>
void prepare_state_space_smoother(int n, int m, std::span<const double> x,
                                  std::span<const double> w, double spar, std::span<F> smoother,
                                  std::span<F> work, int& ier) {
  if (m < 2 || m > 10 || n < 2 * m + 2) {
    ier = 4;
    return;
  }
  if (!(spar >= 0)) {
    ier = 1;
    return;
  }
  if (spar == 0) {
    const SmootherLayout at{m};
    for (std::size_t k = 0; k < state_space_smoother_size(n, m); ++k) smoother[k] = 0;
    for (int i = 0; i < n; ++i) {
      F* const s = smoother.data() + static_cast<std::size_t>(i) * at.stride();
      s[at.h()] = 1;
      s[at.w()] = 1;
    }
    return;
  }
  const StateSpaceScales<F> scales = state_space_scales<F>(n, m, x, w, spar);
  if (!(scales.kappa > 0) || !is_finite(scales.kappa)) {
    ier = 1;
    return;
  }
  with_order(m, [&](auto order) {
    state_space_detail::prepare<F, decltype(order)::value>(n, x, w, scales, smoother, work, ier);
  });
}

// hv = H v for nvec vectors (v and hv n x nvec, column after column), with H as prepared for n
// and m; or hv = H' v = W^-1 H W v when transposed. work holds state_space_apply_work_size(n, m)
// values, or state_space_apply_work_size(n, m, nvec) for nvec < kSmootherBlock. Each vector goes
// through the same operations as the fit's responses, as matrices. hv may be v itself: each
// value of v is read before its place in hv is written.
template <class F>
void apply_state_space_smoother(int n, int m, std::span<const F> smoother, int nvec,
                                std::span<const F> v, std::span<F> hv, bool transposed,
                                std::span<F> work) {
  with_order(m, [&](auto order) {
    state_space_detail::apply<F, decltype(order)::value>(n, smoother, nvec, v, hv, transposed,
                                                         work);
  });
}

// Preparation and application in each of the product's types are compiled once, in
// state_space_smoother_<type>.cpp (KIND empty there), and declared extern (KIND extern) here for
// every other file; any other type is instantiated where it is used.
#define FLEXFIT_STATE_SPACE_SMOOTHER(KIND, F)                                           \
  KIND template void prepare_state_space_smoother<F>(int, int, std::span<const double>, \
                                                     std::span<const double>, double,   \
                                                     std::span<F>, std::span<F>, int&); \
  KIND template void apply_state_space_smoother<F>(                                     \
      int, int, std::span<const F>, int, std::span<const F>, std::span<F>, bool, std::span<F>)
FLEXFIT_STATE_SPACE_SMOOTHER(extern, double);
FLEXFIT_STATE_SPACE_SMOOTHER(extern, dd);
FLEXFIT_STATE_SPACE_SMOOTHER(extern, wide);
FLEXFIT_STATE_SPACE_SMOOTHER(extern, deep);

}  // namespace flexfit::smoother
