// conflimits_columns.h - the column chain of the interval step, several unit columns at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "derivatives/bsplvalues.h"
#include "smoother/band_storage.h"

namespace flexfit::derivatives {

// Columns handled together. Each column goes through exactly the operations, in exactly the
// order, of its own pass through QTY, LDLSOLVE, UNFOLD, BANDSOLVE and SPLVALUE; only the
// columns' independent chains are interleaved, which lets the processor overlap them.
inline constexpr int kColumnBlock = 8;

// A block holds kColumnBlock columns of the same length, row after row:
// block[i * kColumnBlock + b] is row i (0-based) of column b. Every kernel runs in the floating
// type T of the fit it continues.

namespace column_rows {

template <class T>
T* row(std::span<T> block, int i) {
  return block.data() + static_cast<std::size_t>(i) * kColumnBlock;
}
template <class T>
const T* row(std::span<const T> block, int i) {
  return block.data() + static_cast<std::size_t>(i) * kColumnBlock;
}

}  // namespace column_rows

// QTY for every column of `block` (n rows): rows 0..p-1, p = n - m, become Q'v.
// table row j (0-based) holds the m + 1 DIVDIFF coefficients over x(j..j+m), as QTY forms them.
// Only rows max(0, first - m) .. min(p - 1, last) are formed: with every input row outside
// first..last equal to +0 and every coefficient finite, QTY gives +0 in the others, which they
// already hold. first = 0, last = n - 1 forms every row.
template <class T>
void qty_block(int n, int m, std::span<const T> table, std::span<T> block, int first, int last) {
  using column_rows::row;
  constexpr int B = kColumnBlock;
  const int k = m + 1;
  const int jlo = std::max(0, first - m);
  const int jhi = std::min(n - m - 1, last);
  for (int j = jlo; j <= jhi; ++j) {
    const T* d = table.data() + static_cast<std::size_t>(j * k);
    std::array<T, B> s{};
    for (int c = 0; c < k; ++c) {
      const T dc = d[c];
      const T* v = row(block, j + c);
      for (int b = 0; b < B; ++b) s[b] = s[b] + dc * v[b];
    }
    T* out = row(block, j);
    for (int b = 0; b < B; ++b) out[b] = s[b];
  }
}

// LDLSOLVE of one right-hand side per column (rows 0..p-1 of `block`) with the factor left by a
// successful LDLFACTOR in `factor` (p rows, ncols columns, lower band storage). LDLSOLVE's
// argument and pivot checks are left out: after a successful factorization they all pass.
// The forward and diagonal passes start at row `first`: with rows 0..first-1 equal to +0 and a
// finite factor, LDLSOLVE leaves them +0. first = 0 solves every row.
template <class T>
void ldlsolve_block(int p, int ncols, std::span<const T> factor, std::span<T> block, int first) {
  using column_rows::row;
  constexpr int B = kColumnBlock;
  const int bw = ncols - 1;
  auto at = [&](int r, int c) { return smoother::band_at(factor, p, r, c); };
  // Forward with L (rows and k counted from 1, as in LDLSOLVE).
  for (int i = first + 1; i <= p; ++i) {
    std::array<T, B> s{};
    for (int k = std::max(1, i - bw); k <= i - 1; ++k) {
      const T l = at(i, i - k + 1);
      const T* v = row(block, k - 1);
      for (int b = 0; b < B; ++b) s[b] = s[b] + l * v[b];
    }
    T* v = row(block, i - 1);
    for (int b = 0; b < B; ++b) v[b] = v[b] - s[b];
  }
  for (int i = first + 1; i <= p; ++i) {
    const T d = at(i, 1);
    T* v = row(block, i - 1);
    for (int b = 0; b < B; ++b) v[b] = v[b] / d;
  }
  // Backward with L'.
  for (int i = p; i >= 1; --i) {
    std::array<T, B> s{};
    const int kmax = std::min(p, i + bw);
    for (int k = i + 1; k <= kmax; ++k) {
      const T l = at(k, k - i + 1);
      const T* v = row(block, k - 1);
      for (int b = 0; b < B; ++b) s[b] = s[b] + l * v[b];
    }
    T* v = row(block, i - 1);
    for (int b = 0; b < B; ++b) v[b] = v[b] - s[b];
  }
}

// UNFOLD for every column: f = f - spar * diag(w) * Q * gamma, with the table of qty_block.
template <class T>
void unfold_block(int n, int m, std::span<const T> table, std::span<const T> w,
                  std::span<const T> gamma, std::span<T> f, T spar) {
  using column_rows::row;
  constexpr int B = kColumnBlock;
  const int k = m + 1;
  for (int j = 0; j < n - m; ++j) {
    const T* g = row(gamma, j);
    std::array<T, B> t;
    for (int b = 0; b < B; ++b) t[b] = spar * g[b];
    const T* d = table.data() + static_cast<std::size_t>(j * k);
    for (int c = 0; c < k; ++c) {
      const int r = j + c;
      const T dc = d[c];
      const T wr = w[static_cast<std::size_t>(r)];
      T* fr = row(f, r);
      for (int b = 0; b < B; ++b) fr[b] = fr[b] - t[b] * dc * wr;
    }
  }
}

// BANDSOLVE for every column of `block` (nrow rows) with the factors left by BANDFACTOR in w
// (nroww rows); nbandl, nbandu >= 1.
template <class T>
void bandsolve_block(std::span<const T> w, int nroww, int nrow, int nbandl, int nbandu,
                     std::span<T> block) {
  using column_rows::row;
  constexpr int B = kColumnBlock;
  const auto sz = [](int i) { return static_cast<std::size_t>(i); };
  // A copy of row i, so that writes to other rows cannot be taken for writes to it.
  const auto load = [&](int i) {
    std::array<T, B> r;
    std::copy_n(row(std::span<const T>(block), i), B, r.begin());
    return r;
  };
  const int middle = nbandu + 1;
  auto factor_at = [&](int r, int c) { return w[sz(r - 1) + sz(c - 1) * sz(nroww)]; };
  if (nrow != 1) {
    for (int i = 1; i <= nrow - 1; ++i) {
      const int jmax = std::min(nbandl, nrow - i);
      const std::array<T, B> bi = load(i - 1);
      for (int j = 1; j <= jmax; ++j) {
        const T f = factor_at(middle + j, i);
        T* bj = row(block, i + j - 1);
        for (int b = 0; b < B; ++b) bj[b] = bj[b] - bi[b] * f;
      }
    }
    for (int i = nrow; i >= 2; --i) {
      T* bi_out = row(block, i - 1);
      const T d = factor_at(middle, i);
      for (int b = 0; b < B; ++b) bi_out[b] = bi_out[b] / d;
      const std::array<T, B> bi = load(i - 1);
      const int jmax = std::min(nbandu, i - 1);
      for (int j = 1; j <= jmax; ++j) {
        const T f = factor_at(middle - j, i);
        T* bj = row(block, i - j - 1);
        for (int b = 0; b < B; ++b) bj[b] = bj[b] - bi[b] * f;
      }
    }
  }
  T* b1 = row(block, 0);
  const T d = factor_at(middle, 1);
  for (int b = 0; b < B; ++b) b1[b] = b1[b] / d;
}

// SPLVALUE of derivative jderiv at x for every column of coefficients in `bcoef` (n rows), with
// the interval i of splvalue_interval (splvalue.h): out[b] for column b, rounded to double.
// k <= 20.
template <class T>
void splvalue_block(std::span<const T> t, std::span<const T> bcoef, int k, T x, int i, int jderiv,
                    std::span<double> out) {
  using column_rows::row;
  constexpr int B = kColumnBlock;
  const auto knot = [&](int idx) { return t[static_cast<std::size_t>(idx - 1)]; };  // 1-based
  std::array<std::array<T, B>, kMaxSplineOrder> a;
  std::array<T, kMaxSplineOrder> dm;
  std::array<T, kMaxSplineOrder> dp;
  for (int j = 1; j <= k; ++j) {
    const T* c = row(bcoef, i - k + j - 1);
    for (int b = 0; b < B; ++b) a[j - 1][b] = c[b];
  }
  for (int j = 1; j <= k - 1; ++j) {
    dm[j - 1] = x - knot(i + 1 - j);
    dp[j - 1] = knot(i + j) - x;
  }
  // Differencing, then the remaining polynomial piece, each a(q) in place for q increasing.
  for (int j = 1; j <= jderiv; ++j) {
    const int r = k - j;
    const T rr = static_cast<T>(r);
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      const T den = dm[l - 1] + dp[q - 1];
      for (int b = 0; b < B; ++b) a[q - 1][b] = ((a[q][b] - a[q - 1][b]) / den) * rr;
    }
  }
  for (int j = jderiv + 1; j <= k - 1; ++j) {
    const int r = k - j;
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      const T den = dm[l - 1] + dp[q - 1];
      const T left = dm[l - 1];
      const T right = dp[q - 1];
      for (int b = 0; b < B; ++b) a[q - 1][b] = (a[q][b] * left + a[q - 1][b] * right) / den;
    }
  }
  for (int b = 0; b < B; ++b) out[static_cast<std::size_t>(b)] = static_cast<double>(a[0][b]);
}

}  // namespace flexfit::derivatives
