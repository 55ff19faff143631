// SPLVALUE: value or derivative of a spline given by knots and B-spline coefficients.
#include "derivatives/splvalue.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "derivatives/bsplvalues.h"
#include "derivatives/findinterval.h"

namespace flexfit::derivatives {

int splvalue_interval(std::span<const double> t, int n, int k, double x) {
  // Inside [t(k), t(n+1)] the interval is already k..n (1-based); outside it the clamp extends
  // the end piece instead of reading coefficients that do not exist.
  int left = 0;
  int mflag = 0;
  FINDINTERVAL(t, n + k, x, left, mflag);
  return std::clamp(left + 1, k, n);
}

double SPLVALUE(std::span<const double> t, std::span<const double> bcoef, int n, int k, double x,
                int jderiv) {
  const auto T = [&](int i) { return t[static_cast<std::size_t>(i - 1)]; };  // 1-based knot

  // Step 1.
  const int i = splvalue_interval(t, n, k, x);

  // Step 2. a[q-1], dm[j-1], dp[j-1] hold a(q), dm(j), dp(j). Left uninitialised on purpose:
  // every element read is written first, and clearing them cost more than the evaluation.
  std::array<double, kMaxSplineOrder> a;
  std::array<double, kMaxSplineOrder> dm;
  std::array<double, kMaxSplineOrder> dp;
  for (int j = 1; j <= k; ++j) a[j - 1] = bcoef[static_cast<std::size_t>(i - k + j - 1)];
  for (int j = 1; j <= k - 1; ++j) {
    dm[j - 1] = x - T(i + 1 - j);
    dp[j - 1] = T(i + j) - x;
  }

  // Step 3: difference the coefficients jderiv times.
  for (int j = 1; j <= jderiv; ++j) {
    const int r = k - j;
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      a[q - 1] = ((a[q] - a[q - 1]) / (dm[l - 1] + dp[q - 1])) * static_cast<double>(r);
    }
  }

  // Step 4: evaluate the remaining polynomial piece.
  for (int j = jderiv + 1; j <= k - 1; ++j) {
    const int r = k - j;
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      a[q - 1] = (a[q] * dm[l - 1] + a[q - 1] * dp[q - 1]) / (dm[l - 1] + dp[q - 1]);
    }
  }
  return a[0];
}

}  // namespace flexfit::derivatives
