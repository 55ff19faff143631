// program_state.h - what the dialogue keeps for the whole run, in fixed-size static storage.
#pragma once

#include <array>

#include "flexfit/flexfit.h"

namespace flexfit::dialogue {

inline constexpr int kMaxRecords = 1000;
inline constexpr int kMaxYVariables = 10;
inline constexpr int kNameLength = 80;
inline constexpr int kAnswerLength = 3;

using NameText = std::array<char, kNameLength>;
using AnswerText = std::array<char, kAnswerLength>;

// The data set as read, once per run. Y is stored column after column: Y(i, j) is
// y[(j - 1) * kMaxRecords + (i - 1)].
struct DataTable {
  std::array<double, kMaxRecords> x;
  std::array<double, kMaxRecords * kMaxYVariables> y;
  int count;  // N, complete records read
};

// Everything the program holds from one analysis to the next. Every numeric item starts at 0,
// every text blank-filled. The points of an analysis and its work areas belong to the analysis
// itself (analysis/analysis.h), made afresh each time.
struct ProgramState {
  NameText data_name;
  int y_count;          // number of Y variables, as typed
  double missing_code;  // values at or below code + 1 are left out
  DataTable table;
  AnswerText confirmation;
  AnswerText interval_answer;

  int y_choice;  // column of the table to smooth, 1 = first Y
  int order;     // derivative order k
  int norder;    // k + 2
  int method;
  // SPAR and DF as the last fit or interval step left them (a search starts from that SPAR, a
  // null answer keeps either), and GCV and CV of the last fit.
  double spar;
  double df;
  double cv;
  double gcv;
  int ier;
  NameText output_name;
  // Which derivative estimate, and limits, every analysis of the run gives (the command line's
  // choice; all-zero bytes are Estimate::interpolant).
  Estimate estimate;
};

// The one instance, static storage. reset_program_state() puts it back to its starting
// contents (zeros, blank texts), as at the start of a run.
ProgramState& program_state();
void reset_program_state();

}  // namespace flexfit::dialogue
