// dialogue.cpp - the dialogue: data set once, then one analysis after another.
#include "dialogue/dialogue.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

#include "derivatives/fitderiv.h"
#include "dialogue/data_reader.h"
#include "dialogue/intervals.h"
#include "dialogue/results_writer.h"
#include "dialogue/smoother_messages.h"
#include "dialogue/startup_screen.h"
#include "dialogue/yes_answer.h"
#include "math/domain_functions.h"
#include "smoother/search_fault.h"
#include "smoother/smooth.h"
#include "textio/connections.h"
#include "textio/flexfit_layouts.h"
#include "textio/formatted_output.h"
#include "textio/free_form_input.h"
#include "textio/list_output.h"
#include "textio/run_end.h"

namespace flexfit::dialogue {

namespace {

using textio::kKeyboard;
using textio::kScreen;

constexpr int kHighestOrder = 16;  // NORDER 18, the most the derivative evaluation is sized for
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

void say(std::string_view text) {
  textio::WRITELIST(kScreen, {text});
}

void ask_integer(std::string_view prompt, int& value) {
  say(prompt);
  textio::READLIST(kKeyboard, {textio::ListItem(&value)});
}

void ask_number(std::string_view prompt, double& value) {
  say(prompt);
  textio::READLIST(kKeyboard, {textio::ListItem(&value)});
}

// Asks again, without limit, until the number names one of the Y variables.
void ask_y_variable(ProgramState& s) {
  for (;;) {
    ask_integer("Which Y variable (1,2,...) do you want", s.y_choice);
    if (s.y_choice >= 1 && s.y_choice <= s.y_count) return;
    say("Invalid choice; try again");
  }
}

void ask_method(ProgramState& s) {
  for (;;) {
    say("Smoothing method:  1  ...  fixed value of SPAR");
    say("                   2  ...  fixed value of DF");
    say("                   3  ...  SPAR optimizes GCV criterion");
    say("                   4  ...  SPAR optimizes  CV criterion");
    ask_integer("Give the number of the chosen method", s.method);
    if (s.method >= 1 && s.method <= 4) return;
    say("Invalid choice; try again");
  }
}

void fill_not_a_number(std::span<double> values) {
  std::fill(values.begin(), values.end(), kNotANumber);
}

void fit_and_derive(ProgramState& s) {
  const int n = s.points.n;
  auto& p = s.points;
  auto& r = s.results;
  const std::span<const double> x(p.x.data(), n);

  s.ier = 0;
  smoother::SMOOTH(n, 1, s.norder, x, std::span<const double>(p.w.data(), n),
                   std::span<const double>(p.mean_y.data(), n), std::span<double>(r.pred.data(), n),
                   std::span<double>(r.leverages.data(), n), s.gcv, s.cv, s.df, s.spar,
                   static_cast<double>(n), s.work, s.method, 0, s.ier, s.wide_area, s.wide_mark);
  // A domain failure of the search ends the run with its report, before the results are shown.
  const math::Fault fault = smoother::search_fault_of(s.ier);
  if (fault != math::Fault::none) textio::REPORTERROR(math::report_code(fault));

  textio::WRITEFORM(kScreen, textio::kDfCvLayout, {"Smoother DF = ", s.df});
  textio::WRITEFORM(kScreen, textio::kSparLayout, {"Smoother SPAR = ", s.spar});
  textio::WRITEFORM(kScreen, textio::kDfCvLayout, {"Smoother CV = ", s.cv});
  textio::PAUSE("Press <RETURN> to continue");

  // A rejected request leaves PRED describing no fit of this analysis.
  if (s.ier != 0) fill_not_a_number(std::span<double>(r.pred.data(), n));
  int derive_ier = 0;
  derivatives::FITDERIV(n, n, 1, s.norder, s.order, x, std::span<const double>(r.pred.data(), n), x,
                        std::span<double>(r.deriv.data(), n), s.work, derive_ier, s.wide_area,
                        s.wide_mark);
  if (s.ier != 0 || derive_ier != 0) fill_not_a_number(std::span<double>(r.deriv.data(), n));

  if (const auto message = smoother_message(s.ier)) say(*message);
}

}  // namespace

void run_analysis(ProgramState& s) {
  std::fill(s.results.half_widths.begin(), s.results.half_widths.end(), 0.0);
  ask_y_variable(s);
  prepare_points(s.y_choice, s.missing_code, s.table, s.scratch, s.points);

  ask_integer("Give the order (0,1,...) of the derivative wanted", s.order);
  // Tested before NORDER is formed, so no answer can overflow k + 2.
  if (s.order < 0 || s.order > kHighestOrder) textio::ENDRUN("Order too large");
  s.norder = s.order + 2;

  ask_method(s);
  if (s.method == 1) {
    ask_number("Give value of SPAR", s.spar);
  } else if (s.method == 2) {
    ask_number("Give value of DF", s.df);
  } else {
    s.df = static_cast<double>(s.points.n - 2);
  }

  fit_and_derive(s);

  for (;;) {
    say("Do you want to estimate confidence intervals?");
    textio::READTEXT(kKeyboard, kAnswerLength, s.interval_answer);
    if (is_yes(s.interval_answer)) estimate_intervals(s);
    if (write_results(s.data_name, s.output_name, s.order, s.points, s.results) ==
        ResultsOutcome::written) {
      return;
    }
  }
}

void run_dialogue(ProgramState& s) {
  show_startup_screen();

  say("Give the name of the data file");
  textio::READTEXT(kKeyboard, kNameLength, s.data_name);
  textio::OPENFILE(textio::kDataFile, std::string_view(s.data_name.data(), s.data_name.size()));

  ask_integer("How many dependent variables in the file", s.y_count);
  if (s.y_count > kMaxYVariables) textio::ENDRUN("Error; no more than 10 y variables allowed");
  ask_number("Give the numerical code for a missing value", s.missing_code);

  load_data_set(s.y_count, s.table, s.confirmation);

  for (;;) {
    run_analysis(s);
    say("Do you want to continue with the same");
    say("data set?");
    textio::READTEXT(kKeyboard, kAnswerLength, s.confirmation);
    if (!is_yes(s.confirmation)) {
      textio::CLOSEFILE(textio::kDataFile);
      textio::ENDRUN(std::nullopt);
    }
  }
}

}  // namespace flexfit::dialogue
