// rounding_unit.h - the rounding unit of each floating type the estimates and limits use.
#pragma once

#include "numeric/deep_float.h"
#include "numeric/double_double.h"
#include "numeric/wide_float.h"

namespace flexfit::derivatives {

// The unit in which errors of the derivative step and of the interval step's rows are counted
// (double-double's is that of its 104 reliable bits).
template <class F>
struct RoundingUnit;
template <>
struct RoundingUnit<double> {
  static constexpr double value = 0x1p-53;
};
template <>
struct RoundingUnit<smoother::dd> {
  static constexpr double value = 0x1p-104;
};
template <>
struct RoundingUnit<smoother::wide> {
  static constexpr double value = 0x1p-113;
};
template <int Bits>
struct RoundingUnit<smoother::FixedMpfr<Bits>> {
  static constexpr double value = [] {
    double u = 1;
    for (int i = 0; i < Bits; ++i) u /= 2;
    return u;
  }();
};
template <class F>
inline constexpr double kRoundingUnit = RoundingUnit<F>::value;

}  // namespace flexfit::derivatives
