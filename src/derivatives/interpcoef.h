// INTERPCOEF: B-spline coefficients of the spline that interpolates given values.
#pragma once

#include <span>

namespace flexfit::derivatives {

// INTERPCOEF: coefficients bcoef[0..n) of the spline of order k (2 <= k <= 20) on the knots
// t[0..n+k) that takes the value g[i] at tau[i] (strictly increasing), i = 0..n-1.
// q (at least n(2k - 1) doubles) receives the interpolation system in band storage (see
// band_lu.h, k - 1 diagonals each side) and then its factors.
// flag (out): 1 success; 2 some tau[i] does not fit the knots (q partly filled, bcoef scratch);
// 3 the factorization met a zero pivot (bcoef scratch).
void INTERPCOEF(std::span<const double> tau, std::span<const double> g, std::span<const double> t,
                int n, int k, std::span<double> q, std::span<double> bcoef, int& flag);

}  // namespace flexfit::derivatives
