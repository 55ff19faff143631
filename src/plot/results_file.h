// results_file.h - reading a results file of flexfit: its layout and one row per merged point.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace flexfit::plot {

enum class ResultsLayout {
  curve,       // X Y PRED LOWER UPPER
  derivative,  // X DERIV LOWER UPPER
};

// One line of numbers. `estimate` is PRED or DERIV; `y` is NaN in the derivative layout.
struct ResultsRow {
  double x = 0;
  double y = 0;
  double estimate = 0;
  double lower = 0;
  double upper = 0;
};

struct ResultsTable {
  ResultsLayout layout = ResultsLayout::curve;
  std::vector<ResultsRow> rows;
};

// Reads the whole text of a results file. The header line (its words X Y PRED LOWER UPPER or
// X DERIV LOWER UPPER) tells the layout; every further line is cut into fields of 24 columns
// (a value may fill its field and touch the next), as many as the header names. A field holds
// one number by the free-form rules (E or D exponents) or nan, -nan, inf, -inf. Line ends LF or
// CR LF; trailing blanks and blank lines are passed over. Throws PlotError, naming `name`, for
// a header not recognised and a line that does not parse or holds another count of values.
// These are the reading rules the Python module shares.
ResultsTable parse_results_lines(std::string_view text, std::string_view name);

// parse_results_lines, and a table that can be drawn: PlotError also for no point at all and
// for a rejected fit (every estimate nan).
ResultsTable parse_results(std::string_view text, std::string_view name);

// More bytes than any results file holds (1000 lines of at most 122 bytes): a file this long is
// refused unread (the Python module too).
inline constexpr std::size_t kMaxResultsFileBytes = 1 << 20;

// The PlotError for a file `name` longer than kMaxResultsFileBytes.
[[noreturn]] void refuse_too_long(std::string_view name);

// Reads the file `name` (opened read-only) and parses it. Throws PlotError when it cannot be
// read or is larger than any results file.
ResultsTable read_results_file(const std::string& name);

}  // namespace flexfit::plot
