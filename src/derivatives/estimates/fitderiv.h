// fitderiv.h - FITDERIV: derivative estimates from the spline that interpolates given curve values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>

#include "derivatives/interpolation/bsplvalues.h"
#include "derivatives/interpolation/interpcoef.h"
#include "derivatives/interpolation/splvalue.h"
#include "numeric/wide_float.h"
#include "smoother/wide_area.h"

namespace flexfit::derivatives {

// Smallest workspace FITDERIV accepts for n points and spline order K = norder: n(2K + 1) + K.
// Layout (0-based): [0, n) coefficients, [n, 2n + K) knots, then the (2K - 1) x n band matrix.
constexpr std::size_t fitderiv_work_size(int n, int norder) {
  return static_cast<std::size_t>(n) * static_cast<std::size_t>(2 * norder + 1) +
         static_cast<std::size_t>(norder);
}

// Values of wide an area shared by SMOOTH and FITDERIV must hold for n points, penalty order
// norder (the spline order of the derivative step that follows) and nvar columns: the
// smoother's regions, with a work region large enough for FITDERIV's wide run as well.
constexpr std::size_t fitderiv_wide_size(int n, int norder, int nvar) {
  const smoother::WideRegions g = smoother::wide_regions(n, norder, nvar);
  return std::max(g.end, g.work + fitderiv_work_size(n, norder));
}

// The knots FITDERIV interpolates on (see below) for x[0..n) and order K = norder, written to
// t[0..n+K).
template <class T>
void fitderiv_knots(std::span<const double> x, int n, int norder, std::span<T> t) {
  const auto sz = [](int v) { return static_cast<std::size_t>(v); };
  const int k = norder;
  const int m = k / 2;
  for (int i = 0; i < k; ++i) t[sz(i)] = static_cast<T>(x[0]);
  for (int i = k; i < n; ++i) t[sz(i)] = static_cast<T>(x[sz(i - m)]);
  for (int i = n; i < n + k; ++i) t[sz(i)] = static_cast<T>(x[sz(n - 1)]);
}

// FITDERIV: for each of the nvar curves y(., j) given at the strictly increasing abscissae
// x[0..n), interpolates with the spline of order K = norder (degree K - 1) on the knots
//   t[0..K) = x[0],  t[i] = x[i - K/2] for i = K .. n-1,  t[n..n+K) = x[n-1],
// and writes derivative nderiv of that interpolant at xarg[0..narg) into dy.
//   y  : n x nvar, column after column (y[i + j*n] is curve j at x[i]).
//   dy : narg x nvar, column after column (dy[i + j*narg]).
//   work : at least fitderiv_work_size(n, norder) values; its content afterwards is scratch.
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
// T is the floating type of the curve values, the interpolation and the evaluation; each
// estimate is stored into dy as a D (rounded once when D is narrower). The abscissae are doubles.
template <class T, class D = T>
void FITDERIV(int n, int narg, int nvar, int norder, int nderiv, std::span<const double> x,
              std::span<const T> y, std::span<const double> xarg,
              std::type_identity_t<std::span<D>> dy, std::span<T> work, int& ier) {
  const auto sz = [](int v) { return static_cast<std::size_t>(v); };
  const int k = norder;

  // Steps 1 and 2: validate before anything is written.
  ier = 0;
  if (n <= k) {
    ier = 1;
    return;
  }
  // Orders above the B-spline scratch size would overrun it.
  if (nderiv < 0 || nderiv >= k || k > kMaxSplineOrder) {
    ier = 4;
    return;
  }
  for (int i = 1; i < n; ++i) {
    if (!(x[sz(i)] > x[sz(i - 1)])) {  // also refuses NaN
      ier = 6;
      return;
    }
  }

  // Step 3: k-fold end knots; interior knots x(k+1-m) .. x(n-m) in 1-based terms.
  const std::span<T> bcoef = work.subspan(0, sz(n));
  const std::span<T> t = work.subspan(sz(n), sz(n + k));
  const std::span<T> band = work.subspan(sz(2 * n + k), sz(n) * sz(2 * k - 1));
  fitderiv_knots<T>(x, n, k, t);

  // Step 4: one interpolant per curve, evaluated at every point; the interval search of each
  // point starts where the previous one ended.
  int ilo = 1;
  for (int j = 0; j < nvar; ++j) {
    int flag = 0;
    INTERPCOEF<T>(x.first(sz(n)), y.subspan(sz(j) * sz(n), sz(n)), t, n, k, band, bcoef, flag);
    ier = flag - 1;
    if (ier != 0) return;
    const std::span<D> column = dy.subspan(sz(j) * sz(narg), sz(narg));
    for (int i = 0; i < narg; ++i) {
      column[sz(i)] =
          static_cast<D>(SPLVALUE<T>(t, bcoef, n, k, static_cast<T>(xarg[sz(i)]), nderiv, ilo));
    }
  }
}

// FITDERIV of the program: as above in double, except that when mark says the wide (or deep)
// area holds the unrounded fit of the SMOOTH call that gave y (same n, nvar and norder, y equal
// to that fit rounded and x to its abscissae, bit for bit), the derivative step runs in wide (or
// deep) from the unrounded values and only its estimates are rounded. The step keeps the
// accuracy the fit gained: the interpolation at high orders magnifies the rounding of the
// fitted values far beyond what the estimates can bear. wide_area holds at least
// fitderiv_wide_size(n, norder, nvar) values when the mark says it holds the fit, deep_area
// smoother::smooth_deep_size(n, norder, nvar) when it says deep_area does.
void FITDERIV(int n, int narg, int nvar, int norder, int nderiv, std::span<const double> x,
              std::span<const double> y, std::span<const double> xarg, std::span<double> dy,
              std::span<double> work, int& ier, std::span<smoother::wide> wide_area,
              std::span<smoother::deep> deep_area, const smoother::WideMark& mark);

}  // namespace flexfit::derivatives
