// BANDFACTOR and BANDSOLVE: LU factorization without pivoting of a band matrix, and solution.
#include "derivatives/band_lu.h"

#include <algorithm>
#include <cstddef>

namespace flexfit::derivatives {
namespace {

// 1-based (row, column) position in band storage with nroww rows.
std::size_t at(int row, int col, int nroww) {
  // With nroww 5, row 3 of column 2 is at offset 2 + 1 * 5 = 7.
  return static_cast<std::size_t>(row - 1) +
         static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(nroww);
}

}  // namespace

void BANDFACTOR(std::span<double> w, int nroww, int nrow, int nbandl, int nbandu, int& flag) {
  flag = 1;
  // The 1-based storage row of the diagonal; matrix entry (r, c) sits in storage row middle + r -
  // c.
  const int middle = nbandu + 1;
  if (nrow < 1) {
    flag = 2;
    return;
  }
  for (int i = 1; i <= nrow - 1; ++i) {
    const double pivot = w[at(middle, i, nroww)];
    if (pivot == 0.0) {
      flag = 2;
      return;
    }
    const int jmax = std::min(nbandl, nrow - i);
    for (int j = 1; j <= jmax; ++j)
      w[at(middle + j, i, nroww)] = w[at(middle + j, i, nroww)] / pivot;
    const int kmax = std::min(nbandu, nrow - i);
    for (int k = 1; k <= kmax; ++k) {
      // The entry of U in row i, column i + k. Subtracting its multiples of the multipliers
      // updates the rows below, and without row exchanges the updates stay inside the band.
      const double factor = w[at(middle - k, i + k, nroww)];
      for (int j = 1; j <= jmax; ++j) {
        w[at(middle - k + j, i + k, nroww)] =
            w[at(middle - k + j, i + k, nroww)] - w[at(middle + j, i, nroww)] * factor;
      }
    }
  }
  // The last column has nothing below it to eliminate, so the loop stops before it, but BANDSOLVE
  // divides by this pivot too.
  if (w[at(middle, nrow, nroww)] == 0.0) flag = 2;
}

void BANDSOLVE(std::span<const double> w, int nroww, int nrow, int nbandl, int nbandu,
               std::span<double> b) {
  const int middle = nbandu + 1;
  const auto B = [&](int i) -> double& { return b[static_cast<std::size_t>(i - 1)]; };
  if (nrow != 1) {
    // Forward pass with the unit lower factor.
    for (int i = 1; i <= nrow - 1; ++i) {
      const int jmax = std::min(nbandl, nrow - i);
      for (int j = 1; j <= jmax; ++j) B(i + j) = B(i + j) - B(i) * w[at(middle + j, i, nroww)];
    }
    // Backward pass with the upper factor.
    for (int i = nrow; i >= 2; --i) {
      // Row i is final after this division, so its multiples can then be removed from the rows
      // above.
      B(i) = B(i) / w[at(middle, i, nroww)];
      const int jmax = std::min(nbandu, i - 1);
      for (int j = 1; j <= jmax; ++j) B(i - j) = B(i - j) - B(i) * w[at(middle - j, i, nroww)];
    }
  }
  // Row 1 has no rows above it to update. For nrow 1 this division is the whole solution.
  B(1) = B(1) / w[at(middle, 1, nroww)];
}

}  // namespace flexfit::derivatives
