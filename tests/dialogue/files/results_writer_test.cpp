// results_writer_test.cpp - the two layouts of the results file, and which names are refused.
#include "dialogue/files/results_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "textio/in_process.h"

namespace flexfit::dialogue {
namespace {

namespace fs = std::filesystem;

// Right-aligns a number's text in a 24-column field: "100.000000000000000" has 19 characters and
// gets 5 leading blanks. The text must not exceed 24 characters, or the unsigned subtraction
// wraps.
std::string field(const char* text) {
  return std::string(24 - std::strlen(text), ' ') + text;
}

// Captures screen output in `screen_` so that each test can compare whole lines. The second
// half-width is 0, so that point's two limits must both equal its central value.
class ResultsLines : public testing::Test {
 protected:
  void SetUp() override {
    textio::reset_text_layer();
    textio::capture_screen(&screen_);
  }
  // The text layer was given a pointer to `screen_`, so the capture is detached before the fixture
  // is destroyed.
  void TearDown() override { textio::capture_screen(nullptr); }
  std::string screen_;
  static constexpr double kX[] = {1, 2.5};
  static constexpr double kMeanY[] = {3, -4};
  static constexpr double kPred[] = {1.5, -2};
  static constexpr double kDeriv[] = {0.5, 100};
  static constexpr double kHalfWidths[] = {0.25, 0};
  static constexpr ResultsColumns results_{kX, kMeanY, kPred, kDeriv, kHalfWidths};
};

// With order 0 the limits lie around PRED: 1.5 with half-width 0.25 gives 1.25 and 1.75.
TEST_F(ResultsLines, CurveLayoutHasXMeanYPredAndLimits) {
  write_results_lines(textio::kScreen, 0, results_);
  EXPECT_EQ(screen_, "  X Y PRED LOWER  UPPER\r\n" + field("1.000000000000000") +
                         field("3.000000000000000") + field("1.500000000000000") +
                         field("1.250000000000000") + field("1.750000000000000") + "\r\n" +
                         field("2.500000000000000") + field("-4.000000000000000") +
                         field("-2.000000000000000") + field("-2.000000000000000") +
                         field("-2.000000000000000") + "\r\n");
}

// With order 2 the limits lie around DERIV instead (0.5 gives 0.25 and 0.75), and the mean Y and
// PRED columns are dropped.
TEST_F(ResultsLines, DerivativeLayoutHasXDerivAndLimits) {
  write_results_lines(textio::kScreen, 2, results_);
  EXPECT_EQ(screen_, "  X DERIV LOWER  UPPER\r\n" + field("1.000000000000000") +
                         field("0.500000000000000") + field("0.250000000000000") +
                         field("0.750000000000000") + "\r\n" + field("2.500000000000000") +
                         field("100.000000000000000") + field("100.000000000000000") +
                         field("100.000000000000000") + "\r\n");
}

TEST_F(ResultsLines, NoPointsGivesTheHeaderAlone) {
  write_results_lines(textio::kScreen, 1, ResultsColumns{});
  EXPECT_EQ(screen_, "  X DERIV LOWER  UPPER\r\n");
}

// 80-character field holding `name`, blank-filled.
NameText field80(const std::string& name) {
  NameText t;
  // Blanks go in first because `copy` writes only the name's own characters and adds no
  // terminator.
  t.fill(' ');
  name.copy(t.data(), name.size());
  return t;
}

TEST(NamesTheDataFile, RefusesEverySpellingOfTheSameFile) {
  std::string folder = (fs::temp_directory_path() / "flexfit-names-XXXXXX").string();
  // `mkdtemp` replaces the X's in place, so `dir` may be built from `folder` only after this call.
  ASSERT_NE(mkdtemp(folder.data()), nullptr) << folder;
  const fs::path dir = folder;
  const std::string data = (dir / "data.txt").string();
  std::ofstream(data) << "1 2\n";
  std::ofstream(dir / "other.txt") << "1 2\n";
  // Both links reach the data file under another name, so comparing text alone would not catch
  // them.
  fs::create_hard_link(data, dir / "hard.txt");
  fs::create_symlink(data, dir / "soft.txt");
  fs::create_directory(dir / "sub");
  setenv("FLEXFIT_TEST_ALIAS", data.c_str(), 1);

  // The `Data.txt` entry expects a case-sensitive file system.
  struct Case {
    std::string output;
    bool refused;
  } cases[] = {
      {data, true},
      {"   " + data, true},
      {(dir / "sub" / ".." / "data.txt").string(), true},
      {(dir / "hard.txt").string(), true},
      {(dir / "soft.txt").string(), true},
      {"test_alias", true},
      {"flexfit_test_alias", false},  // names FLEXFIT_FLEXFIT_TEST_ALIAS, which is not set
      {(dir / "other.txt").string(), false},
      {(dir / "missing.txt").string(), false},
      {(dir / "Data.txt").string(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_the_data_file(field80(c.output), field80(data)), c.refused) << c.output;
  }
  // The environment is shared by the whole process, so the alias must not outlive this test.
  unsetenv("FLEXFIT_TEST_ALIAS");
  fs::remove_all(dir);
}

// With no file on disk to look up, the equal names alone must decide.
TEST(NamesTheDataFile, IdenticalTextIsRefusedEvenWhenNoFileExists) {
  const NameText name = field80("/nonexistent-dir/never.dat");
  EXPECT_TRUE(names_the_data_file(name, name));
}

}  // namespace
}  // namespace flexfit::dialogue
