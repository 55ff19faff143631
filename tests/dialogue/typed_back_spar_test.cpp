// typed_back_spar_test.cpp - the SPAR a search shows on the screen, typed back with method 1,
// gives the same three result lines: the shown digits are enough to make the fit again.
//
// The SPAR is read from the screen of the first run, not written down here, so the test keeps
// its meaning whatever value the search finds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flexfit_process.h"

namespace flexfit::faults {
namespace {

struct TypedBackCase {
  const char* name;
  std::string data;
  int y_count;
  int order;
};

void PrintTo(const TypedBackCase& c, std::ostream* os) {
  *os << c.name;
}

std::string example_data() {
  std::ifstream in(FLEXFIT_EXAMPLES_DIR "/growth.dat", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// 1000 points on [0.01, 10]: a sine with noise from a fixed linear congruential sequence. Its
// GCV search at derivative order 6 ends near SPAR 1e-8, which 4 decimals show as 0.0000.
std::string thousand_points() {
  std::string data;
  unsigned long state = 12345;
  for (int i = 1; i <= 1000; ++i) {
    state = (state * 1103515245 + 12345) % 2147483648UL;
    const double x = i / 100.0;
    const double y = std::sin(x) + (static_cast<double>(state) / 2147483648.0 - 0.5) * 0.2;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f %.6f\n", x, y);
    data += line;
  }
  return data;
}

// The three lines "Smoother DF =", "Smoother SPAR =", "Smoother CV =" of the run's only fit.
std::vector<std::string> result_lines(const RunResult& r) {
  std::vector<std::string> found;
  for (const std::string& line : screen_lines(r.screen)) {
    if (line.rfind(" Smoother ", 0) == 0) found.push_back(line);
  }
  return found;
}

RunResult run_once(const TypedBackCase& c, const std::string& method, const std::string& spar) {
  WorkFolder folder;
  folder.write("data.txt", c.data);
  std::vector<std::string> keyboard = {"",    "data.txt", std::to_string(c.y_count), "-999",
                                       "yes", "1",        std::to_string(c.order),   method};
  if (!spar.empty()) keyboard.push_back(spar);
  for (const char* line : {"", "no", "res.txt", "no"}) keyboard.emplace_back(line);
  return run_flexfit(folder, {keyboard_lines(keyboard)});
}

class TypedBackSpar : public ::testing::TestWithParam<TypedBackCase> {};

TEST_P(TypedBackSpar, GivesTheSameResultLinesAsTheSearch) {
  const TypedBackCase& c = GetParam();
  const RunResult search = run_once(c, "3", "");
  ASSERT_EQ(search.exit_status, 0) << search.screen;
  const std::vector<std::string> shown = result_lines(search);
  ASSERT_EQ(shown.size(), 3u) << search.screen;
  const std::string prefix = " Smoother SPAR = ";
  ASSERT_EQ(shown[1].rfind(prefix, 0), 0u) << shown[1];
  const std::string field = shown[1].substr(prefix.size());
  // The case is chosen for a SPAR that 4 decimals cannot show.
  EXPECT_NE(field.find('D'), std::string::npos) << shown[1];

  const RunResult typed = run_once(c, "1", field.substr(field.find_first_not_of(' ')));
  ASSERT_EQ(typed.exit_status, 0) << typed.screen;
  EXPECT_EQ(result_lines(typed), shown);
}

INSTANTIATE_TEST_SUITE_P(
    , TypedBackSpar,
    ::testing::Values(TypedBackCase{"example_heights_order_4", example_data(), 2, 4},
                      TypedBackCase{"thousand_points_order_6", thousand_points(), 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flexfit::faults
