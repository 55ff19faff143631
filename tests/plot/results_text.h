// results_text.h - a results file read the plain way, for what the picture of it must show.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace flexfit::plot::testing {

struct ResultsText {
  bool curve = false;          // the header names Y and PRED
  std::vector<double> x, y;    // y: the curve layout's Y column
  bool limits_differ = false;  // some LOWER or UPPER field differs from its estimate's
};

// Reads the header and the 24-column fields with std::stod (D exponents as E).
ResultsText read_results_text(const std::filesystem::path& file);

}  // namespace flexfit::plot::testing
