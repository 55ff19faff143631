// conflimits_storage.cpp - the interval step's arrays and work areas, sized for n points.
#include "derivatives/conflimits_storage.h"

#include <algorithm>
#include <cstddef>

#include "derivatives/estimate_operator.h"
#include "smoother/order_limits.h"
#include "smoother/state_space_smoother.h"

namespace flexfit::derivatives {

ConfLimitsAreas::ConfLimitsAreas(int n, int norder) : points(std::max(n, 0)), order(norder) {
  const std::size_t nn = static_cast<std::size_t>(points);
  // An order the smoother refuses needs no operators: the step refuses it before it looks at
  // them.
  if (norder >= 2 && norder <= smoother::kMaxNorder) {
    smoother.resize(smoother::state_space_smoother_size(points, norder));
    smoother_scratch.resize(smoother::state_space_prepare_work_size(points, norder));
    apply_scratch.resize(smoother::state_space_apply_work_size(points, norder));
    estimate.resize(estimate_operator_size(points, norder));
    wide_smoother.resize(smoother.size());
    wide_smoother_scratch.resize(smoother_scratch.size());
    wide_apply_scratch.resize(apply_scratch.size());
    wide_estimate.resize(estimate.size());
  }
  intervals.resize(nn);
  wide_intervals.resize(nn);
  // A block of rows in progress.
  const std::size_t block = nn * smoother::kSmootherBlock;
  row.resize(block);
  result.resize(block);
  wide_row.resize(block);
  wide_result.resize(block);
  v.resize(nn);
}

}  // namespace flexfit::derivatives
