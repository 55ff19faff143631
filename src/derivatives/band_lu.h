// BANDFACTOR and BANDSOLVE: LU factorization without pivoting of a band matrix, and solution.
#pragma once

#include <span>

namespace flexfit::derivatives {

// Band storage: an nrow x nrow matrix A with nbandl sub- and nbandu super-diagonals lives in
// w, nroww >= nbandl + nbandu + 1 rows by nrow columns, column after column. With
// middle = nbandu (0-based row of the diagonal), A(i, c) is w[(i - c + middle) + c*nroww].
// Both routines expect nbandl >= 1 and nbandu >= 1.

// BANDFACTOR: overwrites w with U (rows 0..middle) and the multipliers of the unit lower factor
// L (rows below middle). flag (out): 1 success; 2 if nrow < 1 or a pivot (of either sign) is
// zero, in which case w is partly factored.
void BANDFACTOR(std::span<double> w, int nroww, int nrow, int nbandl, int nbandu, int& flag);

// BANDSOLVE: solves A z = b with the factors left by BANDFACTOR; b holds the right side on
// entry and z on return. nrow >= 1.
void BANDSOLVE(std::span<const double> w, int nroww, int nrow, int nbandl, int nbandu,
               std::span<double> b);

}  // namespace flexfit::derivatives
