// intervals.cpp - the confidence-interval step: the one place that calls the interval routine.
#include "dialogue/intervals.h"

namespace flexfit::dialogue {

void estimate_intervals(ProgramState& state) {
  // Not wired yet: the interval routine has not landed. Half-widths stay zero.
  (void)state;
}

}  // namespace flexfit::dialogue
