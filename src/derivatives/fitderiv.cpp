// FITDERIV: derivative estimates from the spline that interpolates given curve values.
#include "derivatives/fitderiv.h"

#include <cstddef>

#include "derivatives/bsplvalues.h"
#include "derivatives/interpcoef.h"
#include "derivatives/splvalue.h"

namespace flexfit::derivatives {

void fitderiv_knots(std::span<const double> x, int n, int norder, std::span<double> t) {
  const auto sz = [](int v) { return static_cast<std::size_t>(v); };
  const int k = norder;
  const int m = k / 2;
  for (int i = 0; i < k; ++i) t[sz(i)] = x[0];
  for (int i = k; i < n; ++i) t[sz(i)] = x[sz(i - m)];
  for (int i = n; i < n + k; ++i) t[sz(i)] = x[sz(n - 1)];
}

void FITDERIV(int n, int narg, int nvar, int norder, int nderiv, std::span<const double> x,
              std::span<const double> y, std::span<const double> xarg, std::span<double> dy,
              std::span<double> work, int& ier) {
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
  const std::span<double> bcoef = work.subspan(0, sz(n));
  const std::span<double> t = work.subspan(sz(n), sz(n + k));
  const std::span<double> band = work.subspan(sz(2 * n + k), sz(n) * sz(2 * k - 1));
  fitderiv_knots(x, n, k, t);

  // Step 4: one interpolant per curve, evaluated at every point.
  for (int j = 0; j < nvar; ++j) {
    int flag = 0;
    INTERPCOEF(x.first(sz(n)), y.subspan(sz(j) * sz(n), sz(n)), t, n, k, band, bcoef, flag);
    ier = flag - 1;
    if (ier != 0) return;
    const std::span<double> column = dy.subspan(sz(j) * sz(narg), sz(narg));
    for (int i = 0; i < narg; ++i) column[sz(i)] = SPLVALUE(t, bcoef, n, k, xarg[sz(i)], nderiv);
  }
}

}  // namespace flexfit::derivatives
