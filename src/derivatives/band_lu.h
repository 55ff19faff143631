// band_lu.h - BANDFACTOR and BANDSOLVE: LU factorization without pivoting of a band matrix.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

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

// BANDSOLVE: solves A z = b with the factors left by BANDFACTOR; b holds the right side on
// entry and z on return. nrow >= 1.
template <class T>
void BANDSOLVE(std::span<const T> w, int nroww, int nrow, int nbandl, int nbandu, std::span<T> b) {
  const auto at = [nroww](int row, int col) { return band_position(row, col, nroww); };
  const int middle = nbandu + 1;
  const auto rhs = [&](int i) -> T& { return b[static_cast<std::size_t>(i - 1)]; };
  if (nrow != 1) {
    // Forward pass with the unit lower factor.
    for (int i = 1; i <= nrow - 1; ++i) {
      const int jmax = std::min(nbandl, nrow - i);
      for (int j = 1; j <= jmax; ++j) rhs(i + j) = rhs(i + j) - rhs(i) * w[at(middle + j, i)];
    }
    // Backward pass with the upper factor.
    for (int i = nrow; i >= 2; --i) {
      rhs(i) = rhs(i) / w[at(middle, i)];
      const int jmax = std::min(nbandu, i - 1);
      for (int j = 1; j <= jmax; ++j) rhs(i - j) = rhs(i - j) - rhs(i) * w[at(middle - j, i)];
    }
  }
  rhs(1) = rhs(1) / w[at(middle, 1)];
}

}  // namespace flexfit::derivatives
