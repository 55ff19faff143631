// reference_spline.h - a dense long-double smoothing spline built by routes other than the
// smoother's own, to check its band routines and fits against.
#pragma once

#include <cmath>
#include <vector>

namespace flexfit::smoother::reference {

using Real = long double;

// Dense row-major matrix.
struct Dense {
  int rows = 0, cols = 0;
  std::vector<Real> v;
  Dense(int r, int c) : rows(r), cols(c), v(static_cast<size_t>(r) * c, 0.0L) {}
  Real& operator()(int i, int j) { return v[static_cast<size_t>(i) * cols + j]; }
  Real operator()(int i, int j) const { return v[static_cast<size_t>(i) * cols + j]; }
};

// Legendre polynomial P_n(z) and its derivative, by the three-term recurrence.
inline void legendre(int n, Real z, Real& pn, Real& dpn) {
  Real p0 = 1, p1 = z;
  if (n == 0) {
    pn = 1, dpn = 0;
    return;
  }
  for (int k = 2; k <= n; ++k) {
    const Real p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
    p0 = p1, p1 = p2;
  }
  pn = p1;
  dpn = n * (z * p1 - p0) / (z * z - 1);
}

// Gauss-Legendre rule on [-1, 1]: roots bracketed on a fine grid, then bisected.
inline void gauss_rule(int n, std::vector<Real>& z, std::vector<Real>& w) {
  z.clear(), w.clear();
  const int grid = 4000;
  Real lo = -1, plo, d;
  legendre(n, lo, plo, d);
  for (int g = 1; g <= grid; ++g) {
    Real hi = -1 + 2.0L * g / grid, phi;
    legendre(n, hi, phi, d);
    if ((plo < 0) != (phi < 0)) {
      Real a = lo, b = hi, pa = plo;
      for (int it = 0; it < 200; ++it) {
        const Real c = (a + b) / 2;
        Real pc;
        legendre(n, c, pc, d);
        if ((pc < 0) == (pa < 0))
          a = c, pa = pc;
        else
          b = c;
      }
      const Real root = (a + b) / 2;
      Real pr, dr;
      legendre(n, root, pr, dr);
      z.push_back(root);
      w.push_back(2 / ((1 - root * root) * dr * dr));
    }
    lo = hi, plo = phi;
  }
}

// Normalized B-spline of order k on knots t[0..k], by the recursive definition.
inline Real bspline(const Real* t, int k, Real x) {
  if (k == 1) return (t[0] <= x && x < t[1]) ? 1 : 0;
  Real r = 0;
  if (t[k - 1] > t[0]) r += (x - t[0]) / (t[k - 1] - t[0]) * bspline(t, k - 1, x);
  if (t[k] > t[1]) r += (t[k] - x) / (t[k] - t[1]) * bspline(t + 1, k - 1, x);
  return r;
}

// R(k, l) = integral N_k N_l, N_k of order m on x(k..k+m), by a 12-point rule per interval.
inline Dense gram(const std::vector<double>& xd, int m) {
  const int n = static_cast<int>(xd.size()), p = n - m;
  std::vector<Real> x(xd.begin(), xd.end()), z, w;
  gauss_rule(12, z, w);
  Dense r(p, p);
  for (int i = 0; i + 1 < n; ++i) {
    const Real a = x[i], b = x[i + 1];
    for (size_t q = 0; q < z.size(); ++q) {
      const Real t = (a + b) / 2 + (b - a) / 2 * z[q], wt = (b - a) / 2 * w[q];
      std::vector<Real> val(p, 0.0L);
      for (int k = 0; k < p; ++k)
        if (x[k] <= t && t < x[k + m]) val[k] = bspline(&x[k], m, t);
      for (int k = 0; k < p; ++k)
        for (int l = 0; l < p; ++l) r(k, l) += wt * val[k] * val[l];
    }
  }
  return r;
}

// Q (n x p): column j holds the weights of (x(j+m) - x(j)) f[x(j..j+m)] in closed form.
inline Dense difference_matrix(const std::vector<double>& xd, int m) {
  const int n = static_cast<int>(xd.size()), p = n - m;
  std::vector<Real> x(xd.begin(), xd.end());
  Dense q(n, p);
  for (int j = 0; j < p; ++j) {
    for (int c = 0; c <= m; ++c) {
      Real prod = 1;
      for (int l = 0; l <= m; ++l)
        if (l != c) prod *= x[j + c] - x[j + l];
      q(j + c, j) = (x[j + m] - x[j]) / prod;
    }
  }
  return q;
}

// P = Q' diag(w) Q.
inline Dense penalty(const Dense& q, const std::vector<double>& w) {
  Dense pm(q.cols, q.cols);
  for (int i = 0; i < q.cols; ++i)
    for (int j = 0; j < q.cols; ++j)
      for (int r = 0; r < q.rows; ++r) pm(i, j) += q(r, i) * w[r] * q(r, j);
  return pm;
}

// Solves the SPD system a x = b (b has several columns) by Cholesky.
inline Dense spd_solve(Dense a, Dense b) {
  const int n = a.rows;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) a(j, j) -= a(j, k) * a(j, k);
    a(j, j) = std::sqrt(a(j, j));
    for (int i = j + 1; i < n; ++i) {
      for (int k = 0; k < j; ++k) a(i, j) -= a(i, k) * a(j, k);
      a(i, j) /= a(j, j);
    }
  }
  for (int c = 0; c < b.cols; ++c) {
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < i; ++k) b(i, c) -= a(i, k) * b(k, c);
      b(i, c) /= a(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
      for (int k = i + 1; k < n; ++k) b(i, c) -= a(k, i) * b(k, c);
      b(i, c) /= a(i, i);
    }
  }
  return b;
}

// The fit for one SPAR, from the smoother matrix H = I - spar diag(w) Q C^-1 Q'.
struct Fit {
  std::vector<Real> fitted, leverages;
  Real df = 0, gcv = 0, cv = 0;
};

inline Fit fit(const std::vector<double>& x, const std::vector<double>& w,
               const std::vector<double>& y, int m, Real spar) {
  const int n = static_cast<int>(x.size()), p = n - m;
  const Dense q = difference_matrix(x, m);
  Dense c = gram(x, m);
  const Dense pm = penalty(q, w);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j) c(i, j) += spar * pm(i, j);
  Dense qt(p, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < p; ++j) qt(j, i) = q(i, j);
  const Dense z = spd_solve(c, qt);  // C^-1 Q'
  Fit f;
  f.fitted.assign(n, 0.0L);
  f.leverages.assign(n, 0.0L);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      Real qz = 0;
      for (int j = 0; j < p; ++j) qz += q(i, j) * z(j, k);
      const Real h = (i == k ? 1 : 0) - spar * w[i] * qz;
      f.fitted[i] += h * y[k];
      if (i == k) f.leverages[i] = h;
    }
  }
  Real rss = 0, cvs = 0;
  for (int i = 0; i < n; ++i) {
    f.df += f.leverages[i];
    // Each squared residual over its variance factor.
    const Real r = y[i] - f.fitted[i];
    rss += r * r / w[i];
    cvs += (r / (1 - f.leverages[i])) * (r / (1 - f.leverages[i])) / w[i];
  }
  f.gcv = rss / n / ((1 - f.df / n) * (1 - f.df / n));
  f.cv = cvs / n;
  return f;
}

}  // namespace flexfit::smoother::reference
