// conflimits_storage.h - the arrays and work areas of the interval step, sized from n by the
// caller.
#pragma once

#include <vector>

#include "smoother/wide_float.h"

namespace flexfit::derivatives {

// Everything the interval step works in, for n points and penalty order norder: allocated once,
// when the caller makes it, so that the step itself allocates nothing. Its size grows linearly
// with n: the smoother's operator (2 m^2 + 4 m + 3 values a point) and the estimate's (the
// interpolation system and the derivative weights), in double and in wide, one row in
// progress, the sums V.
struct ConfLimitsAreas {
  ConfLimitsAreas(int n, int norder);
  // Whether the areas serve n points at this penalty order.
  bool serve(int n, int norder) const { return n <= points && norder == order; }

  int points;
  int order;
  std::vector<double> smoother, smoother_scratch;  // the smoother matrix's operator
  std::vector<double> estimate;                    // the estimate's operator
  std::vector<int> intervals;
  std::vector<double> row, result, apply_scratch;
  std::vector<double> v;
  // The same in wide, for the rows that cancel too much for double (high orders near the
  // polynomial limit).
  std::vector<smoother::wide> wide_smoother, wide_smoother_scratch, wide_estimate, wide_row,
      wide_result, wide_apply_scratch;
  std::vector<int> wide_intervals;
};

}  // namespace flexfit::derivatives
