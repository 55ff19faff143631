// data_file_faults_test.cpp - data files that cannot be opened and data files with hostile
// contents: NUL bytes, a 10-megabyte line, a lone CR, 1e400 and -0, huge repeat counts.
// Every run ends with its exit status, nothing on standard error, and the data file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "flexfit_process.h"

namespace flexfit::faults {
namespace {

using namespace std::string_literals;

constexpr std::size_t kTenMegabytes = 10u << 20;

// An error report or "Please check your input file" ends with status 1, the normal end with 0.
void expect_clean_end(const RunResult& r, int status = 1) {
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_status, status);
  EXPECT_EQ(r.errors, "");
  ASSERT_GE(r.screen.size(), 2u);
  EXPECT_EQ(r.screen.substr(r.screen.size() - 2), "\r\n");
  EXPECT_EQ(r.screen.find("*ERR*"), r.screen.rfind("*ERR*")) << "more than one report";
}

struct UnopenableCase {
  const char* name;
  const char* typed_name;  // the answer to "Give the name of the data file"
  std::string detail;
  bool unprivileged = false;
};

// Test names and failure messages show the case by its name.
void PrintTo(const UnopenableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnopenableDataFile : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableDataFile, EndsWithTheIo09ReportAtTheFirstRead) {
  const UnopenableCase& c = GetParam();
  WorkFolder folder;
  std::filesystem::create_directory(folder / "sub");
  RunOptions options;
  options.keyboard = keyboard_lines({"", c.typed_name, "1", "-99", "yes"});
  options.unprivileged = c.unprivileged;
  const RunResult r = run_flexfit(folder, options);
  if (r.could_not_drop) GTEST_SKIP() << "cannot run as an unprivileged user here";
  expect_clean_end(r);
  const auto lines = screen_lines(r.screen);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Give the numerical code for a missing value");
  EXPECT_EQ(lines.back().rfind("*ERR* IO-09 ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find(c.detail), std::string::npos) << lines.back();
  // The data file is opened for reading only: the run creates nothing.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path())) {
    left.push_back(e.path().lexically_relative(folder.path()).string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"sub"});
}

INSTANTIATE_TEST_SUITE_P(
    , UnopenableDataFile,
    ::testing::Values(
        UnopenableCase{"a_directory", "sub", std::strerror(EISDIR)},
        UnopenableCase{"missing", "new.dat", std::strerror(ENOENT)},
        UnopenableCase{"missing_as_unprivileged", "new.dat", std::strerror(ENOENT), true},
        UnopenableCase{"in_a_missing_directory", "nowhere/data.txt", std::strerror(ENOENT)},
        // An all-blank name is the empty name once trimmed.
        UnopenableCase{"blank_name", "   ", std::strerror(ENOENT)}),
    [](const auto& info) { return std::string(info.param.name); });

// A data file the user may read but not write is read like any other, and left as it was.
TEST(ReadOnlyDataFile, IsReadByAUserWhoCannotWriteIt) {
  WorkFolder folder;
  const std::string data = twelve_points();
  folder.write("locked.txt", data);
  ::chmod((folder / "locked.txt").c_str(), 0444);
  RunOptions options;
  options.keyboard = keyboard_lines(
      {"", "locked.txt", "1", "-99", "yes", "1", "0", "1", "1", "", "no", "out.txt", "no"});
  options.unprivileged = true;
  const RunResult r = run_flexfit(folder, options);
  if (r.could_not_drop) GTEST_SKIP() << "cannot run as an unprivileged user here";
  expect_clean_end(r, 0);
  EXPECT_EQ(r.screen.find("*ERR*"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("   12 lines were read"), std::string::npos) << r.screen;
  EXPECT_EQ(screen_lines(folder.read("out.txt")).size(), 13u);  // the header and 12 points
  EXPECT_TRUE(folder.read("locked.txt") == data);
}

struct HostileCase {
  const char* name;
  std::string data;
  int y_count;
  // Either the report code that ends the run, or the count line and echo lines expected
  // before "Is this correct?" (the run then ends with "Please check your input file").
  const char* report_code;
  std::vector<std::vector<std::string>> echo_choices;  // any one of these is right
};

// Count line and echo as the data reader lays them out.
std::vector<std::string> count_and_echo(int count, std::vector<std::string> echo) {
  std::vector<std::string> lines;
  char count_line[32];
  std::snprintf(count_line, sizeof count_line, " %4d lines were read", count);
  lines.push_back(count_line);
  lines.push_back("Here is the last line that was read:");
  for (std::string& e : echo) lines.push_back(std::move(e));
  return lines;
}

std::vector<HostileCase> hostile_cases() {
  const std::string megablank(kTenMegabytes, ' ');
  const std::string megadigits(kTenMegabytes, '7');
  const std::string one_three_four = "       3.000        4.000";
  return {
      {"nul_where_a_value_starts", "1 2\n3 \0 4\n"s, 1, "IO-07", {}},
      {"nul_after_the_values",
       "1 2 \0 junk\n3 4\n"s,
       1,
       nullptr,
       {count_and_echo(2, {one_three_four})}},
      // Only the first 256 columns of a line exist: the 7s after them are dropped.
      {"ten_megabyte_line_after_values",
       "1 2 " + megadigits + "\n3 4\n",
       1,
       nullptr,
       {count_and_echo(2, {one_three_four})}},
      // Values beyond column 256 are dropped, so the record goes on in the next line.
      {"ten_megabyte_line_of_blanks_before_values",
       megablank + "1 2\n3 4\n",
       1,
       nullptr,
       {count_and_echo(1, {one_three_four})}},
      {"lone_cr_inside_a_record", "1 2\r3 4\n", 1, "IO-07", {}},
      // Beyond the doubles: the largest double (too wide for the echo) or 0 are both right.
      {"beyond_the_doubles",
       "1 1e400\n",
       1,
       nullptr,
       {count_and_echo(1, {"       1.000 ************"}),
        count_and_echo(1, {"       1.000        0.000"})}},
      {"minus_zero", "-0 -0\n", 1, nullptr, {count_and_echo(1, {"       0.000        0.000"})}},
      {"repeat_count_2147483647",
       "2147483647*1\n",
       2,
       nullptr,
       {count_and_echo(1, {"       1.000        1.000        1.000"})}},
      {"repeat_count_beyond_32_bits",
       "99999999999*1\n",
       2,
       nullptr,
       {count_and_echo(1, {"       1.000        1.000        1.000"})}},
  };
}

// Test names and failure messages show the case by its name.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileDataFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDataFile, IsReadByTheRulesAndLeftAsItWas) {
  const HostileCase& c = GetParam();
  WorkFolder folder;
  folder.write("data.txt", c.data);
  const RunResult r = run_flexfit(
      folder, {keyboard_lines({"", "data.txt", std::to_string(c.y_count), "-99", "Yes"})});
  expect_clean_end(r);
  const auto lines = screen_lines(r.screen);
  if (c.report_code != nullptr) {
    EXPECT_EQ(lines.back().rfind("*ERR* "s + c.report_code + " ", 0), 0u) << lines.back();
  } else {
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "Please check your input file");
    EXPECT_EQ(lines[lines.size() - 2], "Is this correct?");
    bool matched = false;
    for (const auto& want : c.echo_choices) {
      if (lines.size() < want.size() + 2) continue;
      const std::vector<std::string> got(lines.end() - 2 - static_cast<long>(want.size()),
                                         lines.end() - 2);
      matched = matched || got == want;
    }
    EXPECT_TRUE(matched) << "count and echo were:\n"
                         << lines[lines.size() - 5] << "\n"
                         << lines[lines.size() - 4] << "\n"
                         << lines[lines.size() - 3];
  }
  EXPECT_TRUE(folder.read("data.txt") == c.data) << "the data file was changed";
}

INSTANTIATE_TEST_SUITE_P(, HostileDataFile, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Values at the edges of the doubles go through a whole analysis: an infinite Y (1e400) leaves
// no fit in the double range, which ends the run with its report, as a domain failure does;
// without it the run ends normally and the results file is complete.
TEST(HostileDataFileAnalysis, ExtremeValuesEndNormally) {
  std::string common;
  for (int i = 1; i <= 12; ++i) {
    common += std::to_string(i) + " " + std::to_string(i * i % 7) + "\n";
  }
  struct Case {
    std::string tail;
    bool refused;
    std::size_t lines;  // of the results file: the header and the points kept
  } cases[] = {
      {"13 1e400\n14 -0 \0 ignored\n15 -1e400\n"s, true, 0},
      {"14 -0 \0 ignored\n15 -1e400\n"s, false, 14},  // -1e400 is below the code
  };
  for (const Case& c : cases) {
    WorkFolder folder;
    const std::string data = common + c.tail;
    folder.write("data.txt", data);
    const RunResult r =
        run_flexfit(folder, {keyboard_lines({"", "data.txt", "1", "-99", "yes", "1", "0", "1",
                                             "0.5", "", "no", "out.txt", "no"})});
    expect_clean_end(r, c.refused ? 1 : 0);
    if (c.refused) {
      EXPECT_EQ(screen_lines(r.screen).back(), "*ERR* KO-02 Result beyond the range of doubles");
      EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
    } else {
      EXPECT_EQ(screen_lines(r.screen).back(), "data set?");
      EXPECT_EQ(r.screen.find("*ERR*"), std::string::npos);
      const auto results = screen_lines(folder.read("out.txt"));
      ASSERT_EQ(results.size(), c.lines);
      for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i].size(), 120u) << i;
    }
    EXPECT_TRUE(folder.read("data.txt") == data);
  }
}

}  // namespace
}  // namespace flexfit::faults
