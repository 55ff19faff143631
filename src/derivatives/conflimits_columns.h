// conflimits_columns.h - the column chain of the interval step, several unit columns at a time.
#pragma once

#include <span>

namespace flexfit::derivatives {

// Columns handled together. Each column goes through exactly the operations, in exactly the
// order, of its own pass through QTY, LDLSOLVE, UNFOLD, BANDSOLVE and SPLVALUE; only the
// columns' independent chains are interleaved, which lets the processor overlap them.
inline constexpr int kColumnBlock = 8;

// A block holds kColumnBlock columns of the same length, row after row:
// block[i * kColumnBlock + b] is row i (0-based) of column b.

// QTY for every column of `block` (n rows): rows 0..p-1, p = n - m, become Q'v.
// table row j (0-based) holds the m + 1 DIVDIFF coefficients over x(j..j+m), as QTY forms them.
// Only rows max(0, first - m) .. min(p - 1, last) are formed: with every input row outside
// first..last equal to +0 and every coefficient finite, QTY gives +0 in the others, which they
// already hold. first = 0, last = n - 1 forms every row.
void qty_block(int n, int m, std::span<const double> table, std::span<double> block, int first,
               int last);

// LDLSOLVE of one right-hand side per column (rows 0..p-1 of `block`) with the factor left by a
// successful LDLFACTOR in `factor` (p rows, ncols columns, lower band storage). LDLSOLVE's
// argument and pivot checks are left out: after a successful factorization they all pass.
// The forward and diagonal passes start at row `first`: with rows 0..first-1 equal to +0 and a
// finite factor, LDLSOLVE leaves them +0. first = 0 solves every row.
void ldlsolve_block(int p, int ncols, std::span<const double> factor, std::span<double> block,
                    int first);

// UNFOLD for every column: f = f - spar * diag(w) * Q * gamma, with the table of qty_block.
void unfold_block(int n, int m, std::span<const double> table, std::span<const double> w,
                  std::span<const double> gamma, std::span<double> f, double spar);

// BANDSOLVE for every column of `block` (nrow rows) with the factors left by BANDFACTOR in w
// (nroww rows); nbandl, nbandu >= 1.
void bandsolve_block(std::span<const double> w, int nroww, int nrow, int nbandl, int nbandu,
                     std::span<double> block);

// SPLVALUE of derivative jderiv at x for every column of coefficients in `bcoef` (n rows), with
// the interval i of splvalue_interval (splvalue.h): out[b] for column b. k <= 20.
void splvalue_block(std::span<const double> t, std::span<const double> bcoef, int k, double x,
                    int i, int jderiv, std::span<double> out);

}  // namespace flexfit::derivatives
