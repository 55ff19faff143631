// penal_band_test.cpp - PENALBAND: the penalty band and the difference table.
#include "smoother/band/penal_band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/work_area.h"
#include "reference_spline.h"
#include "smoother/smooth.h"

namespace flexfit::smoother {
namespace {

// Runs PENALBAND on a full work area and reads two regions back: the penalty band and the table of
// difference weights. Both are stored by columns of p = n - m entries, and the accessors count
// rows and columns from 1. The tests compare them with closed forms for order 2 and with dense
// matrices for orders 2 to 10.
struct Bands {
  std::vector<double> work;
  int p;
  size_t pen, tab;
  double pen_at(int i, int c) const { return work[pen + (c - 1) * p + (i - 1)]; }
  double tab_at(int j, int c) const { return work[tab + (c - 1) * p + (j - 1)]; }
};

Bands build(const std::vector<double>& x, const std::vector<double>& w, int m, bool equal) {
  const int n = static_cast<int>(x.size());
  // The fill value -99 makes a cell that PENALBAND should have set, but did not, fail the
  // comparisons.
  Bands b{std::vector<double>(smooth_work_size(n, m), -99.0), n - m, 0, 0};
  b.pen = work_regions(n, m).penalty;
  b.tab = work_regions(n, m).table;
  PENALBAND<double>(n, m, x, w, b.work, equal);
  return b;
}

TEST(PenalBand, OrderTwoEqualGapsGiveTheSecondDifferenceRows) {
  const double h = 0.5;
  const int n = 10, m = 2;
  std::vector<double> x(n), w(n);
  for (int i = 0; i < n; ++i) x[i] = h * i, w[i] = 1.0 + i % 3;
  for (bool equal : {true, false}) {
    const Bands b = build(x, w, m, equal);
    for (int j = 1; j <= n - m; ++j) {
      EXPECT_DOUBLE_EQ(b.tab_at(j, 1), 1 / h);
      EXPECT_DOUBLE_EQ(b.tab_at(j, 2), -2 / h);
      EXPECT_DOUBLE_EQ(b.tab_at(j, 3), 1 / h);
      const double wj = w[j - 1], wj1 = w[j], wj2 = w[j + 1];
      // Row j weighs points j, j + 1, j + 2 by 1/h, -2/h, 1/h. For j = 1 the weights are 1, 2, 3,
      // giving (1 + 8 + 3) / 0.25 = 48. Rows j and j - 1 share two points, rows j and j - 2 only
      // one.
      EXPECT_DOUBLE_EQ(b.pen_at(j, 1), (wj + 4 * wj1 + wj2) / (h * h));
      EXPECT_DOUBLE_EQ(b.pen_at(j, 2), j >= 2 ? -2 * (wj + wj1) / (h * h) : 0.0);
      EXPECT_DOUBLE_EQ(b.pen_at(j, 3), j >= 3 ? wj / (h * h) : 0.0);
    }
  }
}

TEST(PenalBand, MatchesTheDenseProductAndTheTableAnnihilatesLines) {
  for (int m = 2; m <= 10; ++m) {
    const int n = 2 * m + 5;
    std::vector<double> x(n), w(n);
    for (int i = 0; i < n; ++i) {
      x[i] = 0.5 * i + 0.2 * std::sin(2.3 * i) + 0.05 * i * i;
      w[i] = 1.0 + (i * 7 % 5);
    }
    const Bands b = build(x, w, m, false);
    const reference::Dense q = reference::difference_matrix(x, m);
    const reference::Dense pm = reference::penalty(q, w);
    for (int j = 1; j <= n - m; ++j) {
      double sum = 0, moment = 0, scale = 0;
      for (int c = 1; c <= m + 1; ++c) {
        // Table row j belongs to column j of the dense matrix, whose non-zero entries start at
        // data point j; c = 1 is therefore dense row j - 1 counted from 0.
        const double ref = static_cast<double>(q(j + c - 2, j - 1));
        EXPECT_NEAR(b.tab_at(j, c), ref, 1e-10 * std::abs(ref)) << "m=" << m;
        sum += b.tab_at(j, c);
        moment += b.tab_at(j, c) * x[j + c - 2];
        scale += std::abs(b.tab_at(j, c)) * std::max(1.0, std::abs(x[j + c - 2]));
      }
      // Differences of order 2 and above give 0 on constants and on x itself.
      EXPECT_NEAR(sum, 0.0, 1e-13 * scale);
      EXPECT_NEAR(moment, 0.0, 1e-13 * scale);
      for (int l = 1; l <= m + 1; ++l) {
        // For l > j the cell lies left of the first matrix column: it must hold 0, and the dense
        // matrix must not be indexed there.
        const double expect = l <= j ? static_cast<double>(pm(j - 1, j - l)) : 0.0;
        EXPECT_NEAR(b.pen_at(j, l), expect, 1e-10 * std::abs(pm(j - 1, j - 1)))
            << "m=" << m << " (" << j << "," << l << ")";
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
