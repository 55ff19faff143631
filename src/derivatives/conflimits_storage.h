// conflimits_storage.h - the arrays and work areas of the interval step, sized from n by the
// caller.
#pragma once

#include <vector>

#include "smoother/wide_area.h"
#include "smoother/wide_float.h"

namespace flexfit::derivatives {

// Unit columns the interval step takes through its chain together (smoother/column_block.h):
// their independent chains interleaved let the processor overlap them.
inline constexpr int kColumnBlock = 8;

// What every internal fit uses: the unit vector e, the smoothed column s, the leverages (never
// read), the differentiated column d, the sums V, the work area of SMOOTH and FITDERIV, and the
// wide area of SMOOTH with its mark.
struct ConfLimitsStorage {
  std::vector<double> e;
  std::vector<double> s;
  std::vector<double> leverages;
  std::vector<double> d;
  std::vector<double> v;
  std::vector<double> work;
  std::vector<smoother::wide> wide_area;
  smoother::WideMark mark{};
};

// What the fast route keeps from its one search for every column: the factor of the system
// band at the final SPAR, the divided-difference coefficients of Q (row j = the m + 1
// coefficients over x(j..j+m)), the interpolation system of FITDERIV (coefficients, knots,
// factored band, in FITDERIV's own layout) with the knot interval of every point, and the
// blocks of columns in progress (smoother/column_block.h); after a wide search, the same in wide.
struct ConfLimitsFastStorage {
  std::vector<double> factor;
  std::vector<smoother::wide> wide_factor;
  std::vector<smoother::wide> wide_differences;
  std::vector<smoother::wide> wide_interpolation;
  std::vector<smoother::wide> wide_gamma;
  std::vector<smoother::wide> wide_fitted;
  std::vector<smoother::wide> wide_coefficients;
  std::vector<double> differences;
  std::vector<double> interpolation;
  std::vector<int> intervals;
  std::vector<double> gamma;
  std::vector<double> fitted;
  std::vector<double> coefficients;
};

// Everything the interval step works in, for n points and penalty order norder: allocated once,
// when the caller makes it, so that the step itself allocates nothing. Its size grows linearly
// with n (the blocks of columns are n * kColumnBlock values each).
struct ConfLimitsAreas {
  ConfLimitsAreas(int n, int norder);
  // Whether the areas serve n points at this penalty order.
  bool serve(int n, int norder) const { return n <= points && norder == order; }

  int points;
  int order;
  ConfLimitsStorage own;
  ConfLimitsFastStorage fast;
};

}  // namespace flexfit::derivatives
