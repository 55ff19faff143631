// hermite_reference.cpp - the penalized Hermite regression, by a banded Cholesky factor in MPFR.
#include "hermite_reference.h"

#include <algorithm>
#include <boost/multiprecision/mpfr.hpp>
#include <cstddef>

namespace flexfit::smoother::reference {

namespace {

using Real = boost::multiprecision::mpfr_float;

// The symmetric positive definite matrix of order d with half-bandwidth b, lower band stored.
struct Band {
  int d, b;
  std::vector<Real> v;
  // Every entry starts at zero, and the assembly relies on this because it only ever adds into the
  // band.
  Band(int order, int half) : d(order), b(half), v(static_cast<std::size_t>(order) * (half + 1)) {}
  // Row i owns b + 1 slots with its diagonal first, so with b = 3 entry (5, 3) is slot 5 * 4 + 2 =
  // 22. If i - j exceeded b the index would fall into another row's slots, so callers must stay
  // inside the band.
  Real& at(int i, int j) { return v[static_cast<std::size_t>(i) * (b + 1) + (i - j)]; }  // j <= i
};

// Overwrites g with its lower Cholesky factor L, row by row, so each entry needs only finished
// rows and earlier entries of its own row. The factor keeps the half-bandwidth, so no extra
// storage is needed.
void factor(Band& g) {
  for (int i = 0; i < g.d; ++i) {
    for (int j = std::max(0, i - g.b); j <= i; ++j) {
      Real s = g.at(i, j);
      // Starting at i - b is enough for both factors: row i is zero before that column, and since
      // j <= i, column l also lies within the band of row j.
      for (int l = std::max(0, i - g.b); l < j; ++l) s -= g.at(i, l) * g.at(j, l);
      g.at(i, j) = i == j ? Real(sqrt(s)) : Real(s / g.at(j, j));
    }
  }
}

// Expects the output of factor, not the matrix itself, and replaces r by the solution. The factor
// is left unchanged, so one factorization serves many right-hand sides.
void solve(Band& l, std::vector<Real>& r) {
  for (int i = 0; i < l.d; ++i) {
    for (int j = std::max(0, i - l.b); j < i; ++j) r[i] -= l.at(i, j) * r[j];
    r[i] /= l.at(i, i);
  }
  // Back substitution with L', read from the stored lower band as at(j, i).
  for (int i = l.d - 1; i >= 0; --i) {
    for (int j = i + 1; j <= std::min(l.d - 1, i + l.b); ++j) r[i] -= l.at(j, i) * r[j];
    r[i] /= l.at(i, i);
  }
}

// int_0^1 (d^m p / dtau^m)^2 as a quadratic form in (p^(r)(0), p^(r)(1))_r, r < m, p of degree
// 2m - 1 in tau: A^-T K A^-1, A the conditions on the monomial coefficients, K the monomials'
// Gram matrix of the m-th derivative. Dense Gauss-Jordan on 2m unknowns.
std::vector<Real> unit_penalty(int m) {
  const int q = 2 * m;
  // The factor a(a - 1)...(a - r + 1) that r differentiations put before tau^a: falling(3, 2) = 3
  // * 2 = 6, and r = 0 gives 1.
  auto falling = [](int a, int r) {
    Real f = 1;
    for (int i = 0; i < r; ++i) f *= a - i;
    return f;
  };
  std::vector<Real> a(static_cast<std::size_t>(q * q), Real(0)), inv(a.size(), Real(0));
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < q; ++c) {
      // At tau = 0 only the monomial of degree r survives r differentiations; at tau = 1 every
      // monomial of degree r or more contributes.
      a[static_cast<std::size_t>(r * q + c)] = c == r ? falling(c, r) : Real(0);
      a[static_cast<std::size_t>((m + r) * q + c)] = c >= r ? falling(c, r) : Real(0);
    }
  }
  for (int i = 0; i < q; ++i) inv[static_cast<std::size_t>(i * q + i)] = 1;
  for (int c = 0; c < q; ++c) {
    int p = c;
    for (int r = c + 1; r < q; ++r) {
      if (abs(a[static_cast<std::size_t>(r * q + c)]) > abs(a[static_cast<std::size_t>(p * q + c)]))
        p = r;
    }
    // The same row swaps are applied to inv, so it ends as A^-1 with no permutation to undo.
    for (int j = 0; j < q; ++j) {
      std::swap(a[static_cast<std::size_t>(c * q + j)], a[static_cast<std::size_t>(p * q + j)]);
      std::swap(inv[static_cast<std::size_t>(c * q + j)], inv[static_cast<std::size_t>(p * q + j)]);
    }
    // Copied by value, because the loop below overwrites this pivot when j reaches c; f further
    // down is copied for the same reason.
    const Real d = a[static_cast<std::size_t>(c * q + c)];
    for (int j = 0; j < q; ++j) {
      a[static_cast<std::size_t>(c * q + j)] /= d;
      inv[static_cast<std::size_t>(c * q + j)] /= d;
    }
    for (int r = 0; r < q; ++r) {
      if (r == c) continue;
      const Real f = a[static_cast<std::size_t>(r * q + c)];
      for (int j = 0; j < q; ++j) {
        a[static_cast<std::size_t>(r * q + j)] -= f * a[static_cast<std::size_t>(c * q + j)];
        inv[static_cast<std::size_t>(r * q + j)] -= f * inv[static_cast<std::size_t>(c * q + j)];
      }
    }
  }
  std::vector<Real> k(static_cast<std::size_t>(q * q), Real(0));
  for (int i = m; i < q; ++i) {
    for (int j = m; j < q; ++j) {
      // The integral of tau^(i-m) tau^(j-m) over [0, 1] is 1 / (i + j - 2m + 1): for m = 2 and i =
      // j = 3 the entry is 6 * 6 / 3 = 12. Degrees below m have no m-th derivative, so their
      // entries stay zero.
      k[static_cast<std::size_t>(i * q + j)] =
          falling(i, m) * falling(j, m) / Real(i + j - 2 * m + 1);
    }
  }
  // inv = A^-1 (columns: conditions); P = inv' K inv.
  std::vector<Real> ki(k.size(), Real(0)), p(k.size(), Real(0));
  for (int i = 0; i < q; ++i) {
    for (int j = 0; j < q; ++j) {
      Real s = 0;
      for (int l = 0; l < q; ++l)
        s += k[static_cast<std::size_t>(i * q + l)] * inv[static_cast<std::size_t>(l * q + j)];
      ki[static_cast<std::size_t>(i * q + j)] = s;
    }
  }
  for (int i = 0; i < q; ++i) {
    for (int j = 0; j < q; ++j) {
      Real s = 0;
      for (int l = 0; l < q; ++l)
        s += inv[static_cast<std::size_t>(l * q + i)] * ki[static_cast<std::size_t>(l * q + j)];
      p[static_cast<std::size_t>(i * q + j)] = s;
    }
  }
  return p;
}

}  // namespace

HermiteValues hermite_reference(std::span<const double> x, std::span<const double> w,
                                std::span<const double> y, double spar, int m, int k,
                                std::span<const double> at, unsigned bits) {
  const unsigned saved = Real::default_precision();
  // Converts bits to decimal digits by log10(2), so 1000 bits give 302 digits. It must precede the
  // creation of the working numbers, which take the default precision.
  Real::default_precision(bits * 30103 / 100000 + 1);
  // The nodes in ascending order; data[i] >= 0 names the data point of node i.
  std::vector<double> nodes;
  std::vector<int> data, place_of_at;
  {
    std::size_t i = 0, e = 0;
    while (i < x.size() || e < at.size()) {
      // Merges two ascending lists. Equal abscissae would give a zero interval, which the negative
      // power of h below cannot take.
      if (e == at.size() || (i < x.size() && x[i] < at[e])) {
        nodes.push_back(x[i]);
        data.push_back(static_cast<int>(i++));
      } else {
        place_of_at.push_back(static_cast<int>(nodes.size()));
        nodes.push_back(at[e++]);
        data.push_back(-1);
      }
    }
  }
  const int nn = static_cast<int>(nodes.size()), d = nn * m;
  Real factorial = 1;
  for (int i = 2; i < m; ++i) factorial *= i;
  const Real lambda = Real(spar) / (factorial * factorial);
  const std::vector<Real> unit = unit_penalty(m);
  // A node shares penalty terms only with its neighbours, so the farthest coupling is between
  // unknowns i * m and i * m + 2m - 1.
  Band g(d, 2 * m - 1);
  std::vector<Real> rhs(static_cast<std::size_t>(d), Real(0));
  for (int i = 0; i < nn; ++i) {
    // Evaluation nodes add no data term; only the penalty ties them to the rest.
    if (data[i] >= 0) {
      g.at(i * m, i * m) += 1 / Real(w[data[i]]);
      rhs[static_cast<std::size_t>(i * m)] += Real(y[data[i]]) / Real(w[data[i]]);
    }
    if (i + 1 == nn) continue;
    // In tau = (x - x_i) / h the r-th derivative is h^r f^(r); the integral gains h^(1 - 2m).
    const Real h = Real(nodes[i + 1]) - Real(nodes[i]);
    std::vector<Real> scale(static_cast<std::size_t>(2 * m));
    Real hr = 1;
    // Both ends of the interval use the same powers: for m = 2, scale is 1, h, 1, h.
    for (int r = 0; r < m; ++r, hr *= h) scale[r] = scale[m + r] = hr;
    const Real c = lambda * pow(h, 1 - 2 * m);
    for (int a = 0; a < 2 * m; ++a) {
      for (int b = 0; b <= a; ++b) {
        const int ga = i * m + a, gb = i * m + b;  // a, b < m: node i; else node i + 1
        g.at(ga, gb) += c * scale[a] * scale[b] * unit[static_cast<std::size_t>(a * 2 * m + b)];
      }
    }
  }
  factor(g);
  std::vector<Real> s = rhs;
  solve(g, s);

  HermiteValues out;
  for (int i = 0; i < nn; ++i) {
    std::vector<double>& states = data[i] >= 0 ? out.data_states : out.at_states;
    for (int r = 0; r < m; ++r)
      states.push_back(static_cast<double>(s[static_cast<std::size_t>(i * m + r)]));
    // Solving for a unit vector gives one column of the inverse matrix, whose entry at the same
    // position is the posterior variance of derivative k at node i.
    std::vector<Real> v(static_cast<std::size_t>(d), Real(0));
    v[static_cast<std::size_t>(i * m + k)] = 1;
    solve(g, v);
    Real sampling = 0;
    for (int j = 0; j < nn; ++j) {
      if (data[j] >= 0) {
        const Real& a = v[static_cast<std::size_t>(j * m)];
        // The estimate weights y_j by a / w_j, and y_j has variance w_j, so its share is (a /
        // w_j)^2 * w_j = a^2 / w_j.
        sampling += a * a / Real(w[data[j]]);
      }
    }
    (data[i] >= 0 ? out.data_sampling : out.at_sampling).push_back(static_cast<double>(sampling));
    (data[i] >= 0 ? out.data_bayes : out.at_bayes)
        .push_back(static_cast<double>(v[static_cast<std::size_t>(i * m + k)]));
  }
  // The default precision is shared state, so the caller's value is put back once the results are
  // doubles.
  Real::default_precision(saved);
  return out;
}

}  // namespace flexfit::smoother::reference
