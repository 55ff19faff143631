// smooth_validation.cpp - what SMOOTH refuses, and the equal-spacing indicators of its bands.
#include "smoother/smooth_validation.h"

#include <cmath>
#include <cstddef>

#include "numeric/order_limits.h"
#include "numeric/work_area.h"

namespace flexfit::smoother {
namespace {

std::size_t sz(int v) {
  return static_cast<std::size_t>(v);
}

}  // namespace

void validate_smooth(int n, int nvar, int norder, std::span<const double> x,
                     std::span<const double> w, std::span<const double> y,
                     std::span<const double> fitted, std::span<const double> leverages,
                     std::span<const double> work, bool spans_fit, double spar, int& ier) {
  const int m = norder;
  // In 64 bits: 2 * NORDER + 1 overflows an int for NORDER near INT_MAX, which the first test
  // must still refuse with code 1.
  if (static_cast<long long>(n) <= 2LL * m + 1) {
    ier = 1;
    return;
  }
  if (m < 2 || m > kMaxNorder) {
    ier = 2;
    return;
  }
  if (nvar < 1) {
    ier = 3;
    return;
  }
  if (spar < 0) {
    ier = 4;
    return;
  }
  // Sizes in std::size_t, where n * nvar and the work areas cannot overflow.
  const std::size_t ny = sz(n) * sz(nvar);
  if (x.size() < sz(n) || w.size() < sz(n) || y.size() < ny || fitted.size() < ny ||
      leverages.size() < sz(n) || work.size() < smooth_work_size(n, m) || !spans_fit) {
    ier = 7;
    return;
  }
  // To the end: the highest-numbered offending point decides, and at one point the order test
  // (5) comes after the weight test (6). A weight must be positive and finite, an abscissa
  // finite and above the one before it.
  for (int i = 1; i <= n; ++i) {
    if (!(w[i - 1] > 0) || std::isinf(w[i - 1])) ier = 6;
    if (!std::isfinite(x[i - 1]) || (i >= 2 && !(x[i - 1] > x[i - 2]))) ier = 5;
  }
}

bool equal_spacing_indicator(int n, std::span<const double> x) {
  const double range = x[n - 1] - x[0];
  const double mean_gap = range / static_cast<double>(n - 1);
  const double spacing_tol = range * 1.0000000116860974e-7;  // 1e-7 in single precision
  for (int i = 2; i <= n; ++i) {
    if (std::abs(x[i - 1] - x[i - 2] - mean_gap) > spacing_tol) return false;
  }
  return true;
}

bool exactly_equal_spacing(int n, std::span<const double> x) {
  const double gap = x[1] - x[0];
  for (int i = 2; i < n; ++i) {
    if (x[i] - x[i - 1] != gap) return false;
  }
  return true;
}

}  // namespace flexfit::smoother
