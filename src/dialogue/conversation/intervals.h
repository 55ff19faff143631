// intervals.h - the confidence-interval step of one analysis: the fits, the t question, the
// half-widths.
#pragma once

#include <span>

#include "analysis/analysis.h"
#include "dialogue/state/program_state.h"

namespace flexfit::dialogue {

// The t question, once the interval step's fits have left their DF in `df`: one screen line
// " Give the t value with " + the residual degrees of freedom, the nearest whole number (halves
// away from zero) to observations - df, in 6 columns with 2 decimals, + "   DF", where
// observations is the running sum of counts[0..n) cut to a whole number after each addition;
// then one number read from the keyboard by the free-form rules, 0 when the answer gives none.
// Input failures end the run through the text layer.
double ask_t_value(std::span<const double> counts, int n, double df);

// Runs the interval step of the analysis's fit, with the DF and CV of `state`: the variances of
// its estimates (at the fit's own SPAR, NaN after a refused fit), the t question, and the
// analysis's half-widths. An infinite variance ends the run with its report.
void estimate_intervals(ProgramState& state, analysis::Analysis& analysis);

}  // namespace flexfit::dialogue
