// dialogue.cpp - the dialogue: data set once, then one analysis after another.
#include "dialogue/dialogue.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "analysis/analysis.h"
#include "analysis/smoother_messages.h"
#include "dialogue/data_reader.h"
#include "dialogue/intervals.h"
#include "dialogue/results_writer.h"
#include "dialogue/startup_screen.h"
#include "dialogue/yes_answer.h"
#include "math/domain_functions.h"
#include "smoother/search_fault.h"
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

constexpr int kHighestOrder = 16;  // NORDER 18; the smoother refuses every order above 8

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

// SMOOTH through the analysis, the three result lines and the pause, the estimate, and the
// smoother's message. A refused fit, or a failed estimate, leaves values that describe no fit
// (not a number); a domain failure of the search, or results beyond the double range, end the
// run with its report.
void fit_and_derive(ProgramState& s, analysis::Analysis& a) {
  analysis::Criteria c{s.spar, s.df, s.gcv, s.cv};
  s.ier = a.fit(s.method, c);
  s.spar = c.spar;
  s.df = c.df;
  s.gcv = c.gcv;
  s.cv = c.cv;
  const math::Fault fault = smoother::search_fault_of(s.ier);
  if (fault != math::Fault::none) textio::REPORTERROR(math::report_code(fault));

  textio::WRITEFORM(kScreen, textio::kDfCvLayout, {"Smoother DF = ", s.df});
  textio::WRITEFORM(kScreen, textio::kSparLayout, {"Smoother SPAR = ", s.spar});
  textio::WRITEFORM(kScreen, textio::kDfCvLayout, {"Smoother CV = ", s.cv});
  textio::PAUSE("Press <RETURN> to continue");

  const int derived = a.derive(s.order);
  if (derived == analysis::kEstimateBeyondRange) {
    textio::REPORTERROR(math::report_code(math::Fault::beyond_range));
  }
  if (const auto message = analysis::smoother_message(s.ier)) say(*message);
  if (derived == analysis::Analysis::kEstimateBeyondPrecision) {
    say("Derivative beyond every precision: written as NaN");
  }
}

}  // namespace

void run_analysis(ProgramState& s) {
  ask_y_variable(s);
  analysis::Points points = prepare_points(s.y_choice, s.missing_code, s.table);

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
    s.df = static_cast<double>(points.n() - 2);
  }

  analysis::Analysis a(std::move(points), s.norder);
  fit_and_derive(s, a);

  // The half-widths stay 0 until intervals are asked for, and then keep the last ones formed.
  for (;;) {
    say("Do you want to estimate confidence intervals?");
    textio::READTEXT(kKeyboard, kAnswerLength, s.interval_answer);
    if (is_yes(s.interval_answer)) estimate_intervals(s, a);
    const ResultsColumns results{a.points().x, a.points().y, a.fitted(), a.estimate(),
                                 a.half_widths()};
    if (write_results(s.data_name, s.output_name, s.order, results) == ResultsOutcome::written) {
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
