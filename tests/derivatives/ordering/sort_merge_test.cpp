// Tests of HEAPINDEX, SORTXY, MERGETIES and its weighted form: the worked example, ties, edges,
// array bounds.
#include "derivatives/ordering/sort_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace flexfit::derivatives {
namespace {

constexpr double kSentinel = -777.0;

struct Merged {
  std::vector<double> xu, yu, wu, ku;
  int nu;
};

// MERGETIES on the first m values, with outputs one element longer than m to catch overruns.
Merged merge(const std::vector<double>& x, const std::vector<double>& y, int m) {
  const std::vector<double> fresh(m + 1, kSentinel);
  Merged r{fresh, fresh, fresh, fresh, -1};
  MERGETIES(x, y, m, 1000, r.xu, r.yu, r.nu, r.wu, r.ku);
  return r;
}

TEST(SortMergeTest, WorkedExample) {
  std::vector<double> x = {3, 1, 2, 1};
  std::vector<double> y = {30, 10, 20, 12};
  std::vector<double> work(4);
  std::vector<int> ind(4);
  SORTXY(4, x, y, work, ind);
  EXPECT_EQ(x, (std::vector<double>{1, 1, 2, 3}));
  // Traced by hand through the heap procedure: positions 2, 4, 3, 1 (1-based).
  EXPECT_EQ(ind, (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(y, (std::vector<double>{10, 12, 20, 30}));

  const Merged r = merge(x, y, 4);
  EXPECT_EQ(r.nu, 3);
  EXPECT_EQ(r.xu, (std::vector<double>{1, 2, 3, 0, kSentinel}));
  EXPECT_EQ(r.yu, (std::vector<double>{11, 20, 30, 0, kSentinel}));
  EXPECT_EQ(r.ku, (std::vector<double>{2, 1, 1, 0, kSentinel}));
  // The variance factor of a mean of k observations: 1 / k.
  EXPECT_EQ(r.wu, (std::vector<double>{0.5, 1, 1, 0, kSentinel}));
}

// Ties come out in the heap's order, traced by hand: with two equal values the strict tests
// keep the first child and never move an equal value past q.
TEST(SortMergeTest, TiesFollowTheHeapProcedure) {
  struct Case {
    std::vector<double> x;
    std::vector<int> ind;
  };
  const Case cases[] = {
      {{5, 5}, {1, 0}},
      {{1, 5, 5}, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    const int m = static_cast<int>(c.x.size());
    std::vector<double> x = c.x, y(m), work(m);
    for (int i = 0; i < m; ++i) y[i] = 10.0 * i;
    std::vector<int> ind(m);
    SORTXY(m, x, y, work, ind);
    EXPECT_EQ(ind, c.ind);
    for (int i = 0; i < m; ++i) EXPECT_EQ(y[i], 10.0 * c.ind[i]);
  }
}

// Many arrays with and without ties: the result is a permutation that orders x, and each y
// still belongs to its x.
TEST(SortMergeTest, SortsAnyOrderAndMovesYWithX) {
  for (int m = 2; m <= 40; ++m) {
    for (int distinct : {1, 3, m}) {
      std::vector<double> x(m + 2, kSentinel), y(m + 2, kSentinel), work(m + 2, kSentinel);
      std::vector<int> ind(m + 2, -1);
      for (int i = 0; i < m; ++i) {
        x[i] = static_cast<double>((i * 7919 + m) % distinct) - 1.5;
        y[i] = 1000.0 * i + x[i];  // y remembers the original position and its x
      }
      const std::vector<double> x0 = x;
      SORTXY(m, x, y, work, ind);
      EXPECT_TRUE(std::is_sorted(x.begin(), x.begin() + m)) << "m = " << m;
      std::vector<int> seen(ind.begin(), ind.begin() + m);
      std::sort(seen.begin(), seen.end());
      for (int i = 0; i < m; ++i) {
        ASSERT_EQ(seen[i], i) << "not a permutation, m = " << m;
        EXPECT_EQ(x[i], x0[ind[i]]);
        EXPECT_EQ(y[i], 1000.0 * ind[i] + x[i]);
      }
      // Nothing past the first m elements is touched.
      EXPECT_EQ(x[m], kSentinel);
      EXPECT_EQ(y[m], kSentinel);
      EXPECT_EQ(work[m], kSentinel);
      EXPECT_EQ(ind[m], -1);
    }
  }
}

TEST(SortMergeTest, FewerThanTwoObservations) {
  std::vector<double> x = {4.0, kSentinel}, y = {9.0, kSentinel}, work = {kSentinel, kSentinel};
  std::vector<int> ind = {-1, -1};
  SORTXY(1, x, y, work, ind);
  EXPECT_EQ(ind, (std::vector<int>{0, -1}));
  EXPECT_EQ(x, (std::vector<double>{4.0, kSentinel}));
  EXPECT_EQ(y, (std::vector<double>{9.0, kSentinel}));

  const std::vector<double> x1 = x, y1 = y, work1 = work;
  SORTXY(0, x, y, work, ind);
  EXPECT_EQ(ind, (std::vector<int>{0, -1}));
  EXPECT_EQ(x, x1);
  EXPECT_EQ(y, y1);
  EXPECT_EQ(work, work1);

  Merged r = merge(x, y, 1);
  EXPECT_EQ(r.nu, 1);
  EXPECT_EQ(r.xu, (std::vector<double>{4.0, kSentinel}));
  EXPECT_EQ(r.yu, (std::vector<double>{9.0, kSentinel}));
  EXPECT_EQ(r.wu, (std::vector<double>{1.0, kSentinel}));
  EXPECT_EQ(r.ku, (std::vector<double>{1.0, kSentinel}));

  r = merge(x, y, 0);
  EXPECT_EQ(r.nu, 0);
  EXPECT_EQ(r.xu, (std::vector<double>{kSentinel}));
  EXPECT_EQ(r.yu, (std::vector<double>{kSentinel}));
  EXPECT_EQ(r.wu, (std::vector<double>{kSentinel}));
  EXPECT_EQ(r.ku, (std::vector<double>{kSentinel}));
}

TEST(SortMergeTest, AllDistinctKeepsEveryPoint) {
  const std::vector<double> x = {-2.0, 0.0, 1.0, std::nextafter(1.0, 2.0), 8.0};  // last bit
  const std::vector<double> y = {5.0, -1.0, 0.25, 0.5, 3.0};
  const Merged r = merge(x, y, 5);
  EXPECT_EQ(r.nu, 5);
  EXPECT_EQ(std::vector<double>(r.xu.begin(), r.xu.end() - 1), x);
  EXPECT_EQ(std::vector<double>(r.yu.begin(), r.yu.end() - 1), y);
  EXPECT_EQ(r.wu, (std::vector<double>{1, 1, 1, 1, 1, kSentinel}));
  EXPECT_EQ(r.ku, (std::vector<double>{1, 1, 1, 1, 1, kSentinel}));
}

TEST(SortMergeTest, AllEqualBecomesOnePoint) {
  const std::vector<double> x(4, 2.5);
  const std::vector<double> y = {1.0, 2.0, 4.0, 9.0};
  const Merged r = merge(x, y, 4);
  EXPECT_EQ(r.nu, 1);
  EXPECT_EQ(r.xu, (std::vector<double>{2.5, 0, 0, 0, kSentinel}));
  EXPECT_EQ(r.yu, (std::vector<double>{4.0, 0, 0, 0, kSentinel}));
  EXPECT_EQ(r.wu, (std::vector<double>{0.25, 0, 0, 0, kSentinel}));
  EXPECT_EQ(r.ku, (std::vector<double>{4.0, 0, 0, 0, kSentinel}));
}

TEST(SortMergeTest, RunSumIsTakenInArrayOrder) {
  // (1e16 + 1) rounds back to 1e16, so in this order the sum is 0; any other order gives 1.
  const std::vector<double> x(3, 0.0);
  const std::vector<double> y = {1e16, 1.0, -1e16};
  const Merged r = merge(x, y, 3);
  EXPECT_EQ(r.yu[0], 0.0);
}

// Precision weights: a run's mean weighs each y by its weight and its variance factor is one
// over their sum, so a weight of 2 counts as two observations; with every weight 1 the values
// are MERGETIES' to the last bit, on values whose sums round.
TEST(SortMergeTest, WeightedMergeMeansAndVarianceFactors) {
  const std::vector<double> x = {1, 1, 2, 3, 3, 3};
  const std::vector<double> y = {10, 13, 20, 0.1, 0.2, 0.7};
  const std::vector<double> wt = {2, 1, 0.5, 1, 1, 1};
  std::vector<double> xu(6, kSentinel), yu(6, kSentinel), wu(6, kSentinel), ku(6, kSentinel);
  int nu = -1;
  merge_weighted_ties(x, y, wt, 6, xu, yu, nu, wu, ku);
  ASSERT_EQ(nu, 3);
  EXPECT_EQ(xu[0], 1);
  EXPECT_EQ(yu[0], 11);  // (2 * 10 + 13) / 3
  EXPECT_EQ(wu[0], 1 / 3.0);
  EXPECT_EQ(ku[0], 2);
  EXPECT_EQ(yu[1], 20);
  EXPECT_EQ(wu[1], 2);          // one observation of weight 1/2
  EXPECT_EQ(xu[3], kSentinel);  // positions past nu are left alone

  const std::vector<double> ones(6, 1.0);
  merge_weighted_ties(x, y, ones, 6, xu, yu, nu, wu, ku);
  const Merged plain = merge(x, y, 6);
  ASSERT_EQ(nu, plain.nu);
  for (int i = 0; i < nu; ++i) {
    EXPECT_EQ(xu[i], plain.xu[i]);
    EXPECT_EQ(yu[i], plain.yu[i]) << i;  // (0.1 + 0.2) + 0.7 over 3, rounded the same way
    EXPECT_EQ(wu[i], plain.wu[i]);
    EXPECT_EQ(ku[i], plain.ku[i]);
  }
}

}  // namespace
}  // namespace flexfit::derivatives
