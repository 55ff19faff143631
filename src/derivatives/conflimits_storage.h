// conflimits_storage.h - the arrays and work areas the interval step owns, fixed at 1000 points.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "derivatives/fitderiv.h"
#include "smoother/order_limits.h"
#include "smoother/smooth.h"

namespace flexfit::derivatives {

// Unit columns the interval step takes through its chain together (smoother/column_block.h):
// their independent chains interleaved let the processor overlap them.
inline constexpr int kColumnBlock = 8;

// Most merged points the interval step handles.
inline constexpr int kConfLimitsCapacity = 1000;

// Values of the step's own work area: enough for SMOOTH and for FITDERIV at full capacity.
// Orders above smoother::kMaxNorder never reach FITDERIV, since their fits are rejected first.
constexpr std::size_t conflimits_work_size() {
  std::size_t size = 0;
  for (int m = 2; m <= smoother::kMaxNorder; ++m) {
    size = std::max(size, smoother::smooth_work_size(kConfLimitsCapacity, m));
    size = std::max(size, fitderiv_work_size(kConfLimitsCapacity, m));
  }
  return size;
}

// Largest lower band of the smoother system: p = n - m rows by m + 1 columns.
constexpr int conflimits_band_size() {
  int size = 0;
  for (int m = 2; m <= smoother::kMaxNorder; ++m) {
    size = std::max(size, (kConfLimitsCapacity - m) * (m + 1));
  }
  return size;
}

// Values of the step's own wide area: enough for SMOOTH's wide path and the wide derivative
// step after it, at full capacity.
constexpr std::size_t conflimits_wide_size() {
  std::size_t size = 0;
  for (int m = 2; m <= smoother::kMaxNorder; ++m) {
    size = std::max(size, fitderiv_wide_size(kConfLimitsCapacity, m, 1));
  }
  return size;
}

using PointArray = std::array<double, kConfLimitsCapacity>;

// What every internal fit uses: the unit vector e, the smoothed column s, the leverages (never
// read), the differentiated column d, the sums V, the work area of SMOOTH and FITDERIV, and the
// wide area of SMOOTH with its mark.
struct ConfLimitsStorage {
  PointArray e;
  PointArray s;
  PointArray leverages;
  PointArray d;
  PointArray v;
  std::array<double, conflimits_work_size()> work;
  std::array<smoother::wide, conflimits_wide_size()> wide_area;
  smoother::WideMark mark;
};

// What the fast route keeps from its one search for every column: the factor of the system
// band at the final SPAR, the divided-difference coefficients of Q (row j = the m + 1
// coefficients over x(j..j+m)), the interpolation system of FITDERIV (coefficients, knots,
// factored band, in FITDERIV's own layout) with the knot interval of every point, and the
// blocks of columns in progress (smoother/column_block.h); after a wide search, the same in wide.
struct ConfLimitsFastStorage {
  using Block = std::array<double, kConfLimitsCapacity * kColumnBlock>;
  using WideBlock = std::array<smoother::wide, kConfLimitsCapacity * kColumnBlock>;
  std::array<double, conflimits_band_size()> factor;
  std::array<smoother::wide, conflimits_band_size()> wide_factor;
  std::array<smoother::wide, conflimits_band_size()> wide_differences;
  std::array<smoother::wide, fitderiv_work_size(kConfLimitsCapacity, smoother::kMaxNorder)>
      wide_interpolation;
  WideBlock wide_gamma;
  WideBlock wide_fitted;
  WideBlock wide_coefficients;
  std::array<double, conflimits_band_size()> differences;
  std::array<double, fitderiv_work_size(kConfLimitsCapacity, smoother::kMaxNorder)> interpolation;
  std::array<int, kConfLimitsCapacity> intervals;
  Block gamma;
  Block fitted;
  Block coefficients;
};

// The one instance of each, in static storage: nothing is allocated per call.
ConfLimitsStorage& conflimits_storage();
ConfLimitsFastStorage& conflimits_fast_storage();

}  // namespace flexfit::derivatives
