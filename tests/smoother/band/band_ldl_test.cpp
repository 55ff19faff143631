// band_ldl_test.cpp - LDLFACTOR, LDLSOLVE and LDLINVERSE on small band matrices.
#include "smoother/band/band_ldl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace flexfit::smoother {
namespace {

// Lower band storage of a p x p matrix given densely (row-major); b sub-diagonals.
std::vector<double> to_band(const std::vector<double>& dense, int p, int b) {
  // Column c of the result holds sub-diagonal c - 1, with p entries per column, so column 1 is the
  // diagonal. Cells whose matrix column i - c + 1 would be below 1 keep this 0, and the tests
  // later check that they are still 0.
  std::vector<double> a(static_cast<size_t>(p) * (b + 1), 0.0);
  // Row i stays row i and the matrix column becomes c = i - column + 1. With p = 3, entry (3,2)
  // has c = 2 and goes to a[1 * 3 + 2] = a[5], read from dense[2 * 3 + 1]. The upper triangle is
  // never read.
  for (int i = 1; i <= p; ++i)
    for (int c = 1; c <= b + 1 && i - c + 1 >= 1; ++c)
      a[(c - 1) * p + (i - 1)] = dense[(i - 1) * p + (i - c)];
  return a;
}

// Takes i and c counted from 1 and uses the same layout as to_band; c = 1 reads a pivot after
// LDLFACTOR and a diagonal entry of the inverse after LDLINVERSE.
double band(const std::vector<double>& a, int p, int i, int c) {
  return a[(c - 1) * p + (i - 1)];
}

TEST(BandLdl, DiagonalBandFactorsSolvesAndInvertsEntrywise) {
  const int p = 4, b = 2;
  std::vector<double> a(p * (b + 1), 0.0);
  // Powers of two have exact reciprocals, so the checks below can ask for equality instead of a
  // tolerance.
  const double diag[] = {2.0, 4.0, 0.5, 8.0};
  for (int i = 0; i < p; ++i) a[i] = diag[i];
  int code = 0;
  LDLFACTOR<double>(p, b + 1, a, code);
  EXPECT_EQ(code, 0);
  for (int i = 0; i < p; ++i) EXPECT_EQ(a[i], diag[i]);
  std::vector<double> rhs = {1.0, 1.0, 1.0, 1.0};
  LDLSOLVE<double>(p, b + 1, 1, a, rhs, code);
  EXPECT_EQ(code, 0);
  for (int i = 0; i < p; ++i) EXPECT_EQ(rhs[i], 1.0 / diag[i]);
  // LDLFACTOR and LDLSOLVE take the number of band columns, b + 1, but LDLINVERSE takes the number
  // of sub-diagonals, b.
  LDLINVERSE<double>(p, b, a, code);
  EXPECT_EQ(code, 0);
  for (int i = 1; i <= p; ++i) {
    EXPECT_EQ(band(a, p, i, 1), 1.0 / diag[i - 1]);
    for (int c = 2; c <= b + 1; ++c) EXPECT_EQ(band(a, p, i, c), 0.0) << i << "," << c;
  }
}

TEST(BandLdl, SecondDifferenceMatrixHasKnownPivotsAndInverse) {
  // [2 -1 0; -1 2 -1; 0 -1 2]: inverse is [3 2 1; 2 4 2; 1 2 3] / 4.
  const int p = 3;
  std::vector<double> a = to_band({2, -1, 0, -1, 2, -1, 0, -1, 2}, p, 1);
  int code = 0;
  LDLFACTOR<double>(p, 2, a, code);
  ASSERT_EQ(code, 0);
  // The pivots are 2, then 2 - 1/2 = 1.5, then 2 - 1/1.5 = 4/3. The multipliers -1/2 and -1/1.5 =
  // -2/3 replace the sub-diagonal in column 2.
  EXPECT_EQ(band(a, p, 1, 1), 2.0);
  EXPECT_EQ(band(a, p, 2, 1), 1.5);
  EXPECT_DOUBLE_EQ(band(a, p, 3, 1), 4.0 / 3.0);
  EXPECT_EQ(band(a, p, 2, 2), -0.5);
  EXPECT_DOUBLE_EQ(band(a, p, 3, 2), -2.0 / 3.0);
  EXPECT_EQ(band(a, p, 1, 2), 0.0);  // scratch row restored
  // The inverse overwrites the factor, and only its band part is kept: the corner entry 1/4 lies
  // outside one sub-diagonal and has no cell.
  LDLINVERSE<double>(p, 1, a, code);
  ASSERT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(band(a, p, 1, 1), 0.75);
  EXPECT_DOUBLE_EQ(band(a, p, 2, 1), 1.0);
  EXPECT_DOUBLE_EQ(band(a, p, 3, 1), 0.75);
  EXPECT_DOUBLE_EQ(band(a, p, 2, 2), 0.5);
  EXPECT_DOUBLE_EQ(band(a, p, 3, 2), 0.5);
  EXPECT_EQ(band(a, p, 1, 2), 0.0);
}

// Elimination leaves 1 - 1 * 1 / 1 = 0 as the second pivot. The code is minus the row number, and
// the rows before it keep their finished factor.
TEST(BandLdl, ZeroSecondLeadingMinorIsReportedAsRowTwo) {
  const int p = 3;
  std::vector<double> a = to_band({1, 1, 0, 1, 1, 0, 0, 0, 1}, p, 1);
  int code = 0;
  LDLFACTOR<double>(p, 2, a, code);
  EXPECT_EQ(code, -2);
  EXPECT_EQ(band(a, p, 1, 1), 1.0);  // row 1 holds its factor
}

// Ordered comparisons with NaN are false, so a NaN pivot is not reported as non-positive. A code
// of 0 therefore does not tell a caller that the factor is finite.
TEST(BandLdl, NaNPivotPassesTheTest) {
  const int p = 2;
  std::vector<double> a = {std::nan(""), 1.0, 0.0, 0.0};
  int code = 0;
  LDLFACTOR<double>(p, 2, a, code);
  EXPECT_EQ(code, 0);
}

TEST(BandLdl, SolveChecksRunInOrderAndLeaveTheRightSideAlone) {
  std::vector<double> a = {2, 2, 2, 0, 0, 0};  // p = 3, two band columns
  struct Case {
    int p, ncols, nrhs, code;
  } cases[] = {{0, 0, 0, 1}, {3, 0, 0, 2}, {3, 4, 0, 3}, {3, 2, 0, 4}};
  for (const Case& c : cases) {
    std::vector<double> rhs = {1, 2, 3};
    int code = 0;
    LDLSOLVE<double>(c.p, c.ncols, c.nrhs, a, rhs, code);
    EXPECT_EQ(code, c.code) << c.p << " " << c.ncols << " " << c.nrhs;
    EXPECT_EQ(rhs, (std::vector<double>{1, 2, 3}));
  }
  // The pivot of row 2 is -1. Both routines must find it before they write anything, so the right
  // side and the band come back unchanged.
  std::vector<double> bad = {2, -1, 2, 0, 0, 0};
  std::vector<double> rhs = {1, 2, 3};
  int code = 0;
  LDLSOLVE<double>(3, 2, 1, bad, rhs, code);
  EXPECT_EQ(code, 12);
  EXPECT_EQ(rhs, (std::vector<double>{1, 2, 3}));
  code = 0;
  LDLINVERSE<double>(3, 1, bad, code);
  EXPECT_EQ(code, 12);
  EXPECT_EQ(bad, (std::vector<double>{2, -1, 2, 0, 0, 0}));
}

// Dense reference: Gauss-Jordan inverse of a small SPD matrix in long double.
std::vector<long double> dense_inverse(const std::vector<double>& m, int p) {
  std::vector<long double> a(m.begin(), m.end()), inv(p * p, 0.0L);
  for (int i = 0; i < p; ++i) inv[i * p + i] = 1.0L;
  for (int k = 0; k < p; ++k) {
    // The pivot is copied first because the loop below overwrites a[k * p + k] with 1 at j = k.
    // Positive definiteness keeps it above 0, so no rows are exchanged.
    const long double piv = a[k * p + k];
    for (int j = 0; j < p; ++j) a[k * p + j] /= piv, inv[k * p + j] /= piv;
    for (int i = 0; i < p; ++i) {
      if (i == k) continue;
      // Copied for the same reason: the update at j = k clears a[i * p + k] while later columns
      // still need the factor.
      const long double f = a[i * p + k];
      for (int j = 0; j < p; ++j)
        a[i * p + j] -= f * a[k * p + j], inv[i * p + j] -= f * inv[k * p + j];
    }
  }
  return inv;
}

TEST(BandLdl, RandomBandMatricesAgreeWithADenseInverse) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int b : {1, 2, 4}) {
    const int p = 9;
    // Diagonally dominant symmetric band matrix: SPD.
    std::vector<double> dense(p * p, 0.0);
    for (int i = 0; i < p; ++i)
      for (int j = std::max(0, i - b); j < i; ++j) dense[i * p + j] = dense[j * p + i] = u(gen);
    // The diagonal is at least 2b, while a row has at most 2b neighbours of size at most 1. For b
    // = 2 that is at least 4 against four entries.
    for (int i = 0; i < p; ++i) dense[i * p + i] = 2.0 * b + 1.0 + u(gen);
    const std::vector<long double> inv = dense_inverse(dense, p);
    std::vector<double> a = to_band(dense, p, b);
    int code = 0;
    LDLFACTOR<double>(p, b + 1, a, code);
    ASSERT_EQ(code, 0);
    // Two right-hand sides at once: unit vectors e_1 and e_p give columns of the inverse.
    std::vector<double> rhs(2 * p, 0.0);
    // Right-hand sides lie one after the other, p values each, so rhs[p + p - 1] is the last entry
    // of the second one.
    rhs[0] = 1.0;
    rhs[p + p - 1] = 1.0;
    LDLSOLVE<double>(p, b + 1, 2, a, rhs, code);
    ASSERT_EQ(code, 0);
    for (int i = 0; i < p; ++i) {
      EXPECT_NEAR(rhs[i], static_cast<double>(inv[i * p]), 1e-14);
      EXPECT_NEAR(rhs[p + i], static_cast<double>(inv[i * p + p - 1]), 1e-14);
    }
    // This has to follow LDLSOLVE, which needs the factor that is overwritten here.
    LDLINVERSE<double>(p, b, a, code);
    ASSERT_EQ(code, 0);
    for (int i = 1; i <= p; ++i) {
      for (int c = 1; c <= b + 1; ++c) {
        if (i - c + 1 >= 1)
          EXPECT_NEAR(band(a, p, i, c), static_cast<double>(inv[(i - 1) * p + (i - c)]), 1e-14)
              << "b=" << b << " (" << i << "," << c << ")";
        else
          EXPECT_EQ(band(a, p, i, c), 0.0);
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
