// band_ldl.h - LDLFACTOR, LDLSOLVE, LDLINVERSE: L D L' of a symmetric band matrix in place.
#pragma once

#include <algorithm>
#include <span>

#include "smoother/band/band_storage.h"
#include "smoother/band/column_block.h"

namespace flexfit::smoother {

// LDLFACTOR: factors the p x p symmetric band matrix M held in lower band storage a
// (p rows, ncols = b + 1 columns: b sub-diagonals) into L diag(d) L', in place:
// a(i, 1) = d_i, a(i, c) = L(i, i - c + 1) for c >= 2.
// Rows 1..b of the last band column serve as scratch and are 0 again on success.
// code: left alone on success; -i when the pivot of row i is <= 0 (a NaN pivot passes). Then
// rows before i hold their factor and the rest of a is partly updated.
template <class T>
void LDLFACTOR(int p, int ncols, std::span<T> a, int& code) {
  const int b = ncols - 1;
  auto at = [&](int row, int col) -> T& { return band_at(a, p, row, col); };
  // t(k) = L(i, i - k) * d_(i-k) lives in the scratch row k of the last column.
  auto t = [&](int k) -> T& { return at(k, ncols); };
  for (int i = 1; i <= p; ++i) {
    const int jmin = std::max(1, i + 1 - ncols);
    // Step 1: the row of L scaled by the pivots.
    for (int j = jmin; j <= i - 1; ++j) t(i - j) = at(i, i - j + 1) * at(j, 1);
    // Step 2: the pivot.
    T sum = 0;
    for (int j = jmin; j <= i - 1; ++j) sum = sum + at(i, i - j + 1) * t(i - j);
    const T di = at(i, 1) - sum;
    // Step 3: written so that a NaN pivot passes.
    if (di <= 0) {
      code = -i;
      return;
    }
    at(i, 1) = di;
    // Step 5: column i of L below the diagonal.
    const int lmax = std::min(p, i + b);
    for (int l = i + 1; l <= lmax; ++l) {
      const int kmin = std::max(1, l + 1 - ncols);
      T s = 0;
      for (int k = kmin; k <= i - 1; ++k) s = s + at(l, l - k + 1) * t(i - k);
      at(l, l - i + 1) = (at(l, l - i + 1) - s) / di;
    }
  }
  for (int k = 1; k <= std::min(b, p); ++k) t(k) = 0;
}

// The solve of LDLSOLVE for the B columns of `block` (p rows), with the factor left by a
// successful LDLFACTOR in a (p rows, ncols columns) and without LDLSOLVE's checks. The forward
// and diagonal passes start at row `first` (0-based): with rows 0..first-1 equal to +0 and a
// finite factor they stay +0. first = 0 solves every row.
template <int B, class T>
void ldlsolve_columns(int p, int ncols, std::span<const T> a, std::span<T> block, int first) {
  const int b = ncols - 1;
  auto at = [&](int row, int col) { return band_at(a, p, row, col); };
  auto row = [&](int i) { return block_row<B>(block, i - 1); };  // 1-based
  // Forward with L.
  for (int i = first + 1; i <= p; ++i) {
    BlockRow<B, T> s{};
    for (int k = std::max(1, i - b); k <= i - 1; ++k) add_scaled<B, T>(s, at(i, i - k + 1), row(k));
    subtract<B, T>(row(i), s);
  }
  for (int i = first + 1; i <= p; ++i) divide<B, T>(row(i), at(i, 1));
  // Backward with L'.
  for (int i = p; i >= 1; --i) {
    BlockRow<B, T> s{};
    const int kmax = std::min(p, i + b);
    for (int k = i + 1; k <= kmax; ++k) add_scaled<B, T>(s, at(k, k - i + 1), row(k));
    subtract<B, T>(row(i), s);
  }
}

// LDLSOLVE: overwrites the p x nrhs right-hand sides rhs (column after column, leading
// dimension p) with M^-1 rhs, using the factor left by LDLFACTOR in a (p rows, ncols columns).
// code, checked in this order, nothing solved on any of them: 1 p < 1; 2 ncols < 1;
// 3 ncols > p; 4 nrhs < 1; 10 + i for the first pivot d_i <= 0. Left alone on success.
template <class T>
void LDLSOLVE(int p, int ncols, int nrhs, std::span<const T> a, std::span<T> rhs, int& code) {
  if (p < 1) {
    code = 1;
    return;
  }
  if (ncols < 1) {
    code = 2;
    return;
  }
  if (ncols > p) {
    code = 3;
    return;
  }
  if (nrhs < 1) {
    code = 4;
    return;
  }
  for (int i = 1; i <= p; ++i) {
    if (band_at(a, p, i, 1) <= 0) {
      code = 10 + i;
      return;
    }
  }
  for (int r = 0; r < nrhs; ++r) {
    ldlsolve_columns<1, T>(p, ncols, a,
                           rhs.subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(p),
                                       static_cast<std::size_t>(p)),
                           0);
  }
}

// LDLINVERSE: overwrites the factor left by LDLFACTOR in a (p rows, b + 1 columns; note: b is
// the number of sub-diagonals here) with the band of S = M^-1: a(i, c) = S(i, i - c + 1).
// Entries of S outside the band are not formed. Rows 1..b of the last column are scratch,
// 0 again at the end. code: 10 + i for the first pivot d_i <= 0 (nothing changed); left
// alone on success.
template <class T>
void LDLINVERSE(int p, int b, std::span<T> a, int& code) {
  auto at = [&](int row, int col) -> T& { return band_at(a, p, row, col); };
  for (int i = 1; i <= p; ++i) {
    if (at(i, 1) <= 0) {
      code = 10 + i;
      return;
    }
  }
  const int ncols = b + 1;
  auto u = [&](int l) -> T& { return at(l, ncols); };
  // S(r, c) of rows already final, read from whichever triangle holds it.
  auto s_at = [&](int r, int c) -> T& { return r >= c ? at(r, r - c + 1) : at(c, c - r + 1); };
  at(p, 1) = 1 / at(p, 1);
  for (int i = p - 1; i >= 1; --i) {
    const int q = std::min(b, p - i);
    // Step 2.1: row i of S beyond the diagonal, from the rows below.
    for (int l = 1; l <= q; ++l) {
      T s = 0;
      for (int k = 1; k <= q; ++k) s = s + at(i + k, k + 1) * s_at(i + k, i + l);
      u(l) = -s;
    }
    // Step 2.2: the diagonal.
    T s = 0;
    for (int k = 1; k <= q; ++k) s = s + at(i + k, k + 1) * u(k);
    at(i, 1) = 1 / at(i, 1) - s;
    // Step 2.3: the new row replaces column i of L.
    for (int l = 1; l <= q; ++l) at(i + l, l + 1) = u(l);
  }
  for (int l = 1; l <= std::min(b, p); ++l) u(l) = 0;
}

}  // namespace flexfit::smoother
