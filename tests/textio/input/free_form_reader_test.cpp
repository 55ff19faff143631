// free_form_reader_test.cpp - the free-form rules on lines of any source: refusals come back as
// values and the run goes on.
#include "textio/input/free_form_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace flexfit::textio {
namespace {

constexpr double kOld = -777.0;

// Lines from a list of texts; counts how many were asked for.
class TextLines final : public LineSource {
 public:
  explicit TextLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool next_line(Line& line) override {
    if (next_ == lines_.size()) return false;
    const std::string& text = lines_[next_++];
    line.length = static_cast<int>(text.copy(line.chars.data(), line.chars.size()));
    return true;
  }
  std::size_t lines_taken() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

struct RecordCase {
  std::vector<std::string> lines;
  ReadOutcome outcome;
  const char* refusal;  // "" when the values were read
  std::array<double, 3> expected;
};

TEST(ReadFreeForm, RefusalsAndEndsAreReturnedWithTheItemsReadBeforeThem) {
  const RecordCase cases[] = {
      {{"1 2", "3 4"}, ReadOutcome::normal, "", {1, 2, 3}},
      {{"1 x 3"}, ReadOutcome::normal, "IO-07", {1, kOld, kOld}},
      {{"1 t"}, ReadOutcome::normal, "IO-11", {1, kOld, kOld}},
      {{"1 (2,3)"}, ReadOutcome::normal, "IO-11", {1, kOld, kOld}},
      {{"1 2"}, ReadOutcome::end_of_file, "", {1, 2, kOld}},
      {{}, ReadOutcome::end_of_file, "", {kOld, kOld, kOld}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "(no line)" : c.lines[0]);
    TextLines lines(c.lines);
    std::array<double, 3> v = {kOld, kOld, kOld};
    const FreeFormRead read = read_free_form(lines, std::span<double>(v));
    EXPECT_EQ(read.refusal, c.refusal);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(v, c.expected);
  }
}

TEST(ReadFreeForm, IntegerOutOfRangeIsRefusedWithItsCode) {
  TextLines lines({"2147483648"});
  std::int32_t k = 5;
  const std::array<ListItem, 1> items = {ListItem(&k)};
  EXPECT_EQ(read_free_form(lines, items).refusal, "KO-06");
  EXPECT_EQ(k, 5);
}

TEST(ReadFreeForm, EachReadStartsOnTheNextLine) {
  TextLines lines({"1 2 9", "3 4"});
  std::array<double, 2> v{};
  ASSERT_TRUE(read_free_form(lines, std::span<double>(v)).refusal.empty());
  ASSERT_TRUE(read_free_form(lines, std::span<double>(v)).refusal.empty());
  EXPECT_EQ(v, (std::array<double, 2>{3, 4}));
  EXPECT_EQ(lines.lines_taken(), 2u);
}

TEST(FreeFormDouble, WholeTokens) {
  struct Case {
    const char* token;
    bool accepted;
    double value;
  };
  const Case cases[] = {
      {"-3.825503512572270D-004", true, -3.82550351257227e-4},
      {"1.000000000000000D+007", true, 1e7},
      {"76.099999999999990", true, 76.1},
      {"2.5e0", true, 2.5},
      {"25-1", true, 2.5},
      {"", false, 0},
      {"nan", false, 0},
      {"-nan", false, 0},
      {"inf", false, 0},
      {"1 2", false, 0},
      {"1,2", false, 0},
      {"1e", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    double v = kOld;
    EXPECT_EQ(free_form_double(c.token, v), c.accepted);
    EXPECT_EQ(v, c.accepted ? c.value : kOld);
  }
}

}  // namespace
}  // namespace flexfit::textio
