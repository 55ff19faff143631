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

#include "smoother/plane_rotation.h"
#include "smoother/state_space_constants.h"
#include "smoother/wide_float.h"

namespace flexfit::smoother {

template <int M>
inline constexpr int kTriangleSize = M*(M + 1) / 2;

// An upper triangular matrix of order M; the entries below the diagonal stay 0.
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

// The rotations of one step, in the order they were made, for the right-hand sides.
template <class F, int M>
using MeasurementRotations = std::array<PlaneRotation<F>, M>;
template <class F, int M>
using TriangleRotations = std::array<PlaneRotation<F>, kTriangleSize<M>>;

// Measurement update: R (predicted) takes in the row (sw, 0, ..., 0), sw = 1 / sqrt(w / omega).
// One rotation per row of R, each filling the observation row further to the right.
template <class F, int M>
void measurement_update(Square<F, M>& r, F sw, MeasurementRotations<F, M>& rot) {
  std::array<F, M> o{};
  o[0] = sw;
  for (int k = 0; k < M; ++k) {
    F d;
    rot[k] = rotation_zeroing(r[k][k], o[k], d);
    if (rot[k].s == 0) continue;
    r[k][k] = d;
    for (int l = k + 1; l < M; ++l) rotate(rot[k], r[k][l], o[l]);
  }
}

// The same rotations on one right-hand side: z (M values) and the observation's sw * y.
template <class F, int M>
void measurement_rhs(const MeasurementRotations<F, M>& rot, F* z, F yo) {
  for (int k = 0; k < M; ++k) rotate(rot[k], z[k], yo);
}

// Time update over an interval of scaled length rho: R (information on the state at the start,
// after its measurement) becomes the predicted information on the state at the end.
// The interval rows [A | B] = [-sigma M1 | sigma M0], sigma_j = kappa rho^(j - M + 1/2) scaling
// column j, are both upper triangular, as is R. Row k of R, from the last up, is rotated against
// rows k..M-1 of A in turn, which zeroes its part in the old state; what it gathers from B is
// then row k of the new R, upper triangular by construction: row j of B is only mixed with rows
// of R below k before row k meets it.
template <class F, int M>
void time_update(const StateSpaceMatrices<F, M>& mats, F kappa, F rho, Square<F, M>& r,
                 TriangleRotations<F, M>& rot) {
  std::array<F, M> sigma;
  const F inv = 1 / rho;
  sigma[M - 1] = kappa / square_root(rho);
  for (int j = M - 2; j >= 0; --j) sigma[j] = sigma[j + 1] * inv;
  Square<F, M> a, b;
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) {
      a[i][j] = j >= i ? -(sigma[j] * mats.m1[i][j]) : F(0);
      b[i][j] = j >= i ? sigma[j] * mats.m0[i][j] : F(0);
    }
  }
  int at = 0;
  for (int k = M - 1; k >= 0; --k) {
    std::array<F, M> left{}, right{};
    for (int j = k; j < M; ++j) left[j] = r[k][j];
    for (int j = k; j < M; ++j, ++at) {
      F d;
      rot[at] = rotation_zeroing(a[j][j], left[j], d);
      if (rot[at].s == 0) continue;
      a[j][j] = d;
      for (int l = j + 1; l < M; ++l) rotate(rot[at], a[j][l], left[l]);
      for (int l = k; l < M; ++l) rotate(rot[at], b[j][l], right[l]);
    }
    for (int j = k; j < M; ++j) r[k][j] = right[j];
  }
}

// The same rotations on one right-hand side z (M values): the rows of A start at 0.
template <class F, int M>
void time_rhs(const TriangleRotations<F, M>& rot, F* z) {
  std::array<F, M> za{};
  int at = 0;
  for (int k = M - 1; k >= 0; --k) {
    for (int j = k; j < M; ++j, ++at) rotate(rot[at], za[j], z[k]);
  }
}

// The combination at one point of the forward information (rf) and the backward one (rb, in
// mirrored coordinates: its odd columns change sign), both predicted from the other points:
// rotates rb's rows into rf from the last up, as in the time update, then solves C' q = e_0 for
// the triangle C. The prediction of y_i is q . zc and its variance |q|^2.
template <class F, int M>
F combination(const Square<F, M>& rf, const Square<F, M>& rb, std::array<F, M>& q,
              TriangleRotations<F, M>& rot) {
  Square<F, M> c = rf;
  int at = 0;
  for (int k = M - 1; k >= 0; --k) {
    std::array<F, M> l{};
    for (int j = k; j < M; ++j) l[j] = (j % 2 == 0) ? rb[k][j] : -rb[k][j];
    for (int j = k; j < M; ++j, ++at) {
      F d;
      rot[at] = rotation_zeroing(c[j][j], l[j], d);
      if (rot[at].s == 0) continue;
      c[j][j] = d;
      for (int i = j + 1; i < M; ++i) rotate(rot[at], c[j][i], l[i]);
    }
  }
  F v = 0;
  for (int j = 0; j < M; ++j) {
    F s = j == 0 ? F(-1) : F(0);
    for (int k = 0; k < j; ++k) s = s + c[k][j] * q[k];
    q[j] = -s / c[j][j];
    v = v + q[j] * q[j];
  }
  return v;
}

// The prediction from one right-hand side: zf (forward, M values) and zb (backward), rotated as
// in the combination, then q . zc.
template <class F, int M>
F combination_rhs(const TriangleRotations<F, M>& rot, const std::array<F, M>& q, const F* zf,
                  const F* zb) {
  std::array<F, M> zc;
  for (int j = 0; j < M; ++j) zc[j] = zf[j];
  int at = 0;
  for (int k = M - 1; k >= 0; --k) {
    F t = zb[k];
    for (int j = k; j < M; ++j, ++at) rotate(rot[at], zc[j], t);
  }
  F p = 0;
  for (int j = 0; j < M; ++j) p = p + q[j] * zc[j];
  return p;
}

}  // namespace flexfit::smoother
