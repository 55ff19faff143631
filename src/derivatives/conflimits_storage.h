// conflimits_storage.h - the arrays and work areas of the interval step, sized from n by the
// caller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "derivatives/estimate_operator.h"
#include "smoother/deep_float.h"
#include "smoother/double_double.h"
#include "smoother/order_limits.h"
#include "smoother/state_space_smoother.h"
#include "smoother/wide_float.h"

namespace flexfit::derivatives {

// The operators of one floating type and a block of rows in progress: the smoother matrix's
// (2 m^2 + 4 m + 3 values a point) with the scratch of forming and applying it, the estimate's
// (the interpolation system and the derivative weights).
template <class F>
struct OperatorAreas {
  OperatorAreas(int n, int norder) {
    const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
    // An order the smoother refuses needs no operators: the step refuses it before it looks at
    // them.
    if (norder >= 2 && norder <= smoother::kMaxNorder) {
      smoother.resize(smoother::state_space_smoother_size(n, norder));
      smoother_scratch.resize(smoother::state_space_prepare_work_size(n, norder));
      apply_scratch.resize(smoother::state_space_apply_work_size(n, norder));
      estimate.resize(estimate_operator_size(n, norder));
    }
    row.resize(nn * smoother::kSmootherBlock);
    result.resize(nn * smoother::kSmootherBlock);
    intervals.resize(nn);
  }
  std::vector<F> smoother, smoother_scratch, apply_scratch, estimate, row, result;
  std::vector<int> intervals;
};

// Everything the interval step works in, for n points and penalty order norder: allocated once,
// when the caller makes it, so that the step itself allocates nothing. Its size grows linearly
// with n: the operators in each type a row may need (double, double-double, wide, deep, each
// taken where the one before cancels too much), and the sums V.
struct ConfLimitsAreas {
  ConfLimitsAreas(int n, int norder);
  // Whether the areas serve n points at this penalty order.
  bool serve(int n, int norder) const { return n <= points && norder == order; }

  int points;
  int order;
  OperatorAreas<double> narrow;
  OperatorAreas<smoother::dd> middle;
  OperatorAreas<smoother::wide> broad;
  OperatorAreas<smoother::deep> deepest;
  std::vector<double> v;
};

}  // namespace flexfit::derivatives
