// flexfit_main.cpp - the program entry as a function.
#include "dialogue/flexfit_main.h"

#include "textio/run_end.h"

namespace flexfit::dialogue {

int flexfit_main() {
  try {
    textio::ENDRUN(std::nullopt);
  } catch (const textio::RunEnded&) {
  }
  return 0;
}

}  // namespace flexfit::dialogue
