// data_reader_test.cpp - the selection rule of the missing-value code and the preparation of
// points.
#include "dialogue/files/data_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace flexfit::dialogue {
namespace {

// A zeroed table of `rows` records with X = 1, 2, ... and the given values in Y column 1;
// column 2 holds -99 (missing) everywhere, which must not matter for column 1.
DataTable& table_with(const std::vector<double>& column1) {
  static DataTable table;
  table = DataTable{};
  table.count = static_cast<int>(column1.size());
  for (int i = 0; i < table.count; ++i) {
    table.x[i] = i + 1;
    table.y[i] = column1[i];
    table.y[kMaxRecords + i] = -99;
  }
  return table;
}

struct SelectionCase {
  const char* what;
  double code;
  std::vector<double> values;
  std::vector<double> kept_x;
};

TEST(SelectUsable, KeepsValuesMoreThanOneAboveTheCode) {
  const SelectionCase cases[] = {
      {"code -99: -99 and -98 out, -97.5 in", -99, {-99, -98, -97.5, 4}, {3, 4}},
      {"code 0: 1 and below out", 0, {1, 0.5, -3, 1.0000001, 2}, {4, 5}},
      {"every value missing", -99, {-99, -99}, {}},
      {"nothing missing, file order kept", -999, {5, -2, 7}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    DataTable& t = table_with(c.values);
    std::vector<double> ux(kMaxRecords), uy(kMaxRecords);
    const int m = select_usable(1, c.code, t, ux, uy);
    ASSERT_EQ(m, static_cast<int>(c.kept_x.size())) << c.what;
    for (int i = 0; i < m; ++i) {
      EXPECT_EQ(ux[i], c.kept_x[i]) << c.what;
      EXPECT_EQ(uy[i], c.values[static_cast<int>(c.kept_x[i]) - 1]) << c.what;
    }
  }
}

TEST(SelectUsable, LooksOnlyAtTheChosenColumnAndNeverAtX) {
  DataTable& t = table_with({3, 4});
  t.x[0] = -99;  // an X equal to the code is still an observation
  std::vector<double> ux(kMaxRecords), uy(kMaxRecords);
  EXPECT_EQ(select_usable(1, -99, t, ux, uy), 2);
  EXPECT_EQ(ux[0], -99);
  EXPECT_EQ(select_usable(2, -99, t, ux, uy), 0);  // column 2 is all missing
}

TEST(PreparePoints, MergesTiesIntoMeanCountAndVarianceFactor) {
  DataTable& t = table_with({1, 2, 6, 10});
  t.x = {};
  t.x[0] = 5, t.x[1] = 2, t.x[2] = 5, t.x[3] = 5;  // three observations at X = 5
  t.y[1] = 20;
  const analysis::Points points = prepare_points(1, -99, t);
  ASSERT_EQ(points.n(), 2);
  EXPECT_EQ(points.x[0], 2);
  EXPECT_EQ(points.y[0], 20);
  EXPECT_EQ(points.w[0], 1);
  EXPECT_EQ(points.counts[0], 1);
  EXPECT_EQ(points.x[1], 5);
  EXPECT_EQ(points.y[1], (1 + 6 + 10) / 3.0);
  EXPECT_EQ(points.w[1], 1 / 3.0);
  EXPECT_EQ(points.counts[1], 3);
}

TEST(PreparePoints, NoneOrOneUsableObservationIsSafe) {
  EXPECT_EQ(prepare_points(1, -99, table_with({-99, -99, -99})).n(), 0);
  const analysis::Points one = prepare_points(1, -99, table_with({-99, 8.5, -99}));
  ASSERT_EQ(one.n(), 1);
  EXPECT_EQ(one.x[0], 2);
  EXPECT_EQ(one.y[0], 8.5);
  EXPECT_EQ(one.w[0], 1);
  EXPECT_EQ(one.counts[0], 1);
}

}  // namespace
}  // namespace flexfit::dialogue
