// operator_rows_test.cpp - the interval step's tiers: each row formed in the narrowest type whose
// error bound holds (double, double-double, wide, deep), none passed over that would have served,
// and each bound honest against the same row at 512 bits.
#include "derivatives/limits/operator_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "accuracy_check.h"
#include "derivatives/limits/conflimits.h"
#include "derivatives/operator_row.h"
#include "numeric/deep_float.h"
#include "realistic_data.h"

namespace flexfit::derivatives {
namespace {

using Truth = smoother::FixedMpfr<512>;

// One precision's operators and row.
template <class F>
struct Rows {
  Rows(const reference::PointSet& s, int m, double spar) : s(s), m(m), spar(spar), areas(s.n(), m) {
    formed = form<F>(ops, s.x, spar, s.n(), m, s.w, areas.smoother, areas.smoother_scratch,
                     areas.estimate, areas.intervals);
  }
  // V(j), and whether the row's bound holds.
  double v(int j, bool& within) {
    F largest = 0;
    const F scale = operator_row<F>(ops, j, s.n(), m, s.w, areas.row, areas.result,
                                    areas.apply_scratch, largest);
    if constexpr (!std::is_same_v<F, Truth>) {
      const double sc = static_cast<double>(scale), lg = static_cast<double>(largest);
      within = row_within_tolerance(row_error_bound<F>(sc, m), sc, lg);
    }
    return static_cast<double>(row_sum<F>(std::span<const F>(areas.result), s.w, s.n()));
  }
  const reference::PointSet& s;
  int m;
  double spar;
  OperatorAreas<F> areas;
  Operators<F> ops;
  bool formed = false;
};

struct Case {
  reference::PointSet s;
  int m;
  double t;              // search variable of the fit; 0: GCV's choice
  int expected_tier[4];  // whether some row must take double, dd, wide, deep
};

TEST(OperatorRows, EachRowInTheNarrowestTypeWhoseBoundHolds) {
  const std::vector<Case> cases = {
      {reference::realistic_data(3001, 120), 2, 5.0, {1, 0, 0, 0}},
      {reference::realistic_data(3001, 120), 4, 5.0, {0, 1, 0, 0}},
      {reference::realistic_data(2, 300), 10, 0.0, {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s.label + ", NORDER " + std::to_string(c.m));
    const int n = c.s.n();
    const double spar = c.t > 0 ? reference::spar_at(c.s, c.m, c.t)
                                : reference::analyse(c.s, c.m, 3, 0.0, n - 2.0).spar;
    ConfLimitsAreas areas(n, c.m);
    std::vector<double> step(static_cast<std::size_t>(n));
    column_variances(c.s.x, spar, n, c.m, c.s.w, step, areas);
    Rows<double> narrow(c.s, c.m, spar);
    Rows<smoother::dd> middle(c.s, c.m, spar);
    Rows<smoother::wide> broad(c.s, c.m, spar);
    Rows<smoother::deep> deepest(c.s, c.m, spar);
    Rows<Truth> truth(c.s, c.m, spar);
    ASSERT_TRUE(narrow.formed && middle.formed && broad.formed && deepest.formed && truth.formed);
    int taken[4] = {0, 0, 0, 0};
    for (int j = 0; j < n; j += 3) {  // every third row: the five types of a row take long
      bool within[4] = {false, false, false, true};
      const double v[4] = {narrow.v(j, within[0]), middle.v(j, within[1]), broad.v(j, within[2]),
                           deepest.v(j, within[3])};
      bool ignored = false;
      const double exact = truth.v(j, ignored);
      int tier = 0;
      while (!within[tier]) ++tier;
      ++taken[tier];
      EXPECT_EQ(step[j], v[tier]) << "row " << j << ", tier " << tier;
      // The bound's promise: sqrt(V) within kRowTolerance, in every type whose bound holds.
      for (int k = 0; k < 4; ++k) {
        if (within[k]) {
          EXPECT_LE(std::abs(std::sqrt(v[k] / exact) - 1), kRowTolerance)
              << "row " << j << ", type " << k;
        }
      }
    }
    for (int k = 0; k < 4; ++k) {
      if (c.expected_tier[k]) {
        EXPECT_GT(taken[k], 0) << "no row in tier " << k;
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::derivatives
