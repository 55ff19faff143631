// keyboard_end_test.cpp - standard input that ends at every prompt in turn, or is closed from
// the start: each read meets the end of file and ends the run with the IO-09 report (detail:
// end of file) and exit status 1, except the two pauses, which go on as if RETURN had been
// pressed. Also a screen that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flexfit_process.h"

namespace flexfit::faults {
namespace {

// One whole analysis with intervals, a line per read, and the start of the line the program has
// written last when it asks for that line. A pause writes its text without a line end; when the
// keyboard ends there the run goes on to the next prompt, which is then the last line before the
// report.
struct Read {
  const char* answer;
  const char* last_line_before_report;
};
const std::vector<Read> kReads = {
    {"", "Give the name of the data file"},  // pause after the title block
    {"data.txt", "Give the name of the data file"},
    {"1", "How many dependent variables in the file"},
    {"-99", "Give the numerical code for a missing value"},
    {"yes", "Is this correct?"},
    {"1", "Which Y variable (1,2,...) do you want"},
    {"0", "Give the order (0,1,...) of the derivative wanted"},
    {"1", "Give the number of the chosen method"},
    {"0.5", "Give value of SPAR"},
    // The pause after the fit leaves its text in front of the next prompt.
    {"", "Press <RETURN> to continueDo you want to estimate confidence intervals?"},
    {"yes", "Press <RETURN> to continueDo you want to estimate confidence intervals?"},
    {"2.0", " Give the t value with "},
    {"out.txt", "Give the file name for output"},
    {"no", "data set?"},
};

std::string first_answers(std::size_t k) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < k; ++i) lines.emplace_back(kReads[i].answer);
  return keyboard_lines(lines);
}

bool is_end_of_file_report(const std::string& line) {
  return line.rfind("*ERR* IO-09 ", 0) == 0 && line.find("end of file") != std::string::npos;
}

TEST(KeyboardEnd, AtEveryPromptInTurnEndsWithTheEndOfFileReport) {
  const std::string data = twelve_points();
  for (std::size_t k = 0; k < kReads.size(); ++k) {
    SCOPED_TRACE("keyboard ends after " + std::to_string(k) + " lines");
    WorkFolder folder;
    folder.write("data.txt", data);
    const RunResult r = run_flexfit(folder, {first_answers(k)});
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.errors, "");
    const auto lines = screen_lines(r.screen);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(is_end_of_file_report(lines.back())) << lines.back();
    EXPECT_EQ(lines[lines.size() - 2].rfind(kReads[k].last_line_before_report, 0), 0u)
        << lines[lines.size() - 2];
    EXPECT_EQ(r.screen.find("*ERR*"), r.screen.rfind("*ERR*")) << "more than one report";
    EXPECT_TRUE(folder.read("data.txt") == data);
  }
}

TEST(KeyboardEnd, AfterTheLastAnswerTheRunEndsNormally) {
  WorkFolder folder;
  folder.write("data.txt", twelve_points());
  const RunResult r = run_flexfit(folder, {first_answers(kReads.size())});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(screen_lines(r.screen).back(), "data set?");
  EXPECT_EQ(r.screen.find("*ERR*"), std::string::npos);
}

// A closed standard input has nothing to read: the same as one that ends at once.
TEST(KeyboardEnd, ClosedStandardInputIsTheEndOfFile) {
  WorkFolder folder;
  RunOptions options;
  options.close_stdin = true;
  const RunResult r = run_flexfit(folder, options);
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, "");
  const auto lines = screen_lines(r.screen);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(is_end_of_file_report(lines.back())) << lines.back();
  EXPECT_EQ(lines[lines.size() - 2], "Give the name of the data file");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the run created a file";
}

// A screen that takes nothing (full, closed, or a pipe nobody reads) ends the run at the first
// line, through a report nobody can see: status 1, before any file is touched.
TEST(ScreenFault, FullOrClosedScreenEndsTheRunAtOnce) {
  for (const char* screen : {"/dev/full", "closed", "broken_pipe"}) {
    SCOPED_TRACE(screen);
    WorkFolder folder;
    const std::string data = twelve_points();
    folder.write("data.txt", data);
    RunOptions options;
    options.keyboard = first_answers(kReads.size());
    options.screen_to = screen;
    const RunResult r = run_flexfit(folder, options);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(folder.read("data.txt") == data);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
  }
}

}  // namespace
}  // namespace flexfit::faults
