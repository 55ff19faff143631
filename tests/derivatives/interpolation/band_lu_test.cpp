// Tests of BANDFACTOR and BANDSOLVE: factors in band storage, solutions (of the system and of
// its transpose), zero pivots.
#include "derivatives/interpolation/band_lu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace flexfit::derivatives {
namespace {

// Band storage of a dense matrix given row after row.
std::vector<double> to_band(const std::vector<std::vector<double>>& a, int nbandl, int nbandu) {
  const int n = static_cast<int>(a.size());
  const int nroww = nbandl + nbandu + 1;
  std::vector<double> w(nroww * n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < n; ++c) {
      if (i - c <= nbandl && c - i <= nbandu) w[(i - c + nbandu) + c * nroww] = a[i][c];
    }
  }
  return w;
}

TEST(BandLuTest, TridiagonalFactorsByHand) {
  // A = L U with L = [1 0 0; 2 1 0; 0 2 1], U = [2 1 0; 0 3 1; 0 0 5].
  std::vector<double> w = to_band({{2, 1, 0}, {4, 5, 1}, {0, 6, 7}}, 1, 1);
  int flag = 0;
  BANDFACTOR<double>(w, 3, 3, 1, 1, flag);
  ASSERT_EQ(flag, 1);
  // Rows: super-diagonal of U, diagonal of U, multipliers of L (column after column).
  EXPECT_EQ(w[0 + 1 * 3], 1.0);
  EXPECT_EQ(w[0 + 2 * 3], 1.0);
  EXPECT_EQ(w[1 + 0 * 3], 2.0);
  EXPECT_EQ(w[1 + 1 * 3], 3.0);
  EXPECT_EQ(w[1 + 2 * 3], 5.0);
  EXPECT_EQ(w[2 + 0 * 3], 2.0);
  EXPECT_EQ(w[2 + 1 * 3], 2.0);

  std::vector<double> b = {2 * 1 + 1 * 2, 4 * 1 + 5 * 2 + 1 * 3, 6 * 2 + 7 * 3};  // z = 1, 2, 3
  BANDSOLVE<double>(w, 3, 3, 1, 1, b);
  EXPECT_DOUBLE_EQ(b[0], 1.0);
  EXPECT_DOUBLE_EQ(b[1], 2.0);
  EXPECT_DOUBLE_EQ(b[2], 3.0);
}

// Diagonally dominant band matrices of several widths and sizes, solution known in advance.
TEST(BandLuTest, SolvesBandSystems) {
  struct Case {
    int n, nbandl, nbandu;
  };
  for (const Case c : {Case{1, 1, 1}, Case{2, 1, 1}, Case{7, 2, 2}, Case{12, 3, 1}, Case{9, 1, 4},
                       Case{40, 5, 5}}) {
    std::vector<std::vector<double>> a(c.n, std::vector<double>(c.n, 0.0));
    std::vector<double> z(c.n), b(c.n, 0.0);
    for (int i = 0; i < c.n; ++i) {
      z[i] = 1.0 + 0.5 * i - 0.01 * i * i;
      for (int col = 0; col < c.n; ++col) {
        if (i - col <= c.nbandl && col - i <= c.nbandu && i != col) {
          a[i][col] = std::cos(1.0 + i + 2.0 * col);
        }
      }
      a[i][i] = 2.0 * (c.nbandl + c.nbandu) + 1.0;
    }
    for (int i = 0; i < c.n; ++i) {
      for (int col = 0; col < c.n; ++col) b[i] += a[i][col] * z[col];
    }
    // And the right side of the transposed system A' z = bt.
    std::vector<double> bt(c.n, 0.0);
    for (int i = 0; i < c.n; ++i) {
      for (int col = 0; col < c.n; ++col) bt[i] += a[col][i] * z[col];
    }
    std::vector<double> w = to_band(a, c.nbandl, c.nbandu);
    const int nroww = c.nbandl + c.nbandu + 1;
    int flag = 0;
    BANDFACTOR<double>(w, nroww, c.n, c.nbandl, c.nbandu, flag);
    ASSERT_EQ(flag, 1) << "n = " << c.n;
    BANDSOLVE<double>(w, nroww, c.n, c.nbandl, c.nbandu, b);
    bandsolve_transposed<double>(w, nroww, c.n, c.nbandl, c.nbandu, bt);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_NEAR(b[i], z[i], 1e-13) << "n = " << c.n << ", i = " << i;
      EXPECT_NEAR(bt[i], z[i], 1e-13) << "transposed, n = " << c.n << ", i = " << i;
    }
  }
}

TEST(BandLuTest, ZeroPivotsFail) {
  int flag = 0;
  // A zero first diagonal element (negative zero counts too) fails at once, before any update.
  std::vector<double> w = to_band({{-0.0, 1, 0}, {4, 5, 1}, {0, 6, 7}}, 1, 1);
  const std::vector<double> before = w;
  BANDFACTOR<double>(w, 3, 3, 1, 1, flag);
  EXPECT_EQ(flag, 2);
  EXPECT_EQ(w, before);

  // A zero that appears only in the last diagonal element of U.
  w = to_band({{1, 1}, {1, 1}}, 1, 1);
  BANDFACTOR<double>(w, 3, 2, 1, 1, flag);
  EXPECT_EQ(flag, 2);

  w = to_band({{0}}, 1, 1);
  BANDFACTOR<double>(w, 3, 1, 1, 1, flag);
  EXPECT_EQ(flag, 2);

  BANDFACTOR<double>(std::span<double>(), 3, 0, 1, 1, flag);
  EXPECT_EQ(flag, 2);
}

}  // namespace
}  // namespace flexfit::derivatives
