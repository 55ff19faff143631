// intervals.cpp - the confidence-interval step: the interval routine's fits, then the t question.
#include "dialogue/intervals.h"

#include <algorithm>
#include <cstddef>

#include "derivatives/conflimits.h"
#include "math/domain_functions.h"
#include "textio/connections.h"
#include "textio/flexfit_layouts.h"
#include "textio/formatted_output.h"
#include "textio/free_form_input.h"
#include "textio/run_end.h"

namespace flexfit::dialogue {

double ask_t_value(std::span<const double> counts, int n, double df) {
  double observations = 0;
  for (int i = 0; i < n; ++i) {
    // Truncating after each addition keeps the running total whole: counts 3, 1 and 2 give 6
    // observations from three merged points.
    observations = math::truncate_whole(observations + counts[static_cast<std::size_t>(i)]);
  }
  // The residual degrees of freedom, to help the user look t up.
  const double residual_df = math::nearest_whole(observations - df);
  // The number shown is rounded and serves the prompt only: 20 observations with a DF of 4.3 leave
  // 15.7, shown as 16.
  textio::WRITEFORM(textio::kScreen, textio::kTPromptLayout,
                    {"Give the t value with ", residual_df, " DF"});
  double t = 0;  // a null answer keeps it
  textio::READLIST(textio::kKeyboard, {&t});
  return t;
}

void estimate_intervals(ProgramState& state) {
  const int n = state.points.n;
  const std::size_t count = static_cast<std::size_t>(n);
  const std::span<const double> x(state.points.x.data(), count);
  // This span views the state's own array, so the half-widths land there without a copy.
  const std::span<double> hw(state.results.half_widths.data(), count);
  derivatives::ConfLimitsAreas areas(n, state.norder);
  // Clears the first n entries, so no half-width of an earlier analysis remains among them.
  std::fill(hw.begin(), hw.end(), 0.0);
  // The variances must be in areas.own.v before form_half_widths reads them. This call also
  // precedes the question, so the prompt uses state.df as it stands after this step.
  derivatives::column_variances(x, state.df, n, state.norder,
                                std::span<const double>(state.points.w.data(), count), areas.own.v,
                                areas);
  const double t =
      ask_t_value(std::span<const double>(state.points.count.data(), count), n, state.df);
  math::Fault fault = math::Fault::none;
  derivatives::form_half_widths(areas.own.v, n, t, state.cv, hw, fault);
  if (fault != math::Fault::none) textio::REPORTERROR(math::report_code(fault));
}

}  // namespace flexfit::dialogue
