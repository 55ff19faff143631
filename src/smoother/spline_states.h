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
// zc, hence of u, follows by the rotations of the combination. A point without an observation (an
// evaluation point) is a node of the state space with no measurement: between data points the
// spline is the Hermite polynomial of degree 2m - 1 of the neighbouring states, beyond the ends the
// polynomial of degree m - 1, and the filters give exactly these.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

#include "smoother/plane_rotation.h"
#include "smoother/state_space_blocks.h"
#include "smoother/state_space_filters.h"
#include "smoother/state_space_order.h"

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
  // Indices 0..M-1: the rows of R; M..2M-1: the interval rows, without noise of their own.
  double s[2 * M][2 * M];
  for (int i = 0; i < 2 * M; ++i) {
    for (int j = 0; j < 2 * M; ++j) s[i][j] = i < M && j < M ? f.c[i][j] : 0;
  }
  for (int k = M - 1; k >= 0; --k) {
    for (int j = k; j < M; ++j) {
      const Rotation g = zeroing(a[j][j], f.r[k][j]);
      f.r[k][j] = 0;
      for (int l = j + 1; l < M; ++l) turn(g, a[j][l], f.r[k][l]);
      for (int l = k; l < M; ++l) turn(g, b[j][l], right[k][l]);
      turn(g, za[j], f.z[k]);
      turn_both(g, s, M + j, k);
    }
  }
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < M; ++j) {
      f.r[i][j] = j < i ? 0 : right[i][j];
      f.c[i][j] = s[i][j];
    }
  }
}

// The smoothed state at a point from the forward information there (fw, its observation
// included) and the backward one (bw, mirrored coordinates, predicted from the points after it):
// the state u (scaled) and, for derivative k, the posterior variance |v|^2 and the sampling
// variance v' C v, v = Rc^-T e_k. False when the combined triangle is singular.
template <int M>
bool combine(const Information<M>& fw, const Information<M>& bw, int k, double (&u)[M],
             double& bayes, double& sampling) {
  double c[M][M], l[M][M], zc[M], zl[M];
  double s[2 * M][2 * M];
  for (int i = 0; i < M; ++i) {
    zc[i] = fw.z[i];
    zl[i] = bw.z[i];
    for (int j = 0; j < M; ++j) {
      c[i][j] = fw.r[i][j];
      l[i][j] = j % 2 == 0 ? bw.r[i][j] : -bw.r[i][j];
    }
  }
  for (int i = 0; i < 2 * M; ++i) {
    for (int j = 0; j < 2 * M; ++j) {
      s[i][j] = i < M && j < M ? fw.c[i][j] : i >= M && j >= M ? bw.c[i - M][j - M] : 0;
    }
  }
  for (int r = M - 1; r >= 0; --r) {
    for (int j = r; j < M; ++j) {
      const Rotation g = zeroing(c[j][j], l[r][j]);
      l[r][j] = 0;
      for (int i = j + 1; i < M; ++i) turn(g, c[j][i], l[r][i]);
      turn(g, zc[j], zl[r]);
      turn_both(g, s, j, M + r);
    }
  }
  for (int j = M - 1; j >= 0; --j) {
    if (!(c[j][j] != 0)) return false;
    double t = zc[j];
    for (int i = j + 1; i < M; ++i) t -= c[j][i] * u[i];
    u[j] = t / c[j][j];
  }
  double v[M];
  for (int j = 0; j < M; ++j) {
    double t = j == k ? 1 : 0;
    for (int i = 0; i < j; ++i) t -= c[i][j] * v[i];
    v[j] = t / c[j][j];
  }
  bayes = 0;
  sampling = 0;
  for (int i = 0; i < M; ++i) {
    bayes += v[i] * v[i];
    double t = 0;
    for (int j = 0; j < M; ++j) t += s[i][j] * v[j];
    sampling += v[i] * t;
  }
  return true;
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
struct Unscale {
  int g_exponent, w_exponent, k;
  double factorial_k;
  template <int M>
  bool put(const double (&u)[M], double bayes, double sampling, double* states, double& se_b,
           double& se_s) const {
    double factorial = 1;
    bool finite = true;
    for (int j = 0; j < M; ++j) {
      if (j > 1) factorial *= j;
      states[j] = times_power_of_two(u[j] * factorial, -j * g_exponent);
      finite = finite && std::isfinite(states[j]);
    }
    auto se = [&](double v) {
      const double root = std::sqrt(times_power_of_two(v, w_exponent & 1));
      return times_power_of_two(root * factorial_k, (w_exponent >> 1) - k * g_exponent);
    };
    se_b = se(bayes);
    se_s = se(sampling);
    return finite && std::isfinite(se_b) && std::isfinite(se_s) && bayes >= 0 && sampling >= 0;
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
  const Unscale unscale{scales.g_exponent, scales.w_exponent, k, factorial_k};
  const int ne = static_cast<int>(at.size());
  auto stored = [&](int i) { return work.data() + static_cast<std::size_t>(i) * kStored; };

  Information<M> f;
  clear(f);
  for (int i = 0; i < n; ++i) {
    measure(f, root_weight(i), y[i]);
    keep(f, stored(i));
    if (i + 1 < n) advance(f, mats, kappa, scaled_gap(x[i], x[i + 1]));
  }

  bool ok = true;
  double u[M], bayes = 0, sampling = 0;
  // An evaluation point from the forward information fw at its left and the backward bw at its
  // right, each carried to it.
  auto at_point = [&](int e, const Information<M>* fw, double xf, const Information<M>* bw,
                      double xb) {
    Information<M> a, b;
    if (fw) {
      a = *fw;
      advance(a, mats, kappa, scaled_gap(xf, at[e]));
    } else {
      clear(a);
    }
    if (bw) {
      b = *bw;
      advance(b, mats, kappa, scaled_gap(at[e], xb));
    } else {
      clear(b);
    }
    const std::size_t o = static_cast<std::size_t>(e);
    ok = ok && combine(a, b, k, u, bayes, sampling) &&
         unscale.put(u, bayes, sampling, at_states.data() + o * M, at_se_bayes[o],
                     at_se_sampling[o]);
  };

  int e = ne - 1;  // evaluation points are taken from the right
  Information<M> last;
  restore(stored(n - 1), last);
  for (; e >= 0 && at[e] > x[n - 1]; --e) at_point(e, &last, x[n - 1], nullptr, 0);

  Information<M> bw, fw;
  clear(bw);
  for (int i = n - 1; i >= 0; --i) {
    restore(stored(i), fw);
    const std::size_t o = static_cast<std::size_t>(i);
    ok = ok && combine(fw, bw, k, u, bayes, sampling) &&
         unscale.put(u, bayes, sampling, data_states.data() + o * M, data_se_bayes[o],
                     data_se_sampling[o]);
    for (; e >= 0 && at[e] == x[i]; --e) {
      const std::size_t a = static_cast<std::size_t>(e);
      for (int j = 0; j < M; ++j) at_states[a * M + j] = data_states[o * M + j];
      at_se_bayes[a] = data_se_bayes[o];
      at_se_sampling[a] = data_se_sampling[o];
    }
    measure(bw, root_weight(i), y[i]);
    if (i > 0) {
      Information<M> left;
      restore(stored(i - 1), left);
      for (; e >= 0 && at[e] > x[i - 1]; --e) at_point(e, &left, x[i - 1], &bw, x[i]);
      advance(bw, mats, kappa, scaled_gap(x[i - 1], x[i]));
    } else {
      for (; e >= 0; --e) at_point(e, nullptr, 0, &bw, x[0]);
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
// values a point, point after point), and for derivative k (0 <= k < m) the standard errors per
// unit noise (the square roots of the variances for an observation variance of 1 at variance
// factor 1): the posterior one under the integrated Wiener prior (se_bayes) and the one due to
// the observations' noise, sqrt(sum_j a_j^2 w_j) for the estimate sum_j a_j y_j (se_sampling).
// work holds spline_states_work_size(n, m) values. Time O((n + ne) m^3); nothing is allocated.
// ier (outputs undefined unless 0):
//   1 spar not positive or out of reach of the data's scale;
//   2 a result that is not finite, or a singular combination (data beyond double's range);
//   4 m, n or k outside the domain above.
inline void spline_states(int n, int m, std::span<const double> x, std::span<const double> w,
                          std::span<const double> y, double spar, int k, std::span<const double> at,
                          std::span<double> data_states, std::span<double> data_se_bayes,
                          std::span<double> data_se_sampling, std::span<double> at_states,
                          std::span<double> at_se_bayes, std::span<double> at_se_sampling,
                          std::span<double> work, int& ier) {
  if (m < 2 || m > 10 || n < m || k < 0 || k >= m) {
    ier = 4;
    return;
  }
  if (!(spar > 0)) {
    ier = 1;
    return;
  }
  const StateSpaceScales<double> scales = state_space_scales<double>(n, m, x, w, spar);
  if (!(scales.kappa > 0) || !is_finite(scales.kappa)) {
    ier = 1;
    return;
  }
  with_order(m, [&](auto order) {
    spline_states_detail::states<decltype(order)::value>(n, x, w, y, scales, k, at, data_states,
                                                         data_se_bayes, data_se_sampling, at_states,
                                                         at_se_bayes, at_se_sampling, work, ier);
  });
}

}  // namespace flexfit::smoother
