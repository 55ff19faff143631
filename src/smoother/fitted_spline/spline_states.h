// spline_states.h - the fitted smoothing spline itself: its derivatives 0..m-1 and their standard
// errors (sampling and posterior) at the data points and at any other points, from the two
// square-root information filters of the state-space form, in double.
//
// The state-space form (state_space_blocks.h) keeps, per point, the information |R u - z|^2 on
// the scaled state u = (g^j f^(j) / j!)_j. The smoothed state at a point is the solution of the
// combination of the forward filter's information there (observations at and before the point)
// and the backward one's (observations after it): u = Rc^-1 zc. Both filters start without
// information, so the smoothed state is the spline's state (the posterior mean under the
// integrated Wiener prior with a flat prior on the polynomials), and (Rc' Rc)^-1 its posterior
// covariance. Each filter's vector z is a linear function of its observations; its covariance due
// to the observations' noise is carried through the filter's rotations beside z. The two
// filters' vectors and the point's own observation are independent, so the sampling covariance of
// zc, hence of u, follows by the rotations of the combination. Between two data points the spline
// is the Hermite polynomial of degree 2m - 1 of their states, and an evaluation point there is a
// node without an observation: one system per interval (make_interval) gives the left state and
// the interval's increment, whence each point in O(m^2). Beyond the ends the spline is the
// polynomial of degree m - 1 the end's state fixes, and the process adds its own variance over
// the distance to the posterior one.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "smoother/state_space/plane_rotation.h"
#include "smoother/state_space/state_space_blocks.h"
#include "smoother/state_space/state_space_filters.h"
#include "smoother/state_space/state_space_order.h"

namespace flexfit::smoother {

// Values of double the work area of spline_states holds: per data point the forward filter's
// triangle, vector and covariance after the point's observation.
constexpr std::size_t spline_states_work_size(int n, int m) {
  const std::size_t t = static_cast<std::size_t>(m) * static_cast<std::size_t>(m + 1) / 2;
  return static_cast<std::size_t>(n) * (2 * t + static_cast<std::size_t>(m));
}

namespace spline_states_detail {

// One filter's information on the state and the covariance of its vector: R upper triangular,
// C symmetric (both kept whole), in units of the scaled problem.
template <int M>
struct Information {
  double r[M][M];
  double z[M];
  double c[M][M];
};

template <int M>
void clear(Information<M>& f) {
  for (int i = 0; i < M; ++i) {
    f.z[i] = 0;
    for (int j = 0; j < M; ++j) f.r[i][j] = f.c[i][j] = 0;
  }
}

struct Rotation {
  double c, s;
};

// The rotation of the pair (a, b) that zeroes b into a, a taking the norm.
inline Rotation zeroing(double& a, double b) {
  double c, s, r;
  rotation_lane<double>(a, b, c, s, r);
  a = r;
  return {c, s};
}

inline void turn(const Rotation& g, double& p, double& q) {
  const double p0 = p;
  p = g.c * p0 + g.s * q;
  q = g.c * q - g.s * p0;
}

// The rotation applied to rows and columns p and q of a symmetric matrix of order K.
template <int K>
void turn_both(const Rotation& g, double (&s)[K][K], int p, int q) {
  for (int l = 0; l < K; ++l) turn(g, s[p][l], s[q][l]);
  for (int l = 0; l < K; ++l) turn(g, s[l][p], s[l][q]);
}

// The observation row (sw, 0, ..., 0) with right-hand side sw y, of unit noise variance.
template <int M>
void measure(Information<M>& f, double sw, double y) {
  double o[M];
  o[0] = sw;
  for (int k = 1; k < M; ++k) o[k] = 0;
  double oy = sw * y;
  double s[M + 1][M + 1];
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) s[i][j] = f.c[i][j];
    s[i][M] = s[M][i] = 0;
  }
  s[M][M] = 1;
  for (int k = 0; k < M; ++k) {
    const Rotation g = zeroing(f.r[k][k], o[k]);
    for (int l = k + 1; l < M; ++l) turn(g, f.r[k][l], o[l]);
    turn(g, f.z[k], oy);
    turn_both(g, s, k, M);
  }
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) f.c[i][j] = s[i][j];
  }
}

// The interval of scaled length rho: the information on the state at its start becomes the
// predicted information at its end, as time_update (state_space_blocks.h) makes it, row after row.
template <int M>
void advance(Information<M>& f, const StateSpaceMatrices<double, M>& mats, double kappa,
             double rho) {
  double sigma[M];
  const double inv = 1 / rho;
  sigma[M - 1] = kappa / std::sqrt(rho);
  for (int j = M - 2; j >= 0; --j) sigma[j] = sigma[j + 1] * inv;
  double a[M][M], b[M][M], right[M][M], za[M];
  for (int i = 0; i < M; ++i) {
    za[i] = 0;
    for (int j = 0; j < M; ++j) {
      right[i][j] = 0;
      a[i][j] = j < i ? 0 : -(sigma[j] * mats.m1[i][j]);
      b[i][j] = j < i ? 0 : sigma[j] * mats.m0[i][j];
    }
  }
  // What the rotations make of the vector: z' = G z (the interval rows add no noise), so the
  // covariance becomes G C G'. Rows 0..M-1 of `g` are those of R, M..2M-1 the interval rows.
  double g[2 * M][M];
  for (int i = 0; i < 2 * M; ++i) {
    for (int j = 0; j < M; ++j) g[i][j] = i == j ? 1 : 0;
  }
  for (int k = M - 1; k >= 0; --k) {
    for (int j = k; j < M; ++j) {
      const Rotation t = zeroing(a[j][j], f.r[k][j]);
      f.r[k][j] = 0;
      for (int l = j + 1; l < M; ++l) turn(t, a[j][l], f.r[k][l]);
      for (int l = k; l < M; ++l) turn(t, b[j][l], right[k][l]);
      turn(t, za[j], f.z[k]);
      for (int l = 0; l < M; ++l) turn(t, g[M + j][l], g[k][l]);
    }
  }
  double gc[M][M];
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) {
      double t = 0;
      for (int l = 0; l < M; ++l) t += g[i][l] * f.c[l][j];
      gc[i][j] = t;
    }
  }
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) {
      f.r[i][j] = j < i ? 0 : right[i][j];
      double t = 0;
      for (int l = 0; l < M; ++l) t += gc[i][l] * g[j][l];
      f.c[i][j] = t;
    }
  }
}

// The smoothed state at a point from the forward information there (fw, its observation
// included) and the backward one (bw, mirrored coordinates, predicted from the points after it):
// the state u (scaled) and, for derivative k, the posterior variance |v|^2 and the sampling
// variance v' C v, v = Rc^-T e_k. False when the combined triangle is singular.
// The two variances of a point's derivative, or ok false.
struct Variances {
  double bayes = 0, sampling = 0;
  bool ok = false;
};

// The combination itself (rotations and the state), made once where many functionals of one
// point's state are wanted (the points beyond an end).
template <int M>
struct Combination {
  static constexpr int kTurns = M * (M + 1) / 2;
  double c[M][M];
  Rotation turns[kTurns];
  int turn_row[kTurns], turn_column[kTurns];
};

// The combined triangle and the state u; false when the triangle is singular.
template <int M>
bool combination(const Information<M>& fw, const Information<M>& bw, Combination<M>& cb,
                 double (&u)[M]) {
  double(&c)[M][M] = cb.c;
  double l[M][M], zc[M], zl[M];
  for (int i = 0; i < M; ++i) {
    zc[i] = fw.z[i];
    zl[i] = bw.z[i];
    for (int j = 0; j < M; ++j) {
      c[i][j] = fw.r[i][j];
      l[i][j] = j % 2 == 0 ? bw.r[i][j] : -bw.r[i][j];
    }
  }
  int count = 0;
  for (int r = M - 1; r >= 0; --r) {
    for (int j = r; j < M; ++j, ++count) {
      const Rotation g = zeroing(c[j][j], l[r][j]);
      l[r][j] = 0;
      for (int i = j + 1; i < M; ++i) turn(g, c[j][i], l[r][i]);
      turn(g, zc[j], zl[r]);
      cb.turns[count] = g;
      cb.turn_row[count] = r;
      cb.turn_column[count] = j;
    }
  }
  for (int j = M - 1; j >= 0; --j) {
    if (!(c[j][j] != 0)) return false;
    double t = zc[j];
    for (int i = j + 1; i < M; ++i) t -= c[j][i] * u[i];
    u[j] = t / c[j][j];
  }
  return true;
}

// The two variances of the functional phi of the combined state.
template <int M>
Variances combined_variances(const Combination<M>& cb, const Information<M>& fw,
                             const Information<M>& bw, const double (&phi)[M]) {
  constexpr int kTurns = Combination<M>::kTurns;
  const double(&c)[M][M] = cb.c;
  double v[M];
  for (int j = 0; j < M; ++j) {
    double t = phi[j];
    for (int i = 0; i < j; ++i) t -= c[i][j] * v[i];
    v[j] = t / c[j][j];
  }
  // v' zc = w' (zf, zb) for w, the rotations undone on (v, 0), last first: the sampling
  // variance is wf' Cf wf + wb' Cb wb.
  double wf[M], wb[M];
  double bayes = 0;
  for (int i = 0; i < M; ++i) {
    bayes += v[i] * v[i];
    wf[i] = v[i];
    wb[i] = 0;
  }
  for (int t = kTurns - 1; t >= 0; --t) {
    const Rotation& g = cb.turns[t];
    const int j = cb.turn_column[t], r = cb.turn_row[t];
    const double p = wf[j], q = wb[r];
    wf[j] = g.c * p - g.s * q;
    wb[r] = g.c * q + g.s * p;
  }
  double sampling = 0;
  for (int i = 0; i < M; ++i) {
    double tf = 0, tb = 0;
    for (int j = 0; j < M; ++j) {
      tf += fw.c[i][j] * wf[j];
      tb += bw.c[i][j] * wb[j];
    }
    sampling += wf[i] * tf + wb[i] * tb;
  }
  Variances out;
  out.bayes = bayes;
  out.sampling = sampling;
  out.ok = true;
  return out;
}

template <int M>
Variances combine(const Information<M>& fw, const Information<M>& bw, const double (&phi)[M],
                  double (&u)[M]) {
  Combination<M> cb;
  if (!combination(fw, bw, cb, u)) return Variances{};
  return combined_variances(cb, fw, bw, phi);
}

// What the points inside an interval need of the order alone: the binomials, H (the high
// coefficients gamma_l, l = M..2M-1, of the polynomial of degree 2M - 1 in tau on [0, 1] whose
// derivatives r < M vanish at 0 and whose Taylor coefficients at 1 are e: the inverse of
// B[r][l - M] = binom(l, r)), and V = U U' (U = M0^-1), the covariance of the Taylor coefficients
// of the unit interval's increment. Made once, in long double.
template <int M>
struct IntervalConstants {
  double binom[2 * M][2 * M];
  double h[M][M];
  double v[M][M];
  double m0[M][M];
};

template <int M>
const IntervalConstants<M>& interval_constants() {
  static const IntervalConstants<M> constants = [] {
    IntervalConstants<M> k{};
    long double binom[2 * M][2 * M] = {};
    for (int l = 0; l < 2 * M; ++l) {
      binom[l][0] = 1;
      for (int r = 1; r <= l; ++r)
        binom[l][r] = binom[l - 1][r - 1] + (r < l ? binom[l - 1][r] : 0);
    }
    for (int l = 0; l < 2 * M; ++l) {
      for (int r = 0; r < 2 * M; ++r) k.binom[l][r] = static_cast<double>(binom[l][r]);
    }
    // H = B^-1 by Gauss-Jordan with partial pivoting.
    long double b[M][2 * M];
    for (int r = 0; r < M; ++r) {
      for (int c = 0; c < M; ++c) {
        b[r][c] = binom[M + c][r];
        b[r][M + c] = r == c ? 1 : 0;
      }
    }
    for (int c = 0; c < M; ++c) {
      int p = c;
      for (int r = c + 1; r < M; ++r) {
        if (std::fabs(b[r][c]) > std::fabs(b[p][c])) p = r;
      }
      for (int j = 0; j < 2 * M; ++j) std::swap(b[c][j], b[p][j]);
      const long double d = b[c][c];
      for (int j = 0; j < 2 * M; ++j) b[c][j] /= d;
      for (int r = 0; r < M; ++r) {
        if (r == c) continue;
        const long double f = b[r][c];
        for (int j = 0; j < 2 * M; ++j) b[r][j] -= f * b[c][j];
      }
    }
    for (int r = 0; r < M; ++r) {
      for (int c = 0; c < M; ++c) k.h[r][c] = static_cast<double>(b[r][M + c]);
    }
    // U = M0^-1 from the literals' sums hi + mid, then V = U U'.
    const StateSpaceConstants& sc = kStateSpaceConstants[M];
    long double m0[M][M] = {}, u[M][M] = {};
    int at = 0;
    for (int r = 0; r < M; ++r) {
      for (int c = r; c < M; ++c, ++at) {
        m0[r][c] = static_cast<long double>(sc.m0_hi[at]) + static_cast<long double>(sc.m0_mid[at]);
        k.m0[r][c] = sc.m0[at];
      }
    }
    for (int c = 0; c < M; ++c) {
      for (int r = c; r >= 0; --r) {
        long double t = r == c ? 1 : 0;
        for (int j = r + 1; j <= c; ++j) t -= m0[r][j] * u[j][c];
        u[r][c] = t / m0[r][r];
      }
    }
    for (int i = 0; i < M; ++i) {
      for (int j = 0; j < M; ++j) {
        long double t = 0;
        for (int l = 0; l < M; ++l) t += u[i][l] * u[j][l];
        k.v[i][j] = static_cast<double>(t);
      }
    }
    return k;
  }();
  return constants;
}

// A factor L of the positive semidefinite C, C = L L' (to rounding), by Cholesky with diagonal
// pivoting, stopped where the rest is rounding: the covariance of a filter's vector has the rank
// of the observations it has taken in.
template <int M>
void semidefinite_factor(const double (&c)[M][M], double (&l)[M][M]) {
  double a[M][M];
  int order[M];
  for (int i = 0; i < M; ++i) {
    order[i] = i;
    for (int j = 0; j < M; ++j) {
      a[i][j] = c[i][j];
      l[i][j] = 0;
    }
  }
  for (int col = 0; col < M; ++col) {
    int p = col;
    for (int i = col + 1; i < M; ++i) {
      if (a[order[i]][order[i]] > a[order[p]][order[p]]) p = i;
    }
    std::swap(order[col], order[p]);
    const int q = order[col];
    if (!(a[q][q] > 0)) break;
    const double root = std::sqrt(a[q][q]);
    for (int i = col; i < M; ++i) l[order[i]][col] = a[order[i]][q] / root;
    for (int i = col + 1; i < M; ++i) {
      for (int j = col + 1; j < M; ++j)
        a[order[i]][order[j]] -= l[order[i]][col] * l[order[j]][col];
    }
  }
}

// The spline inside the interval from x0 to x1 (scaled length rho) given the forward information
// at x0 and the backward one at x1, both after their observations. Unknowns: u at x0 and the
// increment's Taylor coefficients in whitened form, e' = U w (u1 = T(rho) u0 + Lambda e',
// Lambda = diag(rho^(M - 1/2 - j)) / kappa, the prior |M0 e'|^2): no difference of nearly equal
// states, however short the interval. The system is made triangular once; then each point in the
// interval is O(M^2): its state is T(rho1) u0 plus the conditional mean of the increment (the
// Hermite polynomial's high part), the posterior variance |v|^2 plus that of the process given
// both ends, the sampling variance |F' v|^2 (F the factor of the right-hand sides' covariance),
// as |G' phi|^2 with G = R^-1 F made once per interval: no solve per point for it.
template <int M>
struct Interval {
  double r[2 * M][2 * M];  // upper triangular
  double g[2 * M][2 * M];  // R^-1 F, F the noise factor of the right-hand sides
  double theta[2 * M];
  double high[M];                          // M0' M0 e'
  double pr[2 * M];                        // rho^j
  double inverse[2 * M];                   // 1 / r[j][j]
  double rho, c_inv, inv_top, inv_kappa2;  // rho^(1/2 - M) / kappa, rho^(1 - 2M), kappa^-2
};

template <int M>
bool make_interval(const Information<M>& fw, const Information<M>& bw, double rho, double kappa,
                   const IntervalConstants<M>& k, Interval<M>& iv) {
  constexpr int kRows = 3 * M, kCols = 2 * M, kRhs = 2 * M + 1;
  double a[kRows][kCols] = {}, z[kRows][kRhs] = {};
  double lf[M][M], lb[M][M];
  semidefinite_factor(fw.c, lf);
  semidefinite_factor(bw.c, lb);
  double power[2 * M];  // rho^j
  power[0] = 1;
  for (int j = 1; j < 2 * M; ++j) power[j] = power[j - 1] * rho;
  double lambda[M];
  const double root = std::sqrt(rho);
  for (int j = 0; j < M; ++j) lambda[j] = power[M - 1 - j] * root / kappa;
  for (int i = 0; i < M; ++i) {
    z[i][0] = fw.z[i];
    z[2 * M + i][0] = bw.z[i];
    for (int j = 0; j < M; ++j) {
      a[i][j] = fw.r[i][j];
      a[M + i][M + j] = k.m0[i][j];
      z[i][1 + j] = lf[i][j];
      z[2 * M + i][1 + M + j] = lb[i][j];
      // R_b D (mirrored coordinates) times T(rho) and Lambda.
      double t = 0;
      for (int l = 0; l <= j; ++l) {
        const double rd = l % 2 == 0 ? bw.r[i][l] : -bw.r[i][l];
        t += rd * k.binom[j][l] * power[j - l];
      }
      a[2 * M + i][j] = t;
      a[2 * M + i][M + j] = (j % 2 == 0 ? bw.r[i][j] : -bw.r[i][j]) * lambda[j];
    }
  }
  // The backward rows against the forward ones (the state), then against the prior's.
  for (int stage = 0; stage < 2; ++stage) {
    const int pivot0 = stage * M;
    for (int rr = 0; rr < M; ++rr) {
      const int row = 2 * M + rr;
      for (int j = 0; j < M; ++j) {
        const int col = pivot0 + j, p = pivot0 + j;
        const Rotation g = zeroing(a[p][col], a[row][col]);
        a[row][col] = 0;
        for (int l = col + 1; l < kCols; ++l) turn(g, a[p][l], a[row][l]);
        for (int l = 0; l < kRhs; ++l) turn(g, z[p][l], z[row][l]);
      }
    }
  }
  for (int j = kCols - 1; j >= 0; --j) {
    if (!(a[j][j] != 0)) return false;
    double t = z[j][0];
    for (int i = j + 1; i < kCols; ++i) t -= a[j][i] * iv.theta[i];
    iv.theta[j] = t / a[j][j];
  }
  for (int i = 0; i < kCols; ++i) {
    for (int j = 0; j < kCols; ++j) iv.r[i][j] = a[i][j];
  }
  for (int j = kCols - 1; j >= 0; --j) {
    for (int c = 0; c < kCols; ++c) {
      double t = z[j][1 + c];
      for (int i = j + 1; i < kCols; ++i) t -= a[j][i] * iv.g[i][c];
      iv.g[j][c] = t / a[j][j];
    }
  }
  // M0' M0 e' = M0' w, w the whitened increment.
  double w[M];
  for (int i = 0; i < M; ++i) {
    double t = 0;
    for (int j = i; j < M; ++j) t += k.m0[i][j] * iv.theta[M + j];
    w[i] = t;
  }
  for (int j = 0; j < M; ++j) {
    double t = 0;
    for (int i = 0; i <= j; ++i) t += k.m0[i][j] * w[i];
    iv.high[j] = t;
  }
  iv.rho = rho;
  for (int j = 0; j < kCols; ++j) {
    iv.pr[j] = power[j];
    iv.inverse[j] = 1 / a[j][j];
  }
  iv.c_inv = 1 / (kappa * power[M - 1] * root);
  iv.inv_top = 1 / power[2 * M - 1];
  iv.inv_kappa2 = 1 / (kappa * kappa);
  return true;
}

// The point at rho1 from the interval's start and rho2 before its end: u (with `all` every
// state, else u[kk] alone), and for derivative kk the variances asked for (the others 0).
template <int M>
Variances interval_point(const Interval<M>& iv, const IntervalConstants<M>& k, double rho1,
                         double rho2, int kk, bool all, bool want_bayes, bool want_sampling,
                         double (&u)[M]) {
  const double* const pr = iv.pr;
  double p1[2 * M], p2[2 * M];  // powers of rho1 and rho2
  p1[0] = p2[0] = 1;
  for (int j = 1; j < 2 * M; ++j) {
    p1[j] = p1[j - 1] * rho1;
    p2[j] = p2[j - 1] * rho2;
  }
  // The increment's conditional mean given the interval's: c Q1 T2' E M0' M0 e', Q1 the
  // covariance of the increment to the point, T2 the transition from it to the end.
  const double c_inv = iv.c_inv;
  double s3[M];
  for (int l = 0; l < M; ++l) {
    double t = 0;
    for (int j = 0; j <= l; ++j) t += k.binom[l][j] * p2[l - j] * pr[j] * iv.high[j];
    s3[l] = t;
  }
  for (int j = all ? 0 : kk; j < (all ? M : kk + 1); ++j) {
    double t = 0;
    for (int l = j; l < M; ++l) t += k.binom[l][j] * p1[l - j] * iv.theta[l];
    double h = 0;
    for (int l = 0; l < M; ++l) h += p1[2 * M - 1 - j - l] * k.v[j][l] * s3[l];
    u[j] = t + c_inv * h;
  }
  Variances out;
  out.ok = true;
  if (!want_bayes && !want_sampling) return out;
  // The same functional for derivative kk on (u0, e').
  double phi[2 * M], row[M], q[M], mid[M];
  for (int l = 0; l < M; ++l) phi[l] = l < kk ? 0 : k.binom[l][kk] * p1[l - kk];
  for (int l = 0; l < M; ++l) q[l] = c_inv * p1[2 * M - 1 - kk - l] * k.v[kk][l];
  for (int j = 0; j < M; ++j) {
    double t = 0;
    for (int l = j; l < M; ++l) t += q[l] * k.binom[l][j] * p2[l - j];
    row[j] = t * pr[j];
  }
  for (int i = 0; i < M; ++i) {
    double t = 0;
    for (int j = i; j < M; ++j) t += row[j] * k.m0[i][j];
    mid[i] = t;
  }
  for (int c = 0; c < M; ++c) {
    double t = 0;
    for (int i = 0; i <= c; ++i) t += mid[i] * k.m0[i][c];
    phi[M + c] = t;
  }
  if (want_sampling) {
    double t[2 * M] = {};
    for (int j = kk; j < 2 * M; ++j) {
      for (int c = 0; c < 2 * M; ++c) t[c] += iv.g[j][c] * phi[j];
    }
    double sampling = 0;
    for (int c = 0; c < 2 * M; ++c) sampling += t[c] * t[c];
    out.sampling = sampling;
  }
  if (!want_bayes) return out;
  double v[2 * M];
  for (int j = 0; j < 2 * M; ++j) {
    double t = phi[j];
    for (int i = 0; i < j; ++i) t -= iv.r[i][j] * v[i];
    v[j] = t * iv.inverse[j];
  }
  double bayes = 0;
  for (int j = 0; j < 2 * M; ++j) bayes += v[j] * v[j];
  // The process's variance given both ends, from the nearer end (the difference loses least):
  // Q1 - Q1 T2' Q^-1 T2 Q1 at (kk, kk), Q(rho)_jl = rho^(2M-1-j-l) V_jl / kappa^2.
  const double* const pn = rho1 <= rho2 ? p1 : p2;
  const double* const pf = rho1 <= rho2 ? p2 : p1;
  double q1[M], b[M];
  for (int l = 0; l < M; ++l) q1[l] = pn[2 * M - 1 - l - kk] * k.v[l][kk];
  for (int j = 0; j < M; ++j) {
    double t = 0;
    for (int l = j; l < M; ++l) t += k.binom[l][j] * pf[l - j] * q1[l];
    b[j] = pr[j] * t;
  }
  double squares = 0;
  for (int i = 0; i < M; ++i) {
    double t = 0;
    for (int j = i; j < M; ++j) t += k.m0[i][j] * b[j];
    squares += t * t;
  }
  const double pinned = (q1[kk] - squares * iv.inv_top) * iv.inv_kappa2;
  out.bayes = bayes + (pinned > 0 ? pinned : 0);
  return out;
}

template <int M>
void keep(const Information<M>& f, double* to) {
  for (int i = 0; i < M; ++i) {
    for (int j = i; j < M; ++j) *to++ = f.r[i][j];
  }
  for (int i = 0; i < M; ++i) *to++ = f.z[i];
  for (int i = 0; i < M; ++i) {
    for (int j = i; j < M; ++j) *to++ = f.c[i][j];
  }
}

template <int M>
void restore(const double* from, Information<M>& f) {
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < i; ++j) f.r[i][j] = 0;
    for (int j = i; j < M; ++j) f.r[i][j] = *from++;
  }
  for (int i = 0; i < M; ++i) f.z[i] = *from++;
  for (int i = 0; i < M; ++i) {
    for (int j = i; j < M; ++j) f.c[i][j] = f.c[j][i] = *from++;
  }
}

// The scaled results of one point into the outputs: f^(j) = u_j j! / g^j, and the standard
// errors per unit noise, sqrt(omega v) k! / g^k.
// With `all`, the states 0..M-1 of a point, else derivative k alone; a standard error only
// where its output is given.
struct Unscale {
  int g_exponent, w_exponent, k;
  bool all;
  double factorial_k;
  double factorials[kMaxNorder];
  template <int M>
  bool put(const double (&u)[M], const Variances& var, double* states, double* se_b,
           double* se_s) const {
    if (!var.ok || !(var.bayes >= 0) || !(var.sampling >= 0)) return false;
    bool finite = true;
    for (int j = all ? 0 : k; j < (all ? M : k + 1); ++j) {
      const double v = times_power_of_two(u[j] * factorials[j], -j * g_exponent);
      states[all ? j : 0] = v;
      finite = finite && std::isfinite(v);
    }
    auto se = [&](double v, double* to) {
      if (!to) return;
      const double root = std::sqrt(times_power_of_two(v, w_exponent & 1));
      *to = times_power_of_two(root * factorial_k, (w_exponent >> 1) - k * g_exponent);
      finite = finite && std::isfinite(*to);
    };
    se(var.bayes, se_b);
    se(var.sampling, se_s);
    return finite;
  }
  // The same for the points inside an interval in two passes: put_raw leaves the variances as
  // they are, finish makes standard errors of a run of them and checks the run, with no square
  // root or test on the path from one point to the next.
  template <int M>
  void put_raw(const double (&u)[M], const Variances& var, double* states, double* se_b,
               double* se_s) const {
    for (int j = all ? 0 : k; j < (all ? M : k + 1); ++j)
      states[all ? j : 0] = times_power_of_two(u[j] * factorials[j], -j * g_exponent);
    if (se_b) *se_b = var.bayes;
    if (se_s) *se_s = var.sampling;
  }
  bool finish(const double* states, std::size_t state_count, double* se, std::size_t count) const {
    bool finite = true;
    for (std::size_t i = 0; i < state_count; ++i) finite = finite & std::isfinite(states[i]);
    if (!se) return finite;
    const int odd = w_exponent & 1, e = (w_exponent >> 1) - k * g_exponent;
    for (std::size_t i = 0; i < count; ++i) {
      const double v = se[i];
      finite = finite & (v >= 0);
      const double root = std::sqrt(times_power_of_two(v, odd));
      se[i] = times_power_of_two(root * factorial_k, e);
      finite = finite & std::isfinite(se[i]);
    }
    return finite;
  }
};

template <int M>
void states(int n, std::span<const double> x, std::span<const double> w, std::span<const double> y,
            const StateSpaceScales<double>& scales, int k, std::span<const double> at,
            std::span<double> data_states, std::span<double> data_se_bayes,
            std::span<double> data_se_sampling, std::span<double> at_states,
            std::span<double> at_se_bayes, std::span<double> at_se_sampling, std::span<double> work,
            int& ier) {
  const StateSpaceMatrices<double, M>& mats = state_space_matrices<double, M>();
  const IntervalConstants<M>& constants = interval_constants<M>();
  constexpr std::size_t kStored = M * (M + 1) + M;
  const double kappa = scales.kappa;
  auto scaled_gap = [&](double from, double to) {
    return times_power_of_two(to - from, -scales.g_exponent);
  };
  auto root_weight = [&](int i) {
    return 1 / std::sqrt(times_power_of_two(w[i], -scales.w_exponent));
  };
  double factorial_k = 1;
  for (int j = 2; j <= k; ++j) factorial_k *= j;
  const bool with_data = !data_states.empty();
  const bool all = with_data ? data_states.size() == static_cast<std::size_t>(n) * M
                             : at_states.size() == at.size() * M;
  const std::size_t stride = all ? M : 1;
  Unscale unscale{scales.g_exponent, scales.w_exponent, k, all, factorial_k, {}};
  auto given = [](std::span<double> s, std::size_t i) { return s.empty() ? nullptr : &s[i]; };
  unscale.factorials[0] = 1;
  for (int j = 1; j < M; ++j) unscale.factorials[j] = unscale.factorials[j - 1] * j;
  const int ne = static_cast<int>(at.size());
  const bool want_bayes = !at_se_bayes.empty(), want_sampling = !at_se_sampling.empty();
  auto stored = [&](int i) { return work.data() + static_cast<std::size_t>(i) * kStored; };

  Information<M> f;
  clear(f);
  for (int i = 0; i < n; ++i) {
    measure(f, root_weight(i), y[i]);
    keep(f, stored(i));
    if (i + 1 < n) advance(f, mats, kappa, scaled_gap(x[i], x[i + 1]));
  }

  bool ok = true;
  // An evaluation point from the forward information fw at its left and the backward bw at its
  // right, each carried to it.
  double unit[M];  // e_k: derivative k of the point's own state
  for (int j = 0; j < M; ++j) unit[j] = j == k ? 1 : 0;
  // A point beyond an end, at scaled distance rho from it on `side` (-1 left, +1 right), from
  // the information at that end (fw its forward, bw its backward), combined once per end (cb,
  // the end's state `end`): the polynomial of degree M - 1 the spline goes on with,
  // T(side rho) u_end, and for the posterior variance the process's own over the distance,
  // Q(rho)_kk, added.
  auto beyond = [&](int e, const Combination<M>& cb, const double(&end)[M],
                    const Information<M>& fw, const Information<M>& bw, double rho, double side) {
    double p[M], phi[M], u[M];
    p[0] = 1;
    for (int j = 1; j < M; ++j) p[j] = p[j - 1] * (side * rho);
    for (int l = 0; l < M; ++l) phi[l] = l < k ? 0 : constants.binom[l][k] * p[l - k];
    Variances var = combined_variances(cb, fw, bw, phi);
    for (int j = 0; j < M; ++j) {
      double t = 0;
      for (int l = j; l < M; ++l) t += constants.binom[l][j] * p[l - j] * end[l];
      u[j] = t;
    }
    double q = constants.v[k][k] / (kappa * kappa);
    for (int j = 0; j < 2 * M - 1 - 2 * k; ++j) q *= rho;
    var.bayes += q;
    const std::size_t o = static_cast<std::size_t>(e);
    return unscale.put(u, var, at_states.data() + o * stride, given(at_se_bayes, o),
                       given(at_se_sampling, o));
  };

  int e = ne - 1;  // evaluation points are taken from the right
  Information<M> last;
  restore(stored(n - 1), last);
  Information<M> none;
  clear(none);
  if (e >= 0 && at[e] > x[n - 1]) {
    Combination<M> cb;
    double end[M];
    ok = combination(last, none, cb, end);
    for (; ok && e >= 0 && at[e] > x[n - 1]; --e)
      ok = beyond(e, cb, end, last, none, scaled_gap(x[n - 1], at[e]), 1);
  }

  Information<M> bw, fw;
  clear(bw);
  for (int i = n - 1; i >= 0; --i) {
    restore(stored(i), fw);
    const std::size_t o = static_cast<std::size_t>(i);
    if (with_data) {
      double u[M];
      ok = ok && unscale.put(u, combine(fw, bw, unit, u), data_states.data() + o * stride,
                             &data_se_bayes[o], &data_se_sampling[o]);
    }
    for (; ok && e >= 0 && at[e] == x[i]; --e) {
      const std::size_t a = static_cast<std::size_t>(e);
      if (!with_data) {
        double u[M];
        ok = unscale.put(u, combine(fw, bw, unit, u), at_states.data() + a * stride,
                         given(at_se_bayes, a), given(at_se_sampling, a));
        continue;
      }
      for (std::size_t j = 0; j < stride; ++j)
        at_states[a * stride + j] = data_states[o * stride + j];
      if (!at_se_bayes.empty()) at_se_bayes[a] = data_se_bayes[o];
      if (!at_se_sampling.empty()) at_se_sampling[a] = data_se_sampling[o];
    }
    if (i == 0 && ok && e >= 0) {
      Combination<M> cb;
      double end[M];
      ok = combination(fw, bw, cb, end);
      for (; ok && e >= 0; --e) ok = beyond(e, cb, end, fw, bw, scaled_gap(at[e], x[0]), -1);
    }
    measure(bw, root_weight(i), y[i]);
    if (i > 0) {
      if (e >= 0 && at[e] > x[i - 1]) {
        Information<M> left;
        restore(stored(i - 1), left);
        Interval<M> iv;
        ok = ok && make_interval(left, bw, scaled_gap(x[i - 1], x[i]), kappa, constants, iv);
        if (ok) {
          const int first = e;
          for (; e >= 0 && at[e] > x[i - 1]; --e) {
            const std::size_t a = static_cast<std::size_t>(e);
            double u[M];
            const Variances var =
                interval_point(iv, constants, scaled_gap(x[i - 1], at[e]), scaled_gap(at[e], x[i]),
                               k, all, want_bayes, want_sampling, u);
            unscale.put_raw(u, var, at_states.data() + a * stride, given(at_se_bayes, a),
                            given(at_se_sampling, a));
          }
          const std::size_t from = static_cast<std::size_t>(e + 1),
                            count = static_cast<std::size_t>(first - e);
          ok = unscale.finish(at_states.data() + from * stride, count * stride,
                              given(at_se_bayes, from), count) &&
               unscale.finish(nullptr, 0, given(at_se_sampling, from), count);
        }
      }
      advance(bw, mats, kappa, scaled_gap(x[i - 1], x[i]));
    }
    if (!ok) break;
  }
  if (!ok) ier = 2;
}

}  // namespace spline_states_detail

// The smoothing spline of order m (NORDER) fitted by state_space_fit at spar, evaluated: for
// each of the n data points (x strictly increasing, w their variance factors, y their responses)
// and each of the ne evaluation points `at` (ascending, any finite values; one equal to a data x
// takes that point's results), the derivatives 0..m-1 of the spline (data_states, at_states: m
// values a point, point after point; or, when data_states holds n values and at_states ne,
// derivative k alone), and for derivative k (0 <= k < m) the standard errors per unit noise (the
// square roots of the variances for an observation variance of 1 at variance factor 1): the
// posterior one under the integrated Wiener prior (se_bayes) and the one due to the
// observations' noise, sqrt(sum_j a_j^2 w_j) for the estimate sum_j a_j y_j (se_sampling). The
// data points' hold n values, or none at all (then only the evaluation points are formed); an
// evaluation points' kind is formed only when its span is not
// empty (ne values). work holds spline_states_work_size(n, m) values; nothing is allocated.
// Time O(n m^3) for the data points and the intervals holding evaluation points, O(m^2) per
// evaluation point inside the data's range or beyond it (O(m^3) once per end).
// ier (outputs undefined unless 0):
//   1 spar not positive or out of reach of the data's scale;
//   2 a result that is not finite, or a singular combination (data beyond double's range);
//   4 m, n or k outside the domain above, or outputs of other sizes.
// Compiled once, in spline_states.cpp.
void spline_states(int n, int m, std::span<const double> x, std::span<const double> w,
                   std::span<const double> y, double spar, int k, std::span<const double> at,
                   std::span<double> data_states, std::span<double> data_se_bayes,
                   std::span<double> data_se_sampling, std::span<double> at_states,
                   std::span<double> at_se_bayes, std::span<double> at_se_sampling,
                   std::span<double> work, int& ier);

}  // namespace flexfit::smoother
