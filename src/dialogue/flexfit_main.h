// flexfit_main.h - the whole program as a function, so it can run in-process.
#pragma once

namespace flexfit::dialogue {

// Runs the dialogue from the start-up screen to the end of the run. Always returns 0, the
// exit status of every end.
int flexfit_main();

}  // namespace flexfit::dialogue
