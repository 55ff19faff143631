// program_state.h - every item the dialogue owns, in fixed-size static storage.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "derivatives/fitderiv.h"
#include "smoother/order_limits.h"
#include "smoother/smooth.h"

namespace flexfit::dialogue {

inline constexpr int kMaxRecords = 1000;
inline constexpr int kMaxYVariables = 10;
inline constexpr int kNameLength = 80;
inline constexpr int kAnswerLength = 3;
inline constexpr int kMaxNorderDerive = 18;  // derivative order 16 is the highest asked

// The work area shared by SMOOTH and FITDERIV: big enough for either at full capacity.
constexpr std::size_t shared_work_size() {
  std::size_t size = 0;
  for (int m = 2; m <= smoother::kMaxNorder; ++m) {
    size = std::max(size, smoother::smooth_work_size(kMaxRecords, m));
  }
  for (int k = 2; k <= kMaxNorderDerive; ++k) {
    size = std::max(size, derivatives::fitderiv_work_size(kMaxRecords, k));
  }
  return size;
}

// The wide area shared by SMOOTH and FITDERIV: big enough for the wide fit and the wide
// derivative step that follows it, at full capacity (orders above smoother::kMaxNorder never fit).
constexpr std::size_t shared_wide_size() {
  std::size_t size = 0;
  for (int m = 2; m <= smoother::kMaxNorder; ++m) {
    size = std::max(size, derivatives::fitderiv_wide_size(kMaxRecords, m, 1));
  }
  return size;
}

using NameText = std::array<char, kNameLength>;
using AnswerText = std::array<char, kAnswerLength>;

// The data set as read, once per run. Y is stored column after column: Y(i, j) is
// y[(j - 1) * kMaxRecords + (i - 1)].
struct DataTable {
  std::array<double, kMaxRecords> x;
  std::array<double, kMaxRecords * kMaxYVariables> y;
  int count;  // N, complete records read
};

// The merged points of the current analysis; only the first n belong to it.
struct MergedPoints {
  int n;
  std::array<double, kMaxRecords> x;       // strictly ascending
  std::array<double, kMaxRecords> mean_y;  // mean of the usable Y at each X
  std::array<double, kMaxRecords> w;       // variance factor of the mean: 1 / count
  std::array<double, kMaxRecords> count;   // number of observations merged
};

// Scratch of the preparation: the usable observations and the sort scratch.
struct PreparationScratch {
  std::array<double, kMaxRecords> x;
  std::array<double, kMaxRecords> y;
  std::array<double, kMaxRecords> sort_work;
  std::array<int, kMaxRecords> sort_index;
};

// Per-point results of the current analysis, indexed like the merged points.
struct PointResults {
  std::array<double, kMaxRecords> pred;
  std::array<double, kMaxRecords> leverages;
  std::array<double, kMaxRecords> deriv;
  std::array<double, kMaxRecords> half_widths;
};

// Everything the program holds. Every numeric item starts at 0, every text blank-filled.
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
  double spar;
  double df;
  double cv;
  double gcv;
  int ier;
  MergedPoints points;
  PreparationScratch scratch;
  PointResults results;
  std::array<double, shared_work_size()> work;
  // Kept apart from the work area, which FITDERIV uses as scratch: the wide path's storage and
  // the mark that ties it to the last fit.
  std::array<smoother::wide, shared_wide_size()> wide_area;
  smoother::WideMark wide_mark;
  NameText output_name;
};

// The one instance, static storage. reset_program_state() puts it back to its starting
// contents (zeros, blank texts), as at the start of a run.
ProgramState& program_state();
void reset_program_state();

}  // namespace flexfit::dialogue
