// points_test.cpp - observations in any order made into points: the sort carries each weight
// with its observation.
#include "analysis/points.h"

#include <gtest/gtest.h>

#include <vector>

namespace flexfit::analysis {
namespace {

// The heap sort moves the observations about; a weight left at its old position would weigh
// another observation's y.
TEST(MergeObservations, WeightsTravelWithTheirObservations) {
  const std::vector<double> weights = {1, 4, 2, 1};
  const Points p = merge_observations({3, 1, 2, 1}, {30, 10, 20, 12}, weights);
  ASSERT_EQ(p.n(), 3);
  EXPECT_EQ(p.x, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(p.y[0], (4 * 10.0 + 12) / 5);
  EXPECT_EQ(p.w, (std::vector<double>{1 / 5.0, 1 / 2.0, 1}));
  EXPECT_EQ(p.counts, (std::vector<double>{2, 1, 1}));

  const Points unit = merge_observations({3, 1, 2, 1}, {30, 10, 20, 12}, {});
  EXPECT_EQ(unit.y, (std::vector<double>{11, 20, 30}));
  EXPECT_EQ(unit.w, (std::vector<double>{0.5, 1, 1}));
}

TEST(MergeObservations, NoneOrOneObservation) {
  EXPECT_EQ(merge_observations({}, {}, {}).n(), 0);
  const std::vector<double> weight = {3};
  const Points one = merge_observations({7}, {1.5}, weight);
  ASSERT_EQ(one.n(), 1);
  EXPECT_EQ(one.y[0], 1.5);
  EXPECT_EQ(one.w[0], 1 / 3.0);
}

}  // namespace
}  // namespace flexfit::analysis
