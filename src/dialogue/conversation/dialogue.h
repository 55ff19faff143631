// dialogue.h - the conversation from the start-up screen to the end of the run.
#pragma once

#include "dialogue/state/program_state.h"

namespace flexfit::dialogue {

// One analysis on the loaded data set, from "Which Y variable (1,2,...) do you want" to the
// written results file: Y variable, merged points, derivative order, method, the fit, the
// three result lines and the pause, the estimate, the smoother's message, the interval question
// and the results file, through one analysis of the analysis layer. The estimate and its limits
// are the interpolant's or the fitted spline's own, as state.estimate says; the questions, the
// screen and the file's layout are the same for both. Ends the run with "Order
// too large" for an order outside 0..16. After a rejected fit (any nonzero smoother code) or a
// failed derivative evaluation, the values that describe no fit (PRED, and DERIV) are not a
// number.
void run_analysis(ProgramState& state);

// The whole dialogue on the state as reset_program_state() leaves it. Never returns: every
// end of the run goes through ENDRUN or the error report (RunEnded is thrown).
[[noreturn]] void run_dialogue(ProgramState& state);

}  // namespace flexfit::dialogue
