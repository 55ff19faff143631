// conflimits_storage.h - the arrays and work areas of the interval step, sized from n by the
// caller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

#include "derivatives/estimates/estimate_operator.h"
#include "numeric/deep_float.h"
#include "numeric/double_double.h"
#include "numeric/order_limits.h"
#include "numeric/wide_float.h"
#include "smoother/fitted_spline/state_space_smoother.h"

namespace flexfit::derivatives {

// v's storage given back (v = {} would assign an empty list and keep it).
template <class T>
void give_back(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// The operators of one floating type and a block of rows in progress: the smoother matrix's
// (2 m^2 + 4 m + 3 values a point) with the scratch of forming and applying it, the estimate's
// (the interpolation system and the derivative weights). Made whole for n points and an order,
// or empty, for the interval step to make each area as it comes to need it.
template <class F>
struct OperatorAreas {
  OperatorAreas() = default;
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
  // Whether any area holds storage.
  bool resident() const {
    return smoother.capacity() + smoother_scratch.capacity() + apply_scratch.capacity() +
               estimate.capacity() + row.capacity() + result.capacity() + intervals.capacity() >
           0;
  }
  // Every area given back.
  void release() { *this = OperatorAreas(); }

  std::vector<F> smoother, smoother_scratch, apply_scratch, estimate, row, result;
  std::vector<int> intervals;
};

// Everything the interval step works in, for n points and penalty order norder: the sums V, made
// with the areas, and each type's operators (double, then double-double, wide and deep, each
// taken where the one before cancels too much), made by the step when it first needs that type
// and given back when that type's rows are done, so that the areas hold V alone between steps,
// data whose rows all hold in double never pay for the wider types beyond the probe of a few
// rows, and the rows hold one type's areas at a time (conflimits.cpp). Its size grows linearly
// with n.
struct ConfLimitsAreas {
  ConfLimitsAreas(int n, int norder);
  // Whether the areas serve n points at this penalty order.
  bool serve(int n, int norder) const { return n <= points && norder == order; }

  // What a type's areas are made for: the probe's few rows (conflimits.cpp), or the rows whose
  // V it forms.
  enum class Use { probe, rows };
  // The operators' areas in F, empty until the step makes them; make notes the use.
  template <class F>
  OperatorAreas<F>& tier() {
    return std::get<OperatorAreas<F>>(tiers_);
  }
  template <class F>
  OperatorAreas<F>& make(Use use) {
    (use == Use::rows ? for_rows_ : for_probe_)[index<F>()] = true;
    return tier<F>();
  }
  // Whether the step has made F's areas for this use since these areas were made.
  template <class F>
  bool made(Use use) const {
    return (use == Use::rows ? for_rows_ : for_probe_)[index<F>()];
  }
  // Whether F's areas hold storage now.
  template <class F>
  bool resident() const {
    return std::get<OperatorAreas<F>>(tiers_).resident();
  }
  // Every type's areas given back (V stays).
  void release_operators() {
    std::apply([](auto&... t) { (t.release(), ...); }, tiers_);
  }

  int points;
  int order;
  std::vector<double> v;

 private:
  template <class F>
  static constexpr int index() {
    if constexpr (std::is_same_v<F, double>) {
      return 0;
    } else if constexpr (std::is_same_v<F, smoother::dd>) {
      return 1;
    } else if constexpr (std::is_same_v<F, smoother::wide>) {
      return 2;
    } else {
      static_assert(std::is_same_v<F, smoother::deep>);
      return 3;
    }
  }
  std::tuple<OperatorAreas<double>, OperatorAreas<smoother::dd>, OperatorAreas<smoother::wide>,
             OperatorAreas<smoother::deep>>
      tiers_;
  bool for_probe_[4] = {}, for_rows_[4] = {};
};

}  // namespace flexfit::derivatives
