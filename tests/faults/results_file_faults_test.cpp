// results_file_faults_test.cpp - a results file that cannot be written: full disk, file-size
// limit, a directory, a missing directory, no permission. Each ends with one IO-09 report line,
// exit status 1, and the data file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "flexfit_process.h"

namespace flexfit::faults {
namespace {

// 60 points, so the results file (a header and 60 lines of 122 bytes) is over 7 KB.
std::string sixty_points() {
  std::string data;
  for (int i = 1; i <= 60; ++i) data += std::to_string(i) + " " + std::to_string(i * i % 17) + "\n";
  return data;
}

// One analysis with a fixed SPAR, writing the results to `output_name`.
std::string keyboard_for(const std::string& output_name) {
  return keyboard_lines(
      {"", "data.txt", "1", "-99", "yes", "1", "0", "1", "0.5", "", "no", output_name, "no"});
}

struct ResultsCase {
  const char* name;
  const char* output_name;
  std::string detail;  // must appear in the report line
  long file_size_limit = -1;
  bool unprivileged = false;
  void (*prepare)(const WorkFolder&) = nullptr;
};

void make_directory(const WorkFolder& f) {
  std::filesystem::create_directory(f / "results");
}

void make_read_only_file(const WorkFolder& f) {
  f.write("locked.txt", "old results\r\n");
  ::chmod((f / "locked.txt").c_str(), 0444);
}

// Test names and failure messages show the case by its name.
void PrintTo(const ResultsCase& c, std::ostream* os) {
  *os << c.name;
}

class ResultsFileFaults : public ::testing::TestWithParam<ResultsCase> {};

TEST_P(ResultsFileFaults, EndWithTheIo09ReportAndLeaveTheDataFileAlone) {
  const ResultsCase& c = GetParam();
  if (c.output_name[0] == '/' && !std::filesystem::exists(c.output_name)) {
    GTEST_SKIP() << c.output_name << " does not exist here";
  }
  WorkFolder folder;
  const std::string data = sixty_points();
  folder.write("data.txt", data);
  ::chmod((folder / "data.txt").c_str(), 0666);
  if (c.prepare != nullptr) c.prepare(folder);

  RunOptions options;
  options.keyboard = keyboard_for(c.output_name);
  options.file_size_limit = c.file_size_limit;
  options.unprivileged = c.unprivileged;
  const RunResult r = run_flexfit(folder, options);
  if (r.could_not_drop) GTEST_SKIP() << "cannot run as an unprivileged user here";

  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.errors, "");
  const auto lines = screen_lines(r.screen);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[lines.size() - 2], "Give the file name for output");
  EXPECT_EQ(lines.back().rfind("*ERR* IO-09 ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find(c.detail), std::string::npos) << lines.back();
  EXPECT_EQ(r.screen.find("*ERR*"), r.screen.rfind("*ERR*")) << "more than one report";
  EXPECT_EQ(r.screen.substr(r.screen.size() - 2), "\r\n");
  EXPECT_EQ(folder.read("data.txt"), data);
}

// The file-size limit cuts the results file after its first kilobyte: a partial write.
INSTANTIATE_TEST_SUITE_P(
    , ResultsFileFaults,
    ::testing::Values(ResultsCase{"full_disk", "/dev/full", "disk full"},
                      ResultsCase{"file_size_limit", "big.txt", "disk full", 1024},
                      ResultsCase{"name_of_a_directory", "results", std::strerror(EISDIR), -1,
                                  false, make_directory},
                      ResultsCase{"in_a_missing_directory", "nowhere/out.txt",
                                  std::strerror(ENOENT)},
                      ResultsCase{"without_permission", "locked.txt", std::strerror(EACCES), -1,
                                  true, make_read_only_file}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flexfit::faults
