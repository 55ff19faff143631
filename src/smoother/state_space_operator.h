// state_space_operator.h - the smoother matrix of one SPAR as an operator: applied to any vector
// in O(n m^2), from gains formed once.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "smoother/state_space_blocks.h"
#include "smoother/state_space_fit.h"

namespace flexfit::smoother {

// The state-space fit is linear in the responses: its filters carry each response column as a
// vector z through rotations fixed by x, w and SPAR alone. Per point those rotations fold into
// a gain: forward, z(i + 1) = G(i) z(i) + g(i) y(i) (the measurement of point i, then its
// interval); backward the same from the other end; the leave-one-out prediction of y(i) is
// a(i).zf(i) + b(i).zb(i). G is a block of a product of rotations, so the recursions cannot
// grow. With the leverages h, the smoother matrix H applied to v is then
// v(i) - (1 - h(i)) (v(i) - p(i)), or p(i) + h(i) (v(i) - p(i)) where h(i) <= 1/2: the fit's
// own forms, one application costing 2 m^2 + 4 m per point instead of the fit's ~11 m^3.

// Per point: forward and backward gains (m^2 + m each), the combination (2m), the leverage and
// its complement.
constexpr std::size_t smoother_operator_size(int n, int m) {
  const std::size_t mm = static_cast<std::size_t>(m);
  return static_cast<std::size_t>(n) * (2 * mm * mm + 4 * mm + 2);
}
// The scratch of forming it: the forward filter's triangles.
constexpr std::size_t smoother_operator_scratch_size(int n, int m) {
  const std::size_t mm = static_cast<std::size_t>(m);
  return static_cast<std::size_t>(n) * (mm * (mm + 1) / 2);
}
// The scratch of one application: the forward vectors.
constexpr std::size_t smoother_apply_scratch_size(int n, int m) {
  return static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
}

template <class F>
struct SmootherOperator {
  int n = 0, m = 0;
  std::span<const F> values;  // the layout of smoother_operator_size, point after point
};

namespace state_space_detail {

template <int M>
constexpr std::size_t operator_stride() {
  return 2 * M * M + 4 * M + 2;
}

// The gain of one filter step (measurement rotations, then the interval's) into g (M x M, row
// after row) and gy (M), from the rotations' action on the unit vectors and on a unit response.
template <class F, int M>
void fold_step(const MeasurementRotations<F, M>& mrot, const TriangleRotations<F, M>* trot, F sw,
               F* g, F* gy) {
  for (int k = 0; k <= M; ++k) {
    std::array<F, M> z{};
    F yo = 0;
    if (k < M) {
      z[static_cast<std::size_t>(k)] = 1;
    } else {
      yo = sw;
    }
    measurement_rhs<F, M>(mrot, z.data(), yo);
    if (trot != nullptr) time_rhs<F, M>(*trot, z.data());
    for (int r = 0; r < M; ++r) {
      if (k < M) {
        g[r * M + k] = z[static_cast<std::size_t>(r)];
      } else {
        gy[r] = z[static_cast<std::size_t>(r)];
      }
    }
  }
}

template <class F, int M>
int prepare(int n, std::span<const double> x, std::span<const double> w,
            const StateSpaceScales<F>& scales, std::span<F> out, std::span<F> scratch) {
  constexpr int kTri = kTriangleSize<M>;
  constexpr std::size_t kStride = operator_stride<M>();
  const StateSpaceMatrices<F, M>& mats = state_space_matrices<F, M>();
  auto scaled_weight = [&](int i) {
    return times_power_of_two(static_cast<F>(w[i]), -scales.w_exponent);
  };
  auto scaled_gap = [&](int i) {
    return times_power_of_two(static_cast<F>(x[i + 1]) - static_cast<F>(x[i]), -scales.g_exponent);
  };
  // Point i: forward gain and its y coefficient, backward gain and its y coefficient, a, b,
  // then the leverage and its complement.
  auto at = [&](int i) { return out.data() + static_cast<std::size_t>(i) * kStride; };
  MeasurementRotations<F, M> mrot;
  TriangleRotations<F, M> trot;

  Square<F, M> r{};
  for (int i = 0; i < n; ++i) {
    F* const tri = scratch.data() + static_cast<std::size_t>(i) * kTri;
    int k = 0;
    for (int a = 0; a < M; ++a) {
      for (int b = a; b < M; ++b) tri[k++] = r[a][b];
    }
    const F sw = 1 / square_root(scaled_weight(i));
    measurement_update<F, M>(r, sw, mrot);
    if (i < n - 1) time_update<F, M>(mats, scales.kappa, scaled_gap(i), r, trot);
    fold_step<F, M>(mrot, i < n - 1 ? &trot : nullptr, sw, at(i), at(i) + M * M);
  }

  Square<F, M> rb{};
  std::array<F, M> q;
  for (int i = n - 1; i >= 0; --i) {
    const F* const tri = scratch.data() + static_cast<std::size_t>(i) * kTri;
    Square<F, M> rf{};
    int k = 0;
    for (int a = 0; a < M; ++a) {
      for (int b = a; b < M; ++b) rf[a][b] = tri[k++];
    }
    const F variance = combination<F, M>(rf, rb, q, trot);
    if (!(variance - variance == 0)) return 2;
    F* const p = at(i);
    F* const comb = p + 2 * (M * M + M);
    for (int j = 0; j < M; ++j) {
      std::array<F, M> unit{}, none{};
      unit[static_cast<std::size_t>(j)] = 1;
      comb[j] = combination_rhs<F, M>(trot, q, unit.data(), none.data());
      comb[M + j] = combination_rhs<F, M>(trot, q, none.data(), unit.data());
    }
    const F wt = scaled_weight(i);
    comb[2 * M] = variance / (wt + variance);
    comb[2 * M + 1] = wt / (wt + variance);
    const F sw = 1 / square_root(wt);
    measurement_update<F, M>(rb, sw, mrot);
    if (i > 0) time_update<F, M>(mats, scales.kappa, scaled_gap(i - 1), rb, trot);
    fold_step<F, M>(mrot, i > 0 ? &trot : nullptr, sw, p + M * M + M, p + M * M + M + M * M);
  }
  return 0;
}

// H applied to v (n values) into out; zf: smoother_apply_scratch_size values.
template <class F, int M>
void apply(int n, std::span<const F> op, std::span<const F> v, std::span<F> out, std::span<F> zf) {
  constexpr std::size_t kStride = operator_stride<M>();
  auto at = [&](int i) { return op.data() + static_cast<std::size_t>(i) * kStride; };
  std::array<F, M> z{};
  for (int i = 0; i < n; ++i) {
    F* const keep = zf.data() + static_cast<std::size_t>(i) * M;
    std::copy(z.begin(), z.end(), keep);
    const F* const g = at(i);
    const F* const gy = g + M * M;
    const F vi = v[static_cast<std::size_t>(i)];
    for (int r = 0; r < M; ++r) {
      F s = gy[r] * vi;
      for (int c = 0; c < M; ++c) s = s + g[r * M + c] * keep[c];
      z[static_cast<std::size_t>(r)] = s;
    }
  }
  z.fill(F(0));
  for (int i = n - 1; i >= 0; --i) {
    const F* const p = at(i);
    const F* const comb = p + 2 * (M * M + M);
    const F* const keep = zf.data() + static_cast<std::size_t>(i) * M;
    F pred = 0;
    for (int j = 0; j < M; ++j) pred = pred + comb[j] * keep[j];
    for (int j = 0; j < M; ++j) pred = pred + comb[M + j] * z[static_cast<std::size_t>(j)];
    const F vi = v[static_cast<std::size_t>(i)];
    const F h = comb[2 * M], s = comb[2 * M + 1];
    out[static_cast<std::size_t>(i)] = h > F(0.5) ? vi - s * (vi - pred) : pred + h * (vi - pred);
    const F* const g = p + M * M + M;
    const F* const gy = g + M * M;
    std::array<F, M> next;
    for (int r = 0; r < M; ++r) {
      F s2 = gy[r] * vi;
      for (int c = 0; c < M; ++c) s2 = s2 + g[r * M + c] * z[static_cast<std::size_t>(c)];
      next[static_cast<std::size_t>(r)] = s2;
    }
    z = next;
  }
}

}  // namespace state_space_detail

// Forms the operator of the smoother matrix at spar > 0 for x, w (as state_space_fit takes
// them) into storage (smoother_operator_size(n, m)), with scratch
// (smoother_operator_scratch_size(n, m)). Returns 0, or state_space_fit's code 1 (spar out of
// reach of the data's scale) or 2 (the filters overflowed), the operator then not usable.
template <class F>
int prepare_smoother_operator(int n, int m, std::span<const double> x, std::span<const double> w,
                              double spar, std::span<F> storage, std::span<F> scratch,
                              SmootherOperator<F>& op) {
  const StateSpaceScales<F> scales = state_space_scales<F>(n, m, x, w, spar);
  if (!(scales.kappa > 0) || !state_space_detail::finite(scales.kappa)) return 1;
  op.n = n;
  op.m = m;
  op.values = storage.first(smoother_operator_size(n, m));
  switch (m) {
#define FLEXFIT_OPERATOR_ORDER(M) \
  case M:                         \
    return state_space_detail::prepare<F, M>(n, x, w, scales, storage, scratch);
    FLEXFIT_OPERATOR_ORDER(2)
    FLEXFIT_OPERATOR_ORDER(3)
    FLEXFIT_OPERATOR_ORDER(4)
    FLEXFIT_OPERATOR_ORDER(5)
    FLEXFIT_OPERATOR_ORDER(6)
    FLEXFIT_OPERATOR_ORDER(7)
    FLEXFIT_OPERATOR_ORDER(8)
    FLEXFIT_OPERATOR_ORDER(9)
    FLEXFIT_OPERATOR_ORDER(10)
#undef FLEXFIT_OPERATOR_ORDER
  }
  return 4;
}

// out = H v for v (n values); scratch: smoother_apply_scratch_size(n, m) values. out may be v.
template <class F>
void apply_smoother_operator(const SmootherOperator<F>& op, std::span<const F> v, std::span<F> out,
                             std::span<F> scratch) {
  switch (op.m) {
#define FLEXFIT_APPLY_ORDER(M)                                         \
  case M:                                                              \
    state_space_detail::apply<F, M>(op.n, op.values, v, out, scratch); \
    break;
    FLEXFIT_APPLY_ORDER(2)
    FLEXFIT_APPLY_ORDER(3)
    FLEXFIT_APPLY_ORDER(4)
    FLEXFIT_APPLY_ORDER(5)
    FLEXFIT_APPLY_ORDER(6)
    FLEXFIT_APPLY_ORDER(7)
    FLEXFIT_APPLY_ORDER(8)
    FLEXFIT_APPLY_ORDER(9)
    FLEXFIT_APPLY_ORDER(10)
#undef FLEXFIT_APPLY_ORDER
  }
}

}  // namespace flexfit::smoother
