// observations_file_test.cpp - raw observations read by the data file's record rules.
#include "plot/picture/observations_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plot/reading/plot_error.h"

namespace flexfit::plot {
namespace {

namespace fs = std::filesystem;

// Checks how raw observations are read from a data file for drawing over a picture. Each test
// writes bytes through data(), which hands back the overlay describing that file, passes it to
// read_observations, and compares the drawn points by way of xs() and ys(). The folder is named
// after the process, so test programs running at once keep apart, and it is removed after each
// test.
class ObservationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("flexfit_plot_obs_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call overwrites the same obs.dat, so an overlay has to be read before the next call.
  // Binary mode keeps CR LF and byte 26 exactly as the test gives them.
  DataOverlay data(const std::string& bytes, int y_count, int column,
                   std::optional<double> code = std::nullopt) const {
    const fs::path file = dir_ / "obs.dat";
    std::ofstream(file, std::ios::binary) << bytes;
    return {file.string(), y_count, column, code};
  }

  fs::path dir_;
};

std::vector<double> xs(const Observations& o) {
  std::vector<double> v;
  for (const XY& p : o.drawn) v.push_back(p.x);
  return v;
}
std::vector<double> ys(const Observations& o) {
  std::vector<double> v;
  for (const XY& p : o.drawn) v.push_back(p.y);
  return v;
}

TEST_F(ObservationsTest, RecordsOverLinesNullValuesAndAnIncompleteLastRecord) {
  // X, Y1, Y2: a record over two lines, extra values ignored, a null value (stays 0), a repeat
  // count, CR LF, and a last record that ends before its Y2.
  const Observations o = read_observations(data("1 10\n 20\n2,,21 99\r\n3 2*5\n\n4 40\n", 2, 1));
  EXPECT_EQ(o.records, 3);
  EXPECT_FALSE(o.cut);
  EXPECT_EQ(xs(o), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ys(o), (std::vector<double>{10, 0, 5}));
  // With column 2 the second Y is drawn: the null Y1 in "2,,21" still takes its place, so 21 stays
  // Y2.
  EXPECT_EQ(ys(read_observations(data("1 10 20\n2,,21\n", 2, 2))), (std::vector<double>{20, 21}));
}

// A value is dropped when it is at or below the code plus one. Code -99 gives the threshold -98,
// which drops -99, -98 and -1000 but keeps -97.5; code 0 gives 1, which leaves only 7.
TEST_F(ObservationsTest, TheMissingCodeIsAThresholdOneAboveIt) {
  const std::string file = "1 -99\n2 -98\n3 -97.5\n4 -1000\n5 7\n";
  EXPECT_EQ(xs(read_observations(data(file, 1, 1, -99.0))), (std::vector<double>{3, 5}));
  EXPECT_EQ(xs(read_observations(data(file, 1, 1, 0.0))), (std::vector<double>{5}));
  EXPECT_EQ(xs(read_observations(data(file, 1, 1))), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST_F(ObservationsTest, AtMostOneThousandRecords) {
  std::string file;
  for (int i = 1; i <= 1000; ++i) file += std::to_string(i) + " 1\n";
  const Observations exactly = read_observations(data(file, 1, 1));
  EXPECT_EQ(exactly.records, 1000);
  EXPECT_FALSE(exactly.cut);
  const Observations more = read_observations(data(file + "1001 1\n1002 1\n", 1, 1));
  EXPECT_EQ(more.records, 1000);
  EXPECT_TRUE(more.cut);
  EXPECT_EQ(more.drawn.back().x, 1000);
  // A last incomplete record after the thousandth is no further record.
  EXPECT_FALSE(read_observations(data(file + "1001\n", 1, 1)).cut);
}

TEST_F(ObservationsTest, ByteTwentySixEndsTheFile) {
  EXPECT_EQ(xs(read_observations(data("1 2\n3 4\x1a\n5 6\n", 1, 1))), (std::vector<double>{1, 3}));
}

TEST_F(ObservationsTest, RefusalsNameTheFileAndTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 2\n\n3 x\n", "obs.dat', line 3: a value that is not a number"},
      {"1 2\n3 .true.\n", "obs.dat', line 2: a logical value, text or complex pair"},
      {"1\n'a'\n", "obs.dat', line 2: a logical value, text or complex pair"},
  };
  for (const auto& [bytes, message] : cases) {
    SCOPED_TRACE(bytes);
    try {
      read_observations(data(bytes, 1, 1));
      ADD_FAILURE() << "accepted";
    } catch (const PlotError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ObservationsTest, AMissingFileIsNotCreatedNorLookedUpInTheEnvironment) {
  const fs::path other = dir_ / "other.dat";
  // This file is readable, so a reader that took the path for an environment variable's name would
  // succeed and the EXPECT_THROW below would fail.
  std::ofstream(other) << "1 2\n";
  const fs::path missing = dir_ / "missing.dat";
  ::setenv(missing.c_str(), other.c_str(), 1);
  EXPECT_THROW(read_observations({missing.string(), 1, 1, std::nullopt}), PlotError);
  ::unsetenv(missing.c_str());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_THROW(read_observations({dir_.string(), 1, 1, std::nullopt}), PlotError);
}

}  // namespace
}  // namespace flexfit::plot
