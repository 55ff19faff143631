// intervals.cpp - the confidence-interval step: the analysis's fits, the t question, the limits.
#include "dialogue/conversation/intervals.h"

#include <cstddef>
#include <string_view>

#include "math/domain_functions.h"
#include "textio/connections/connections.h"
#include "textio/connections/run_end.h"
#include "textio/input/free_form_input.h"
#include "textio/output/flexfit_layouts.h"
#include "textio/output/formatted_output.h"
#include "textio/output/list_output.h"

namespace flexfit::dialogue {

double ask_t_value(std::span<const double> counts, int n, double df) {
  double observations = 0;
  for (int i = 0; i < n; ++i) {
    observations = math::truncate_whole(observations + counts[static_cast<std::size_t>(i)]);
  }
  // The residual degrees of freedom, to help the user look t up.
  const double residual_df = math::nearest_whole(observations - df);
  textio::WRITEFORM(textio::kScreen, textio::kTPromptLayout,
                    {"Give the t value with ", residual_df, " DF"});
  double t = 0;  // a null answer keeps it
  textio::READLIST(textio::kKeyboard, {&t});
  return t;
}

void estimate_intervals(ProgramState& state, analysis::Analysis& analysis) {
  // Rows no precision forms within their bound leave NaN limits, which the results file shows.
  if (!analysis.prepare_limits()) {
    textio::WRITELIST(textio::kScreen,
                      {std::string_view("Limits beyond every precision: written as NaN")});
  }
  const double t = ask_t_value(analysis.points().counts, analysis.points().n(), state.df);
  const math::Fault fault = analysis.form_limits(t, state.cv);
  if (fault != math::Fault::none) textio::REPORTERROR(math::report_code(fault));
}

}  // namespace flexfit::dialogue
