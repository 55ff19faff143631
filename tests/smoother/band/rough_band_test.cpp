// rough_band_test.cpp - ROUGHBAND: closed forms, the dense Gram matrix, equal spacing.
#include "smoother/band/rough_band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "reference_spline.h"
#include "smoother/band/interval_gram.h"
#include "smoother/smooth.h"

namespace flexfit::smoother {
namespace {

double entry(const std::vector<double>& work, int p, int i, int c) {
  return work[(c - 1) * p + (i - 1)];
}

std::vector<double> rough(const std::vector<double>& x, int m, bool equal) {
  const int n = static_cast<int>(x.size());
  std::vector<double> work(smooth_work_size(n, m), -99.0);
  ROUGHBAND<double>(n, n - m, m, x, work, equal);
  return work;
}

TEST(RoughBand, EqualGapsGiveTheClosedFormsForOrdersTwoAndThree) {
  const double h = 0.25;
  const int n = 12;
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = 1.0 + h * i;
  struct Case {
    int m;
    std::vector<double> bands;  // diagonal, then sub-diagonals
  } cases[] = {{2, {2 * h / 3, h / 6}}, {3, {11 * h / 20, 13 * h / 60, h / 120}}};
  for (const Case& c : cases) {
    for (bool equal : {true, false}) {
      const int p = n - c.m;
      const std::vector<double> work = rough(x, c.m, equal);
      for (int i = 1; i <= p; ++i) {
        for (int col = 1; col <= c.m; ++col) {
          const double expect = i - col + 1 >= 1 ? c.bands[col - 1] : 0.0;
          EXPECT_NEAR(entry(work, p, i, col), expect, 1e-15)
              << "m=" << c.m << " equal=" << equal << " (" << i << "," << col << ")";
        }
      }
    }
  }
}

TEST(RoughBand, MatchesTheDenseGramMatrixOnUnequalGaps) {
  for (int m = 2; m <= 10; ++m) {
    const int n = 2 * m + 5;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = 0.5 * i + 0.2 * std::sin(2.3 * i) + 0.05 * i * i;
    const int p = n - m;
    const std::vector<double> work = rough(x, m, false);
    const reference::Dense r = reference::gram(x, m);
    for (int i = 1; i <= p; ++i) {
      for (int col = 1; col <= m; ++col) {
        const double expect = i - col + 1 >= 1 ? static_cast<double>(r(i - 1, i - col)) : 0.0;
        EXPECT_NEAR(entry(work, p, i, col), expect, 1e-14 * std::max(1.0, std::abs(expect)))
            << "m=" << m << " (" << i << "," << col << ")";
      }
      // Beyond m - 1 sub-diagonals the Gram matrix is 0: the supports do not overlap.
      for (int l = 0; l < i - m; ++l) EXPECT_EQ(r(i - 1, l), 0.0L);
    }
  }
}

TEST(RoughBand, EqualSpacingShortcutAgreesWithTheGeneralPath) {
  for (int m = 2; m <= 10; ++m) {
    const int n = 2 * m + 6;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = -3.0 + 0.7 * i;
    const std::vector<double> a = rough(x, m, true), b = rough(x, m, false);
    const int size = (n - m) * m;
    for (int k = 0; k < size; ++k) EXPECT_NEAR(a[k], b[k], 1e-14) << "m=" << m << " k=" << k;
    EXPECT_EQ(a[size], -99.0);  // nothing written beyond the roughness band
  }
}

// With the equal-spacing indicator set, the block of interval m + 1 (whose local knots are all
// data abscissae) serves every interval, bit for bit. The per-interval blocks differ in their
// last bits from one interval to the next, so the wrong interval's block shows.
TEST(RoughBand, EqualSpacingAddsTheBlockOfIntervalMPlusOneEverywhere) {
  int other_blocks_differ = 0;
  for (double h : {0.1, 0.7, 1.0 / 3.0}) {
    for (double origin : {-3.0, 0.3, 1000.0}) {
      for (int m = 3; m <= 10; ++m) {
        const int n = 2 * m + 6;
        const int p = n - m;
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i) x[i] = origin + h * i;
        std::vector<double> block(m * (m + 1) / 2), other(block.size());
        int code = 0;
        INTERVALGRAM<double>(n, x, m + 1, m, block, code);
        INTERVALGRAM<double>(n, x, m, m, other, code);
        if (block != other) ++other_blocks_differ;
        std::vector<double> expect(static_cast<std::size_t>(p * m), 0.0);
        for (int i = 1; i <= n - 1; ++i) {
          int idx = 0;
          for (int r = 1; r <= m; ++r) {
            const int k = i - r + 1;
            for (int e = 0; e <= m - r; ++e, ++idx) {
              if (k - e >= 1 && k <= p) expect[e * p + k - 1] += block[idx];
            }
          }
        }
        const std::vector<double> work = rough(x, m, true);
        EXPECT_TRUE(std::equal(expect.begin(), expect.end(), work.begin()))
            << "h=" << h << " origin=" << origin << " m=" << m;
      }
    }
  }
  EXPECT_GT(other_blocks_differ, 0);  // the data can tell the intervals apart
}

}  // namespace
}  // namespace flexfit::smoother
