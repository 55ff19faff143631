// smooth_validation.h - what SMOOTH refuses, and the equal-spacing indicators of its bands.
#pragma once

#include <span>

namespace flexfit::smoother {

// SMOOTH's validation, in this order, setting ier as SMOOTH describes (1 to 7), or leaving it:
// n <= 2 norder + 1; norder outside 2..10; nvar < 1; spar < 0; a span shorter than the call
// needs (x, w, leverages n; y, fitted n * nvar; work smooth_work_size; spans_fit false for the
// caller's own further storage); then, to the end of the points, a weight not positive and
// finite (6) or an abscissa not finite or not above the one before it (5), the highest-numbered
// offending point deciding.
void validate_smooth(int n, int nvar, int norder, std::span<const double> x,
                     std::span<const double> w, std::span<const double> y,
                     std::span<const double> fitted, std::span<const double> leverages,
                     std::span<const double> work, bool spans_fit, double spar, int& ier);

// The equal-spacing indicator of the seed's validation, for n >= 2 abscissae: every gap within
// (x(n) - x(1)) * 1e-7 (single precision) of the mean gap, which lets the band builders form
// their per-interval blocks once. Gaps that differ by less than that still give different
// blocks: with gaps 1 +- 2e-5 the shortcut moves the fitted values by 5e-6.
bool equal_spacing_indicator(int n, std::span<const double> x);

// The indicator the program uses: every gap the same double, where the shortcut changes the
// blocks by no more than their rounding.
bool exactly_equal_spacing(int n, std::span<const double> x);

}  // namespace flexfit::smoother
