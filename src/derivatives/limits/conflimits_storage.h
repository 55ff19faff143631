// conflimits_storage.h - the arrays and work areas of the interval step, sized from n by the
// caller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

#include "derivatives/estimates/estimate_operator.h"
#include "numeric/deep_float.h"
#include "numeric/double_double.h"
#include "numeric/order_limits.h"
#include "numeric/wide_float.h"
#include "smoother/fitted_spline/state_space_smoother.h"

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
      if (norder > 2) estimate.resize(estimate_operator_size(n, norder));  // z = e_j at 2
    }
    row.resize(nn * smoother::kSmootherBlock);
    result.resize(nn * smoother::kSmootherBlock);
    intervals.resize(nn);
  }
  std::vector<F> smoother, smoother_scratch, apply_scratch, estimate, row, result;
  std::vector<int> intervals;
};

// Everything the interval step works in, for n points and penalty order norder: the double
// operators and the sums V when the caller makes it, each wider type's operators (double-double,
// wide, deep, each taken where the one before cancels too much) the first time a row needs that
// type, so that data whose rows all hold in double never pay for the wider ones. Its size grows
// linearly with n.
struct ConfLimitsAreas {
  ConfLimitsAreas(int n, int norder);
  // Whether the areas serve n points at this penalty order.
  bool serve(int n, int norder) const { return n <= points && norder == order; }

  // The operators' areas in F, made on first use.
  template <class F>
  OperatorAreas<F>& tier() {
    if constexpr (std::is_same_v<F, double>) {
      return narrow;
    } else {
      std::optional<OperatorAreas<F>>& made = wider<F>();
      if (!made) made.emplace(points, order);
      return *made;
    }
  }
  // Whether a row has needed F since the areas were made.
  template <class F>
  bool made() {
    if constexpr (std::is_same_v<F, double>) {
      return true;
    } else {
      return wider<F>().has_value();
    }
  }

  int points;
  int order;
  OperatorAreas<double> narrow;
  std::vector<double> v;

 private:
  template <class F>
  std::optional<OperatorAreas<F>>& wider() {
    if constexpr (std::is_same_v<F, smoother::dd>) {
      return middle_;
    } else if constexpr (std::is_same_v<F, smoother::wide>) {
      return broad_;
    } else {
      static_assert(std::is_same_v<F, smoother::deep>);
      return deepest_;
    }
  }
  std::optional<OperatorAreas<smoother::dd>> middle_;
  std::optional<OperatorAreas<smoother::wide>> broad_;
  std::optional<OperatorAreas<smoother::deep>> deepest_;
};

}  // namespace flexfit::derivatives
