// flexfit_main.h - the whole program as a function, so it can run in-process.
#pragma once

#include "flexfit/flexfit.h"

namespace flexfit::dialogue {

// Runs the dialogue from the start-up screen to the end of the run, every analysis giving the
// derivative estimate `estimate`, and returns the exit status: textio::kNormalEndStatus after
// the normal end, textio::kFailedEndStatus after an error report or an end with a message.
int flexfit_main(Estimate estimate = Estimate::interpolant);

}  // namespace flexfit::dialogue
