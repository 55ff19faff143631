// results_writer.cpp - asking for the output name, refusing the data file, writing the lines.
#include "dialogue/files/results_writer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "textio/files/same_file.h"
#include "textio/input/free_form_input.h"
#include "textio/output/flexfit_layouts.h"
#include "textio/output/formatted_output.h"
#include "textio/output/list_output.h"

namespace flexfit::dialogue {

namespace {

// The view covers the whole field, trailing blanks included, and borrows its characters.
std::string_view as_text(std::span<const char> field) {
  return {field.data(), field.size()};
}

// Texts of different lengths compare as if the shorter were blank-filled.
bool equal_blank_filled(std::string_view a, std::string_view b) {
  // Running to the longer length makes "a" equal "a  ", while "data" and "data.txt" differ at
  // index 4, blank against dot.
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char ca = i < a.size() ? a[i] : ' ';
    const char cb = i < b.size() ? b[i] : ' ';
    if (ca != cb) return false;
  }
  return true;
}

}  // namespace

bool names_the_data_file(std::span<const char> output_name, std::span<const char> data_name) {
  // Equal texts settle the matter without asking about files; the second test catches two
  // different spellings of one existing file.
  return equal_blank_filled(as_text(output_name), as_text(data_name)) ||
         textio::same_existing_file(as_text(output_name), as_text(data_name));
}

void write_results_lines(textio::Unit destination, int order, const ResultsColumns& r) {
  if (order == 0) {
    textio::WRITEFORM(destination, textio::kCurveHeaderLayout, {"X Y PRED LOWER  UPPER"});
    // x alone sets the number of lines. The other columns are indexed without a check, so each one
    // used must be at least as long.
    for (std::size_t i = 0; i < r.x.size(); ++i) {
      // The limits are formed here from the half-width: a prediction of 2.5 with half-width 0.4
      // gives 2.1 and 2.9.
      textio::WRITELIST(destination, {r.x[i], r.mean_y[i], r.pred[i], r.pred[i] - r.half_widths[i],
                                      r.pred[i] + r.half_widths[i]});
    }
  } else {
    textio::WRITEFORM(destination, textio::kDerivativeHeaderLayout, {"X DERIV LOWER  UPPER"});
    for (std::size_t i = 0; i < r.x.size(); ++i) {
      // For a nonzero order the same half-widths are taken around the derivative: -1.0 with 0.25
      // gives -1.25 and -0.75.
      textio::WRITELIST(destination, {r.x[i], r.deriv[i], r.deriv[i] - r.half_widths[i],
                                      r.deriv[i] + r.half_widths[i]});
    }
  }
}

ResultsOutcome write_results(std::span<const char> data_name, NameText& output_name, int order,
                             const ResultsColumns& results) {
  textio::WRITELIST(textio::kScreen, {"Give the file name for output"});
  textio::READTEXT(textio::kKeyboard, kNameLength, output_name);
  // This test has to come before OPENFILE, because the results are written from the start of the
  // file. A refusal does not ask again: it returns to the caller, with the refused name still in
  // output_name.
  if (names_the_data_file(output_name, data_name)) {
    textio::WRITELIST(textio::kScreen, {"ERROR:"});
    textio::WRITELIST(textio::kScreen, {"output name is the same as the name of the data file"});
    return ResultsOutcome::name_refused;
  }
  textio::OPENFILE(textio::kResultsFile, as_text(output_name));
  write_results_lines(textio::kResultsFile, order, results);
  // Each call opens and closes the same connection, so it is free again for the next results file.
  textio::CLOSEFILE(textio::kResultsFile);
  return ResultsOutcome::written;
}

}  // namespace flexfit::dialogue
