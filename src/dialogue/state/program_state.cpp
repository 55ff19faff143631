// program_state.cpp - the static instance of the program's state.
#include "dialogue/state/program_state.h"

#include <cstring>
#include <type_traits>

namespace flexfit::dialogue {

namespace {
ProgramState g_state;
}  // namespace

ProgramState& program_state() {
  return g_state;
}

void reset_program_state() {
  static_assert(std::is_trivially_copyable_v<ProgramState>);
  static_assert(static_cast<int>(Estimate::interpolant) == 0);
  // All-zero bytes are 0, 0.0 and NUL for every member; the texts are then blanked.
  std::memset(&g_state, 0, sizeof g_state);
  g_state.data_name.fill(' ');
  g_state.output_name.fill(' ');
  g_state.confirmation.fill(' ');
  g_state.interval_answer.fill(' ');
}

}  // namespace flexfit::dialogue
