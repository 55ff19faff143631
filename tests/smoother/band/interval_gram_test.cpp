// interval_gram_test.cpp - INTERVALGRAM: the packed block of one knot interval.
#include "smoother/band/interval_gram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "reference_spline.h"

namespace flexfit::smoother {
namespace {

const std::vector<double> kX = {0.0, 0.4, 1.5, 1.9, 3.0, 3.2, 4.7, 5.0, 6.1, 7.4, 7.5, 9.0};

TEST(IntervalGram, RefusesIntervalsOutsideTheDataAndLeavesTheBlock) {
  const int n = static_cast<int>(kX.size());
  for (int i : {0, n, -3}) {
    std::vector<double> block(10, 7.0);
    int code = -5;
    INTERVALGRAM<double>(n, kX, i, 4, block, code);
    EXPECT_EQ(code, 1) << i;
    EXPECT_EQ(block, std::vector<double>(10, 7.0));
  }
}

// Reference entry: the integral over [x(i), x(i+1)] of N_k N_(k-e), with the local knots
// repeating the end abscissae, as INTERVALGRAM defines them.
TEST(IntervalGram, BlocksMatchRecursiveBSplineProducts) {
  const int n = static_cast<int>(kX.size());
  std::vector<reference::Real> z, wq;
  reference::gauss_rule(12, z, wq);
  for (int m : {3, 5, 10}) {
    if (n < 2 * m - 4) continue;
    for (int i : {1, 2, n / 2, n - 1}) {
      std::vector<double> block(m * (m + 1) / 2);
      int code = 0;
      INTERVALGRAM<double>(n, kX, i, m, block, code);
      ASSERT_EQ(code, 0);
      // Knots of N_(i-m+j), j = 1..m: t(j..j+m) of the extended local sequence.
      std::vector<reference::Real> t(2 * m);
      for (int l = 0; l < m; ++l) {
        t[m - l - 1] = kX[std::max(i - l, 1) - 1];
        t[m + l] = kX[std::min(i + 1 + l, n) - 1];
      }
      const reference::Real a = kX[i - 1], b = kX[i];
      int idx = 0;
      for (int r = 1; r <= m; ++r) {
        for (int s = m - r; s >= 0; --s, ++idx) {
          // Pair b(m - r + 1), b(s + 1) in LOCALBASIS numbering.
          reference::Real sum = 0;
          for (size_t q = 0; q < z.size(); ++q) {
            const reference::Real xq = (a + b) / 2 + (b - a) / 2 * z[q];
            sum += (b - a) / 2 * wq[q] * reference::bspline(&t[m - r], m, xq) *
                   reference::bspline(&t[s], m, xq);
          }
          EXPECT_NEAR(block[idx], static_cast<double>(sum), 1e-14)
              << "m=" << m << " i=" << i << " r=" << r << " s=" << s;
        }
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
