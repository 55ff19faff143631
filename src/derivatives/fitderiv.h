// FITDERIV: derivative estimates from the spline that interpolates given curve values.
#pragma once

#include <span>

namespace flexfit::derivatives {

// Smallest workspace FITDERIV accepts for n points and spline order K = norder: n(2K + 1) + K.
// Layout (0-based): [0, n) coefficients, [n, 2n + K) knots, then the (2K - 1) x n band matrix.
constexpr int fitderiv_work_size(int n, int norder) {
  return n * (2 * norder + 1) + norder;
}

// The knots FITDERIV interpolates on (see below) for x[0..n) and order K = norder, written to
// t[0..n+K).
void fitderiv_knots(std::span<const double> x, int n, int norder, std::span<double> t);

// FITDERIV: for each of the nvar curves y(., j) given at the strictly increasing abscissae
// x[0..n), interpolates with the spline of order K = norder (degree K - 1) on the knots
//   t[0..K) = x[0],  t[i] = x[i - K/2] for i = K .. n-1,  t[n..n+K) = x[n-1],
// and writes derivative nderiv of that interpolant at xarg[0..narg) into dy.
//   y  : n x nvar, column after column (y[i + j*n] is curve j at x[i]).
//   dy : narg x nvar, column after column (dy[i + j*narg]).
//   work : at least fitderiv_work_size(n, norder) doubles; its content afterwards is scratch.
// Evaluation points are meant to lie in [x[0], x[n-1]]; the right end takes the limit from the
// left. Points outside are safe (the nearest end piece is extended) but carry no promise.
// ier (out), validated in this order, the first failure returning at once:
//   1  n <= norder (dy untouched), or an abscissa that does not fit the knots (cannot happen for
//      strictly increasing x);
//   4  nderiv < 0 or nderiv >= norder, or norder > 20 (the B-spline scratch limit); dy untouched;
//   6  x not strictly increasing (dy untouched);
//   2  zero pivot in the interpolation system.
// On a failure at curve j, curves before j are complete, curve j and later ones untouched.
// 0 on success. Writes nothing to the console.
void FITDERIV(int n, int narg, int nvar, int norder, int nderiv, std::span<const double> x,
              std::span<const double> y, std::span<const double> xarg, std::span<double> dy,
              std::span<double> work, int& ier);

}  // namespace flexfit::derivatives
