// intervals.h - the confidence-interval step of one analysis, behind one call.
#pragma once

#include "dialogue/program_state.h"

namespace flexfit::dialogue {

// Runs the interval step for the current fit of `state` (merged points, DF, NORDER, CV):
// it asks the user for the t value itself and fills state.results.half_widths[0..n).
// DF may be changed by the step's own fits.
void estimate_intervals(ProgramState& state);

}  // namespace flexfit::dialogue
