// conflimits_fixture.cpp - an in-process run of the interval step with typed answers.
#include "conflimits_fixture.h"

#include <algorithm>

#include "textio/free_form_input.h"

namespace flexfit::derivatives::testing {

StepOutcome run_step(const IntervalStep& step, std::span<const double> x, std::span<const double> w,
                     std::span<const double> counts, int n, int norder, double df, double cv,
                     std::string_view keyboard) {
  StepOutcome out;
  out.hw.assign(static_cast<std::size_t>(std::max(n, 1)), kUntouched);
  out.df = df;
  textio::reset_text_layer();
  textio::capture_screen(&out.screen);
  textio::use_keyboard_bytes(keyboard);
  try {
    step(x, out.df, n, norder, cv, w, counts, out.hw);
    // Whatever the step left unread: the next line's number, if there is one.
    double next = 0;
    if (textio::READLIST(textio::kKeyboard, {&next}, true) == textio::ReadOutcome::normal) {
      out.rest_of_keyboard = std::to_string(next);
    }
  } catch (const textio::RunEnded&) {
    out.run_ended = true;
  }
  textio::reset_text_layer();
  return out;
}

}  // namespace flexfit::derivatives::testing
