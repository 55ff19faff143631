// band_lu.h - BANDFACTOR and BANDSOLVE: LU factorization without pivoting of a band matrix.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "smoother/band/column_block.h"

namespace flexfit::derivatives {

// Band storage: an nrow x nrow matrix A with nbandl sub- and nbandu super-diagonals lives in
// w, nroww >= nbandl + nbandu + 1 rows by nrow columns, column after column. With
// middle = nbandu (0-based row of the diagonal), A(i, c) is w[(i - c + middle) + c*nroww].
// Both routines expect nbandl >= 1 and nbandu >= 1. T is the floating type of the entries.

// 1-based (row, column) position in band storage with nroww rows.
inline std::size_t band_position(int row, int col, int nroww) {
  return static_cast<std::size_t>(row - 1) +
         static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(nroww);
}

// BANDFACTOR: overwrites w with U (rows 0..middle) and the multipliers of the unit lower factor
// L (rows below middle). flag (out): 1 success; 2 if nrow < 1 or a pivot (of either sign) is
// zero, in which case w is partly factored.
template <class T>
void BANDFACTOR(std::span<T> w, int nroww, int nrow, int nbandl, int nbandu, int& flag) {
  const auto at = [nroww](int row, int col) { return band_position(row, col, nroww); };
  flag = 1;
  const int middle = nbandu + 1;
  if (nrow < 1) {
    flag = 2;
    return;
  }
  for (int i = 1; i <= nrow - 1; ++i) {
    const T pivot = w[at(middle, i)];
    if (pivot == 0) {
      flag = 2;
      return;
    }
    const int jmax = std::min(nbandl, nrow - i);
    for (int j = 1; j <= jmax; ++j) w[at(middle + j, i)] = w[at(middle + j, i)] / pivot;
    const int kmax = std::min(nbandu, nrow - i);
    for (int k = 1; k <= kmax; ++k) {
      const T factor = w[at(middle - k, i + k)];
      for (int j = 1; j <= jmax; ++j) {
        w[at(middle - k + j, i + k)] = w[at(middle - k + j, i + k)] - w[at(middle + j, i)] * factor;
      }
    }
  }
  if (w[at(middle, nrow)] == 0) flag = 2;
}

// BANDSOLVE for the B columns of `block` (nrow rows, smoother/band/column_block.h): each column
// holds a right side on entry and its z on return, with the factors left by BANDFACTOR in w.
template <int B, class T>
void bandsolve_columns(std::span<const T> w, int nroww, int nrow, int nbandl, int nbandu,
                       std::span<T> block) {
  using smoother::BlockRow;
  const auto at = [&](int row, int col) { return w[band_position(row, col, nroww)]; };
  const auto row = [&](int i) { return smoother::block_row<B>(block, i - 1); };  // 1-based
  // A copy of row i, so that writes to other rows cannot be taken for writes to it.
  const auto copy_of_row = [&](int i) {
    BlockRow<B, T> r;
    std::copy_n(row(i), B, r.begin());
    return r;
  };
  const int middle = nbandu + 1;
  if (nrow != 1) {
    // Forward pass with the unit lower factor.
    for (int i = 1; i <= nrow - 1; ++i) {
      const int jmax = std::min(nbandl, nrow - i);
      const BlockRow<B, T> bi = copy_of_row(i);
      for (int j = 1; j <= jmax; ++j)
        smoother::subtract_scaled<B, T>(row(i + j), bi, at(middle + j, i));
    }
    // Backward pass with the upper factor.
    for (int i = nrow; i >= 2; --i) {
      smoother::divide<B, T>(row(i), at(middle, i));
      const BlockRow<B, T> bi = copy_of_row(i);
      const int jmax = std::min(nbandu, i - 1);
      for (int j = 1; j <= jmax; ++j)
        smoother::subtract_scaled<B, T>(row(i - j), bi, at(middle - j, i));
    }
  }
  smoother::divide<B, T>(row(1), at(middle, 1));
}

// BANDSOLVE: solves A z = b with the factors left by BANDFACTOR; b holds the right side on
// entry and z on return. nrow >= 1.
template <class T>
void BANDSOLVE(std::span<const T> w, int nroww, int nrow, int nbandl, int nbandu, std::span<T> b) {
  bandsolve_columns<1, T>(w, nroww, nrow, nbandl, nbandu, b);
}

// Solves A' z = b with the factors A = L U left by BANDFACTOR in w: U' y = b forward, then
// L' z = y backward; b holds the right side on entry and z on return. nrow >= 1. The rows of
// an operator built on A^-1 (such as the derivative estimate's) come from this solve.
template <class T>
void bandsolve_transposed(std::span<const T> w, int nroww, int nrow, int nbandl, int nbandu,
                          std::span<T> b) {
  const auto at = [&](int row, int col) { return w[band_position(row, col, nroww)]; };
  const auto v = [&](int i) -> T& { return b[static_cast<std::size_t>(i - 1)]; };  // 1-based
  const int middle = nbandu + 1;
  for (int i = 1; i <= nrow; ++i) {
    T s = v(i);
    for (int r = std::max(1, i - nbandu); r < i; ++r) s = s - at(r - i + middle, i) * v(r);
    v(i) = s / at(middle, i);
  }
  for (int i = nrow; i >= 1; --i) {
    T s = v(i);
    for (int r = i + 1; r <= std::min(nrow, i + nbandl); ++r) s = s - at(r - i + middle, i) * v(r);
    v(i) = s;
  }
}

}  // namespace flexfit::derivatives
