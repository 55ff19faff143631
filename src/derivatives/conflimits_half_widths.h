// conflimits_half_widths.h - the t prompt and the half-widths, once the column sums are known.
#pragma once

#include <span>

namespace flexfit::derivatives {

// Steps 3 to 6 of the interval step, for n points whose sums v[0..n) are formed:
// the number of observations (running sum of the counts cut to a whole number after each
// addition); one screen line
// " Give the t value with " + nearest whole of (observations - df), halves away from zero, in 6
// columns with 2 decimals + "   DF"; one number t read from the keyboard by the free-form rules,
// t being 0 when the answer gives none; then hw[i] = v[i]^0.5 * t * cv^0.5 in that order.
// A NaN v[i] or cv gives a NaN half-width without a report. Input failures end the run through
// the text layer (hw is then left as it was). n <= 0: the prompt is written, t is read and hw
// is untouched.
void form_half_widths(std::span<const double> v, double df, int n, double cv,
                      std::span<const double> counts, std::span<double> hw);

}  // namespace flexfit::derivatives
