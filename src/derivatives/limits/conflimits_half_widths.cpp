// conflimits_half_widths.cpp - the half-widths, once the column sums are known and t is given.
#include "derivatives/limits/conflimits_half_widths.h"

#include <cstddef>

namespace flexfit::derivatives {

void form_half_widths(std::span<const double> v, int n, double t, double cv, std::span<double> hw,
                      math::Fault& fault) {
  // The square roots by the power function, with its domain rules; no point, no root.
  if (n <= 0) return;
  const double root_cv = math::checked_pow(cv, 0.5, fault);
  for (int i = 0; i < n && fault == math::Fault::none; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const double root_v = math::checked_pow(v[at], 0.5, fault);
    if (fault != math::Fault::none) return;
    hw[at] = root_v * t * root_cv;
  }
}

}  // namespace flexfit::derivatives
