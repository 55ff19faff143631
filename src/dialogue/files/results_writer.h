// results_writer.h - the results file of one analysis: its name, its header, one line a point.
#pragma once

#include <span>

#include "dialogue/state/program_state.h"
#include "textio/connections/connections.h"

namespace flexfit::dialogue {

enum class ResultsOutcome { written, name_refused };

// The columns of one analysis's results, indexed like its merged points (all of one length).
struct ResultsColumns {
  std::span<const double> x;
  std::span<const double> mean_y;
  std::span<const double> pred;
  std::span<const double> deriv;
  std::span<const double> half_widths;
};

// Whether an output name must be refused because writing it would overwrite the data file:
// the two 80-character fields are equal as texts, or they resolve (as the open resolves them:
// blanks trimmed, environment variables, links, directory prefixes) to one existing file.
bool names_the_data_file(std::span<const char> output_name, std::span<const char> data_name);

// Writes the header and the data lines of the results to `destination`: for order 0 the
// curve layout (X, mean Y, PRED, PRED - half-width, PRED + half-width), otherwise the
// derivative layout (X, DERIV, DERIV - half-width, DERIV + half-width); one free-form line of
// 24-column fields per merged point.
void write_results_lines(textio::Unit destination, int order, const ResultsColumns& results);

// Asks "Give the file name for output" into `output_name`. A name that names the data file is
// refused with the lines "ERROR:" and "output name is the same as the name of the data file",
// opening nothing. Otherwise the file is connected, written from its start (an older, longer
// file keeps nothing of its own) and closed.
ResultsOutcome write_results(std::span<const char> data_name, NameText& output_name, int order,
                             const ResultsColumns& results);

}  // namespace flexfit::dialogue
