// conflimits_half_widths.cpp - the t prompt and the half-widths, once the column sums are known.
#include "derivatives/conflimits_half_widths.h"

#include <cstddef>

#include "textio/flexfit_layouts.h"
#include "textio/formatted_output.h"
#include "textio/free_form_input.h"
#include "textio/math_functions.h"

namespace flexfit::derivatives {

void form_half_widths(std::span<const double> v, double df, int n, double cv,
                      std::span<const double> counts, std::span<double> hw) {
  const auto at = [](int i) { return static_cast<std::size_t>(i); };

  // Step 3: the number of observations behind the points.
  double observations = 0;
  for (int i = 0; i < n; ++i) observations = textio::truncate_whole(observations + counts[at(i)]);

  // Step 4: the residual degrees of freedom, to help the user look t up.
  const double residual_df = textio::nearest_whole(observations - df);
  textio::WRITEFORM(textio::kScreen, textio::kTPromptLayout,
                    {"Give the t value with ", residual_df, " DF"});

  // Step 5: a null answer keeps t at 0.
  double t = 0;
  textio::READLIST(textio::kKeyboard, {&t});

  // Step 6: the square roots by the power function, with its domain rules.
  for (int i = 0; i < n; ++i) {
    hw[at(i)] = textio::checked_pow(v[at(i)], 0.5) * t * textio::checked_pow(cv, 0.5);
  }
}

}  // namespace flexfit::derivatives
