// conflimits_storage.cpp - the interval step's arrays and work areas, sized for n points.
#include "derivatives/conflimits_storage.h"

#include <algorithm>
#include <cstddef>

#include "derivatives/fitderiv.h"
#include "smoother/work_area.h"

namespace flexfit::derivatives {

ConfLimitsAreas::ConfLimitsAreas(int n, int norder) : points(std::max(n, 0)), order(norder) {
  const std::size_t nn = static_cast<std::size_t>(points);
  const int m = norder;
  // A fit of too few points, or of an order SMOOTH refuses, needs no bands: SMOOTH refuses it
  // before it looks at the areas.
  const std::size_t band =
      points > m && m >= 0 ? (nn - static_cast<std::size_t>(m)) * static_cast<std::size_t>(m + 1)
                           : 0;
  const std::size_t interpolation = m >= 0 ? fitderiv_work_size(points, m) : 0;
  const std::size_t block = nn * static_cast<std::size_t>(kColumnBlock);

  own.e.resize(nn);
  own.s.resize(nn);
  own.leverages.resize(nn);
  own.d.resize(nn);
  own.v.resize(nn);
  own.work.resize(std::max(smoother::smooth_work_size(points, m), interpolation));
  if (m >= 0) own.wide_area.resize(fitderiv_wide_size(points, m, 1));

  fast.factor.resize(band);
  fast.wide_factor.resize(band);
  fast.wide_differences.resize(band);
  fast.differences.resize(band);
  fast.wide_interpolation.resize(interpolation);
  fast.interpolation.resize(interpolation);
  fast.intervals.resize(nn);
  fast.wide_gamma.resize(block);
  fast.wide_fitted.resize(block);
  fast.wide_coefficients.resize(block);
  fast.gamma.resize(block);
  fast.fitted.resize(block);
  fast.coefficients.resize(block);
}

}  // namespace flexfit::derivatives
