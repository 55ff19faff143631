// dialogue.cpp - the dialogue: data set once, then one analysis after another.
#include "dialogue/dialogue.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/analysis.h"
#include "analysis/smoother_messages.h"
#include "analysis/spline_estimate.h"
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

analysis::Criteria criteria_of(const ProgramState& s) {
  return {s.spar, s.df, s.gcv, s.cv};
}

// The spline's estimate of the analysis, with limits for t, in place of `spline`; its failure,
// if any, on the screen, unless `spline` had said it already.
void spline_estimate(const ProgramState& s, const analysis::Analysis& a, std::optional<double> t,
                     analysis::SplineAtPoints& spline) {
  analysis::SplineAtPoints made = analysis::spline_at_points(a, criteria_of(s), s.order, t);
  if (made.failure && made.failure != spline.failure) say(*made.failure);
  spline = std::move(made);
}

// SMOOTH through the analysis, the three result lines and the pause, the estimate (the
// interpolant's in the analysis, or the spline's in `spline`), and the smoother's message. A
// refused fit, or a failed estimate, leaves values that describe no fit (not a number); a domain
// failure of the search, or results beyond the double range, end the run with its report.
void fit_and_derive(ProgramState& s, analysis::Analysis& a, analysis::SplineAtPoints& spline) {
  analysis::Criteria c = criteria_of(s);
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

  if (const auto message = analysis::smoother_message(s.ier)) say(*message);
  if (s.estimate == Estimate::spline) {
    spline_estimate(s, a, std::nullopt, spline);
  } else if (const int derived = a.derive(s.order);
             derived == analysis::Analysis::kEstimateBeyondPrecision) {
    say("Derivative beyond every precision: written as NaN");
  } else if (derived == analysis::kEstimateBeyondRange) {
    textio::REPORTERROR(math::report_code(math::Fault::beyond_range));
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
  analysis::SplineAtPoints spline;
  fit_and_derive(s, a, spline);

  // The half-widths stay 0 until intervals are asked for, and then keep the last ones formed.
  const bool interpolant = s.estimate == Estimate::interpolant;
  for (;;) {
    say("Do you want to estimate confidence intervals?");
    textio::READTEXT(kKeyboard, kAnswerLength, s.interval_answer);
    if (is_yes(s.interval_answer)) {
      if (interpolant) {
        estimate_intervals(s, a);
      } else {
        spline_estimate(s, a, ask_t_value(a.points().counts, a.points().n(), s.df), spline);
      }
    }
    const ResultsColumns results{a.points().x, a.points().y, a.fitted(),
                                 interpolant ? a.estimate() : spline.estimate,
                                 interpolant ? a.half_widths() : spline.half_widths};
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
