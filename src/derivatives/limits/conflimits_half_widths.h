// conflimits_half_widths.h - the half-widths, once the column sums are known and t is given.
#pragma once

#include <span>

#include "math/domain_functions.h"

namespace flexfit::derivatives {

// Step 6 of the interval step: hw[i] = v[i]^0.5 * t * cv^0.5, in that order, for i < n, by the
// power function with its domain rules. A NaN v[i] or cv gives a NaN half-width; an infinite
// one stops the loop at that point with `fault` set (beyond_range), hw[i..n) untouched.
void form_half_widths(std::span<const double> v, int n, double t, double cv, std::span<double> hw,
                      math::Fault& fault);

}  // namespace flexfit::derivatives
