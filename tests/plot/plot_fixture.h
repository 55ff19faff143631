// plot_fixture.h - a fresh folder per test with the example data, results made by the built
// flexfit, and flexfit-plot run on them as a child process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace flexfit::plot::testing {

// The answers of one flexfit run on examples/growth.dat: heights (column 1), GCV, derivative
// `order`, intervals with t value `t` when given; the results go to `output`.
std::string growth_session(int order, std::optional<std::string> t, const std::string& output);

// The file's bytes, or "" when it cannot be read.
std::string file_bytes(const std::filesystem::path& p);

class PlotTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The folder holds examples/growth.dat (a copy) and growth.dat (another copy).
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path at(const std::string& name) const { return folder_ / name; }
  void write(const std::string& name, const std::string& bytes) const;

  // Runs flexfit in the folder on `keyboard`; fails the test unless `results` was written.
  void run_flexfit(const std::string& keyboard, const std::string& results) const;
  // Runs flexfit on the committed example session (its results name is fixed by the session).
  void run_example(const std::string& session_file, const std::string& results) const;

  ChildRun plot(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {}) const;

  // Every entry below the folder (recursively), with the bytes and time of change of each file.
  std::map<std::string, std::string> snapshot() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace flexfit::plot::testing
