// conflimits_storage.cpp - the interval step's arrays and work areas, sized for n points.
#include "derivatives/limits/conflimits_storage.h"

namespace flexfit::derivatives {

ConfLimitsAreas::ConfLimitsAreas(int n, int norder)
    : points(std::max(n, 0)), order(norder), v(static_cast<std::size_t>(points)) {}

}  // namespace flexfit::derivatives
