// state_space_blocks.h - the steps of the state-space fit at one point, for a fixed order M.
//
// The fit of order m is a least-squares problem in the states u_i = (g^j f^(j)(x_i) / j!)_j,
// j < m, g a power of two near the mean gap: an observation row (u_i0 - y_i) / sqrt(w_i / omega)
// per point and, per interval of length h = rho g, the m rows c [-M1 E, M0 E] on (u_i, u_i+1),
// E = diag(rho^j), c = kappa rho^(1/2 - m): the exact minimum of the penalty over the interval
// given its two end states. A square-root information filter runs over it forward, and the same
// filter over the mirrored data (x -> -x, u_j -> (-1)^j u_j) backward; at each point their two
// predicted informations combine into the prediction of y_i from the other points and its
// variance. Information is kept as an upper triangular R and a vector z (the misfit
// |R u - z|^2), and every step is a sequence of plane rotations chosen so that R stays
// triangular throughout, without a dense block to reduce again.
#pragma once

#include <array>
#include <type_traits>
#include <utility>

#include "numeric/forced_inline.h"
#include "numeric/wide_float.h"
#include "smoother/state_space/plane_rotation.h"
#include "smoother/state_space/state_space_constants.h"
#include "smoother/state_space/state_space_lanes.h"
#include "smoother/state_space/state_space_order.h"

namespace flexfit::smoother {

// A square matrix of order M.
template <class F, int M>
using Square = std::array<std::array<F, M>, M>;

// M0 and M1 of order M in F: the double literals, or the exact sums of their 113-bit triples.
template <class F, int M>
struct StateSpaceMatrices {
  Square<F, M> m0{}, m1{};
};

template <class F, int M>
const StateSpaceMatrices<F, M>& state_space_matrices() {
  static const StateSpaceMatrices<F, M> matrices = [] {
    StateSpaceMatrices<F, M> t;
    const StateSpaceConstants& k = kStateSpaceConstants[M];
    int at = 0;
    for (int r = 0; r < M; ++r) {
      for (int c = r; c < M; ++c, ++at) {
        if constexpr (std::is_same_v<F, double>) {
          t.m0[r][c] = k.m0[at];
          t.m1[r][c] = k.m1[at];
        } else {
          t.m0[r][c] = (static_cast<F>(k.m0_hi[at]) + static_cast<F>(k.m0_mid[at])) +
                       static_cast<F>(k.m0_lo[at]);
          t.m1[r][c] = (static_cast<F>(k.m1_hi[at]) + static_cast<F>(k.m1_mid[at])) +
                       static_cast<F>(k.m1_lo[at]);
        }
      }
    }
    return t;
  }();
  return matrices;
}

// The kernels below work on pairs (state_space_lanes.h): lane 0 and lane 1 are two independent
// problems of the same order, usually the forward and the backward filter.
template <class F, int M>
using LaneSquare = std::array<std::array<LanePair<F>, M>, M>;
template <class F, int M>
using LaneVector = std::array<LanePair<F>, M>;

// The rotations of one step, in the order they were made, for the right-hand sides.
template <class F, int M>
using MeasurementRotations = std::array<PlaneRotation<LanePair<F>>, M>;
template <class F, int M>
using TriangleRotations = std::array<PlaneRotation<LanePair<F>>, kTriangleSize<M>>;

// Measurement update: R (predicted) takes in the row (sw, 0, ..., 0), sw = 1 / sqrt(w / omega).
// One rotation per row of R, each filling the observation row further to the right.
template <class F, int M>
FLEXFIT_FORCED_INLINE inline void measurement_update(LaneSquare<F, M>& r, LanePair<F> sw,
                                                     MeasurementRotations<F, M>& rot) {
  using V = LanePair<F>;
  LaneVector<F, M> o;
  o[0] = sw;
  for (int k = 1; k < M; ++k) o[k] = both(F(0));
  pipelined_chain<M, M>(
      [&](auto k) FLEXFIT_FORCED_INLINE {
        V d;
        rot[k] = rotation_zeroing<F>(r[k][k], o[k], d);
        r[k][k] = d;
      },
      [&](auto k) FLEXFIT_FORCED_INLINE {
        if_below<M>(plus<1>(k),
                    [&](auto l) FLEXFIT_FORCED_INLINE { rotate(rot[k], r[k][l], o[l]); });
      },
      [&](auto k) FLEXFIT_FORCED_INLINE {
        sweep<M>(plus<2>(k), [&](auto l) FLEXFIT_FORCED_INLINE { rotate(rot[k], r[k][l], o[l]); });
      });
}

// The same rotations on one right-hand side: z (M pairs) and the observation's sw * y.
template <class F, int M>
FLEXFIT_FORCED_INLINE inline void measurement_rhs(const MeasurementRotations<F, M>& rot,
                                                  LanePair<F>* z, LanePair<F> yo) {
  count<M, M>([&](auto k) FLEXFIT_FORCED_INLINE { rotate(rot[k], z[k], yo); });
}

// Time update over an interval of scaled length rho: R (information on the state at the start,
// after its measurement) becomes the predicted information on the state at the end.
// The interval rows [A | B] = [-sigma M1 | sigma M0], sigma_j = kappa rho^(j - M + 1/2) scaling
// column j, are both upper triangular, as is R. Row k of R is rotated against rows k..M-1 of A
// in turn, which zeroes its part in the old state, rows further down first (the wavefront
// above); what it gathers from B is then row k of the new R, upper triangular by construction:
// row j of B is only mixed with rows of R below k before row k meets it.
template <class F, int M>
FLEXFIT_FORCED_INLINE inline void time_update(const StateSpaceMatrices<F, M>& mats,
                                              LanePair<F> kappa, LanePair<F> rho,
                                              LaneSquare<F, M>& r, TriangleRotations<F, M>& rot) {
  using V = LanePair<F>;
  LaneVector<F, M> sigma;
  const V inv = both(F(1)) / rho;
  sigma[M - 1] = kappa / square_root(rho);
  for (int j = M - 2; j >= 0; --j) sigma[j] = sigma[j + 1] * inv;
  LaneSquare<F, M> a, b;
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < i; ++j) b[i][j] = both(F(0));
    for (int j = i; j < M; ++j) {
      a[i][j] = -(sigma[j] * both(mats.m1[i][j]));
      b[i][j] = sigma[j] * both(mats.m0[i][j]);
    }
  }
  // Row k of R is rotated in place; what it gathers from B goes to row k of `right`.
  LaneSquare<F, M> right;
  for (auto& row : right) row.fill(both(F(0)));
  pipelined_rotations<M>(
      [&](auto at, auto k, auto j) FLEXFIT_FORCED_INLINE {
        V d;
        rot[at] = rotation_zeroing<F>(a[j][j], r[k][j], d);
        a[j][j] = d;
      },
      [&](auto at, auto k, auto j) FLEXFIT_FORCED_INLINE {
        if_below<M>(plus<1>(j),
                    [&](auto l) FLEXFIT_FORCED_INLINE { rotate(rot[at], a[j][l], r[k][l]); });
      },
      [&](auto at, auto k, auto j) FLEXFIT_FORCED_INLINE {
        sweep<M>(plus<2>(j),
                 [&](auto l) FLEXFIT_FORCED_INLINE { rotate(rot[at], a[j][l], r[k][l]); });
        sweep<M>(k, [&](auto l) FLEXFIT_FORCED_INLINE { rotate(rot[at], b[j][l], right[k][l]); });
      });
  for (int k = 0; k < M; ++k) {
    for (int l = k; l < M; ++l) r[k][l] = right[k][l];
  }
}

// The same rotations on one right-hand side z (M pairs): the rows of A start at 0.
template <class F, int M>
FLEXFIT_FORCED_INLINE inline void time_rhs(const TriangleRotations<F, M>& rot, LanePair<F>* z) {
  LaneVector<F, M> za;
  for (int j = 0; j < M; ++j) za[j] = both(F(0));
  each_rotation<M>([&](auto at, auto k, auto j)
                       FLEXFIT_FORCED_INLINE { rotate(rot[at], za[j], z[k]); });
}

// The combination at one point of the forward information (rf) and the backward one (rb, in
// mirrored coordinates: its odd columns change sign), both predicted from the other points:
// rotates rb's rows into rf in the order of the time update, then solves C' q = e_0 for the
// triangle C. The prediction of y_i is q . zc and its variance |q|^2.
template <class F, int M>
FLEXFIT_FORCED_INLINE inline LanePair<F> combination(const LaneSquare<F, M>& rf,
                                                     const LaneSquare<F, M>& rb,
                                                     LaneVector<F, M>& q,
                                                     TriangleRotations<F, M>& rot) {
  using V = LanePair<F>;
  LaneSquare<F, M> c;
  for (int i = 0; i < M; ++i) {
    for (int j = i; j < M; ++j) c[i][j] = rf[i][j];
  }
  LaneSquare<F, M> l;
  for (int k = 0; k < M; ++k) {
    for (int j = k; j < M; ++j) l[k][j] = (j % 2 == 0) ? rb[k][j] : -rb[k][j];
  }
  pipelined_rotations<M>(
      [&](auto at, auto k, auto j) FLEXFIT_FORCED_INLINE {
        V d;
        rot[at] = rotation_zeroing<F>(c[j][j], l[k][j], d);
        c[j][j] = d;
      },
      [&](auto at, auto k, auto j) FLEXFIT_FORCED_INLINE {
        if_below<M>(plus<1>(j),
                    [&](auto i) FLEXFIT_FORCED_INLINE { rotate(rot[at], c[j][i], l[k][i]); });
      },
      [&](auto at, auto k, auto j) FLEXFIT_FORCED_INLINE {
        sweep<M>(plus<2>(j),
                 [&](auto i) FLEXFIT_FORCED_INLINE { rotate(rot[at], c[j][i], l[k][i]); });
      });
  V v = both(F(0));
  for (int j = 0; j < M; ++j) {
    V s = both(j == 0 ? F(-1) : F(0));
    for (int k = 0; k < j; ++k) s = s + c[k][j] * q[k];
    q[j] = -s / c[j][j];
    v = v + q[j] * q[j];
  }
  return v;
}

// The prediction from one right-hand side: zf (forward, M pairs) and zb (backward), rotated as
// in the combination, then q . zc.
template <class F, int M>
FLEXFIT_FORCED_INLINE inline LanePair<F> combination_rhs(const TriangleRotations<F, M>& rot,
                                                         const LaneVector<F, M>& q,
                                                         const LanePair<F>* zf,
                                                         const LanePair<F>* zb) {
  using V = LanePair<F>;
  LaneVector<F, M> zc, t;
  for (int j = 0; j < M; ++j) zc[j] = zf[j];
  for (int k = 0; k < M; ++k) t[k] = zb[k];
  each_rotation<M>([&](auto at, auto k, auto j)
                       FLEXFIT_FORCED_INLINE { rotate(rot[at], zc[j], t[k]); });
  V p = both(F(0));
  for (int j = 0; j < M; ++j) p = p + q[j] * zc[j];
  return p;
}

}  // namespace flexfit::smoother
