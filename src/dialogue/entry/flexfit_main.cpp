// flexfit_main.cpp - the program entry as a function.
#include "dialogue/entry/flexfit_main.h"

#include "dialogue/conversation/dialogue.h"
#include "dialogue/state/program_state.h"
#include "textio/connections/run_end.h"

namespace flexfit::dialogue {

int flexfit_main(Estimate estimate) {
  reset_program_state();
  program_state().estimate = estimate;
  try {
    run_dialogue(program_state());
  } catch (const textio::RunEnded& end) {
    return end.status;
  }
}

}  // namespace flexfit::dialogue
