// results_text.cpp - fields compared as texts, values converted with std::stod.
#include "results_text.h"

#include <algorithm>
#include <sstream>

#include "plot_fixture.h"

namespace flexfit::plot::testing {

namespace {

// Reads a results file by simple means, separately from parse_results, so that tests can compare a
// picture with the numbers behind it. Each line is cut into 24-column fields, and the header
// decides which field holds the estimate.
std::string field(const std::string& line, std::size_t i) {
  std::string f = line.substr(i * 24, 24);
  f.erase(0, f.find_first_not_of(' '));
  // Std::stod would stop at a D and silently lose the exponent.
  std::replace(f.begin(), f.end(), 'D', 'E');
  return f;
}

}  // namespace

ResultsText read_results_text(const std::filesystem::path& file) {
  ResultsText r;
  std::istringstream in(file_bytes(file));
  std::string line;
  std::getline(in, line);
  r.curve = line.find("PRED") != std::string::npos;
  const std::size_t estimate = r.curve ? 2 : 1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    r.x.push_back(std::stod(field(line, 0)));
    if (r.curve) r.y.push_back(std::stod(field(line, 1)));
    // Texts are compared because nan as a number would differ from itself and report limits where
    // there are none.
    r.limits_differ = r.limits_differ || field(line, estimate + 1) != field(line, estimate) ||
                      field(line, estimate + 2) != field(line, estimate);
  }
  return r;
}

}  // namespace flexfit::plot::testing
