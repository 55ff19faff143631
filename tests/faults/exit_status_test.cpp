// exit_status_test.cpp - the exit status of every way a run ends, and of the command line:
// 0 for the normal end, --help and --version; 1 for an error report and an end with a message;
// 2 for an argument the program does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "flexfit_process.h"

namespace flexfit::faults {
namespace {

// Two tables of cases drive the flexfit program and check how it ends. RunEnd puts a twelve-point
// data file in a WorkFolder, types a list of answers and compares the exit status, standard error
// and the start of the last screen line. CommandLine passes arguments instead, and chooses its
// output checks from the expected status and from where the screen goes. Both build their keyboard
// input with start_then, which puts the shared opening answers in front.
struct EndCase {
  const char* name;
  std::vector<std::string> answers;
  int status;
  const char* last_line;  // the screen's last line starts with it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of EndCase.
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class RunEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnd, GivesItsExitStatus) {
  const EndCase& c = GetParam();
  WorkFolder folder;
  folder.write("data.txt", twelve_points());
  const RunResult r = run_flexfit(folder, {keyboard_lines(c.answers)});
  // A run killed by a signal has no exit status to compare, so the test stops here.
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_status, c.status);
  EXPECT_EQ(r.errors, "");
  const auto lines = screen_lines(r.screen);
  ASSERT_FALSE(lines.empty());
  // rfind from position 0 can match only at the start, so this is a prefix test: "*ERR* IO-07 "
  // fits whatever text follows the code.
  EXPECT_EQ(lines.back().rfind(c.last_line, 0), 0u) << lines.back();
}

// These answers stop just before the data is confirmed, so what follows them begins with "yes" or
// "no".
const std::vector<std::string> kStart = {"", "data.txt", "1", "-99"};

std::vector<std::string> start_then(std::vector<std::string> rest) {
  std::vector<std::string> all = kStart;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// The case too_many_y_variables spells out its answers because the run ends at "11", before the
// missing-value code that kStart would type.
INSTANTIATE_TEST_SUITE_P(
    , RunEnd,
    ::testing::Values(
        EndCase{"normal_end", start_then({"yes", "1", "0", "1", "0.5", "", "no", "out.txt", "no"}),
                0, "data set?"},
        EndCase{"error_report", start_then({"yes", "one"}), 1, "*ERR* IO-07 "},
        EndCase{"too_many_y_variables",
                {"", "data.txt", "11"},
                1,
                "Error; no more than 10 y variables allowed"},
        EndCase{"data_not_confirmed", start_then({"no"}), 1, "Please check your input file"},
        EndCase{"order_too_large", start_then({"yes", "1", "17"}), 1, "Order too large"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* screen_to = "";  // as RunOptions::screen_to
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.name;
}

// GoogleTest builds a new fixture for each case, so no case sees another's folder. The folder is a
// member so that the test body can still inspect it after run returns.
class CommandLine : public ::testing::TestWithParam<ArgumentCase> {
 protected:
  // A whole session on the keyboard: the dialogue, had it started, would create data.txt.
  RunResult run(const ArgumentCase& c) {
    RunOptions options;
    options.keyboard = keyboard_lines(start_then({"yes", "1", "0", "3", "", "no", "o", "no"}));
    options.arguments = c.arguments;
    options.screen_to = c.screen_to;
    return run_flexfit(folder_, options);
  }
  WorkFolder folder_;
};

TEST_P(CommandLine, AnswersWithoutStartingTheDialogue) {
  const ArgumentCase& c = GetParam();
  // Only a screen_to that starts with '/' is a path to look for; "closed" and the empty string
  // pass on to the run.
  if (c.screen_to[0] == '/' && !std::filesystem::exists(c.screen_to)) {
    GTEST_SKIP() << c.screen_to << " does not exist here";
  }
  const RunResult r = run(c);
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_status, c.status);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << "the dialogue ran";
  // The dialogue ends its lines with CR LF, unlike the output expected here.
  EXPECT_EQ(r.screen.find('\r'), std::string::npos) << "LF line ends only";

  // This branch must come before the "--version" one: version_to_a_full_disk passes that argument
  // too, but expects an empty screen and an error.
  if (c.status == 2 || c.screen_to[0] != '\0') {
    // One line on standard error, naming the argument refused (or the failed write).
    EXPECT_EQ(r.screen, "");
    ASSERT_FALSE(r.errors.empty());
    // One LF in all, and that one at the very end, means a single complete line.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    EXPECT_EQ(r.errors.back(), '\n');
    // The last argument is the one expected in quotes, so {"--version", "extra"} must name 'extra'
    // and an empty argument shows as ''.
    const std::string named =
        c.status == 2 ? "'" + c.arguments.back() + "'" : std::string("cannot write");
    EXPECT_NE(r.errors.find(named), std::string::npos) << r.errors;
  } else if (c.arguments.front() == "--version") {
    EXPECT_EQ(r.screen, "flexfit " FLEXFIT_VERSION "\n");
    EXPECT_EQ(r.errors, "");
  } else {
    EXPECT_EQ(r.screen.rfind("Usage: flexfit [--estimate=interpolant | --estimate=spline]\n", 0),
              0u)
        << r.screen;
    EXPECT_NE(r.screen.find("standard input"), std::string::npos);
    EXPECT_NE(r.screen.find("man flexfit"), std::string::npos);
    EXPECT_EQ(r.screen.back(), '\n');
    EXPECT_EQ(r.errors, "");
  }
}

// A new case with status 2 must put the argument to be refused last, since the test looks for that
// one in the error line.
INSTANTIATE_TEST_SUITE_P(
    , CommandLine,
    ::testing::Values(ArgumentCase{"help", {"--help"}, 0},
                      ArgumentCase{"version", {"--version"}, 0},
                      ArgumentCase{"unknown_argument", {"-x"}, 2},
                      ArgumentCase{"empty_argument", {""}, 2},
                      ArgumentCase{"data_file_name", {"data.txt"}, 2},
                      ArgumentCase{"version_then_more", {"--version", "extra"}, 2},
                      ArgumentCase{"help_then_version", {"--help", "--version"}, 2},
                      ArgumentCase{"estimate_unknown", {"--estimate=cubic"}, 2},
                      ArgumentCase{"estimate_empty", {"--estimate="}, 2},
                      ArgumentCase{"estimate_without_value", {"--estimate"}, 2},
                      ArgumentCase{"estimate_twice", {"--estimate=spline", "--estimate=spline"}, 2},
                      ArgumentCase{"estimate_then_help", {"--estimate=spline", "--help"}, 2},
                      ArgumentCase{"help_then_estimate", {"--help", "--estimate=spline"}, 2},
                      ArgumentCase{"version_to_a_full_disk", {"--version"}, 1, "/dev/full"},
                      ArgumentCase{"help_to_a_closed_screen", {"--help"}, 1, "closed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flexfit::faults
