// Tests of CONFLIMITS: the program's step against the literal chain, the operator whose rows are
// summed, t and CV, refused requests, storage sized from n and n = 0.
// (The t question itself is the dialogue's.)
#include "derivatives/limits/conflimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "accuracy_check.h"
#include "conflimits_fixture.h"
#include "derivatives/conflimits_literal.h"
#include "derivatives/estimates/fitderiv.h"
#include "realistic_data.h"
#include "smoother/smooth.h"

namespace flexfit::derivatives {
namespace {

using testing::CurrentFit;
using testing::largest_relative_difference;
using testing::PointSet;
using testing::run_step;
using testing::Step;
using testing::StepOutcome;

// ---------------------------------------------------------------------------------------------
// The program's step (one row of the operator at a time, in double) against the literal chain
// (one complete fit and derivative estimate per unit column, in wide where the program makes its
// fit in wide): the same sums to 1e-7 relative. The step's smoother operator in double carries
// the state-space fit's own error (up to 3e-11 of the vectors it smooths at NORDER 9 and 10), and
// a row is kept in double only where its error bound keeps sqrt(V) within 1e-8; in wide every
// row met 1e-12, at a cost the step cannot bear. A band needs its width to six digits.

std::vector<PointSet> literal_sets() {
  return {testing::equal_spacing_unit_weights(30), testing::unequal_spacing_with_ties(31),
          testing::equal_spacing_with_weights(26), testing::growing_gaps(40)};
}

void expect_matches_literal(const PointSet& set, int norder, double spar, double bound) {
  const int n = set.n();
  ConfLimitsAreas areas(n, norder);
  std::vector<double> v(n), v_literal(n);
  column_variances(set.x, spar, n, norder, set.w, v, areas);
  column_variances_literal(set.x, spar, n, norder, set.w, v_literal);
  for (double f : v) EXPECT_TRUE(std::isfinite(f) && f > 0) << f;
  EXPECT_LE(largest_relative_difference(v, v_literal), bound);
}

TEST(ConfLimitsTest, ProgramMatchesTheLiteralChain) {
  for (const PointSet& set : literal_sets()) {
    for (int norder = 2; norder <= 10; ++norder) {
      SCOPED_TRACE(set.name + ", NORDER " + std::to_string(norder));
      const CurrentFit fit = testing::gcv_fit(set, norder);
      ASSERT_EQ(fit.ier, 0);
      expect_matches_literal(set, norder, fit.spar, 1e-7);
      const StepOutcome ours =
          run_step(Step::program, set.x, set.w, set.n(), norder, fit.spar, fit.cv, 2.05);
      const StepOutcome literal =
          run_step(Step::literal, set.x, set.w, set.n(), norder, fit.spar, fit.cv, 2.05);
      EXPECT_EQ(ours.fault, math::Fault::none);
      EXPECT_LE(largest_relative_difference(ours.hw, literal.hw), 1e-7);
    }
  }
}

// A longer data set, and fits from near interpolation to near the polynomial.
TEST(ConfLimitsTest, ProgramMatchesTheLiteralChainOnALongerSet) {
  const PointSet set = testing::unequal_spacing_with_ties(120);
  for (int norder : {2, 3, 6, 10}) {
    SCOPED_TRACE(norder);
    const CurrentFit fit = testing::gcv_fit(set, norder);
    ASSERT_EQ(fit.ier, 0);
    for (double factor : {1e-6, 1e6}) {
      SCOPED_TRACE(factor);
      expect_matches_literal(set, norder, fit.spar * factor, 1e-7);
    }
  }
}

// Abscissae so close together that the derivative weights overflow double: where the literal
// chain's variances are finite the program's step agrees with them; it also reaches some that
// the literal chain's double steps cannot (its rows that overflow are formed in wide).
TEST(ConfLimitsTest, ProgramMatchesTheLiteralChainWhenTheWeightsOverflow) {
  int beyond = 0;
  for (double scale : {1e-110, 1e-200}) {
    PointSet set = testing::unequal_spacing_with_ties(14);
    for (double& x : set.x) x *= scale;
    for (int norder = 2; norder <= 4; ++norder) {
      SCOPED_TRACE(std::to_string(scale) + ", NORDER " + std::to_string(norder));
      const CurrentFit fit = testing::gcv_fit(set, norder);
      ASSERT_EQ(fit.ier, 0);
      std::vector<double> v(set.n()), v_literal(set.n());
      ConfLimitsAreas areas(set.n(), norder);
      column_variances(set.x, fit.spar, set.n(), norder, set.w, v, areas);
      column_variances_literal(set.x, fit.spar, set.n(), norder, set.w, v_literal);
      for (int i = 0; i < set.n(); ++i) {
        if (std::isfinite(v_literal[i])) {
          EXPECT_NEAR(v[i], v_literal[i], 1e-10 * v_literal[i]) << i;
        } else if (std::isfinite(v[i])) {
          ++beyond;
        }
      }
    }
  }
  EXPECT_GT(beyond, 0) << "no variance beyond the literal chain's reach: the case shows nothing";
}

// ---------------------------------------------------------------------------------------------
// The operator whose rows are summed, built another way (testing::dense_operator).

using testing::column_sum_of_squares;
using testing::dense_operator;
using testing::DenseOperator;
using testing::weighted_row_sum;

// For the curve with unit weights H is symmetric, so the row is also the column.
TEST(ConfLimitsTest, CurveWithUnitWeightsSumsAColumnThatIsAlsoARow) {
  PointSet unit = testing::unequal_spacing_with_ties(36);
  std::fill(unit.w.begin(), unit.w.end(), 1.0);
  const double spar = testing::gcv_fit(unit, 2).spar;
  const DenseOperator h = dense_operator(unit, 2, spar);
  std::vector<double> v(unit.n());
  ConfLimitsAreas areas(unit.n(), 2);
  column_variances(unit.x, spar, unit.n(), 2, unit.w, v, areas);
  for (int j = 0; j < unit.n(); ++j) {
    EXPECT_NEAR(v[j], column_sum_of_squares(h, j), 1e-10 * v[j]) << j;
    EXPECT_NEAR(v[j], weighted_row_sum(h, unit.w, j), 1e-10 * v[j]) << j;
  }
}

// With ties, H is not symmetric; with a derivative, the operator is not even similar to a
// symmetric one. Either way the variance of estimate j is its row weighted by the variance
// factors, which differs from the sum of squares of its column.
TEST(ConfLimitsTest, SumsRowsOfTheOperatorWeightedByTheVarianceFactors) {
  const PointSet tied = testing::unequal_spacing_with_ties(36);
  PointSet unit = tied;
  std::fill(unit.w.begin(), unit.w.end(), 1.0);
  struct Case {
    const PointSet* set;
    int norder;
  };
  for (const Case& c : {Case{&tied, 2}, Case{&unit, 3}, Case{&tied, 4}, Case{&unit, 7}}) {
    SCOPED_TRACE(c.set->name + ", NORDER " + std::to_string(c.norder));
    const double spar = testing::gcv_fit(*c.set, c.norder).spar;
    const DenseOperator op = dense_operator(*c.set, c.norder, spar);
    std::vector<double> v(c.set->n());
    ConfLimitsAreas areas(c.set->n(), c.norder);
    column_variances(c.set->x, spar, c.set->n(), c.norder, c.set->w, v, areas);
    double largest_column_gap = 0;
    for (int j = 0; j < c.set->n(); ++j) {
      EXPECT_NEAR(v[j], weighted_row_sum(op, c.set->w, j), 1e-10 * v[j]) << j;
      largest_column_gap =
          std::max(largest_column_gap, std::abs(v[j] - column_sum_of_squares(op, j)) / v[j]);
    }
    EXPECT_GT(largest_column_gap, 1e-3);
  }
}

// ---------------------------------------------------------------------------------------------
// t and CV.

TEST(ConfLimitsTest, HalfWidthsScaleWithTAndTheSquareRootOfCv) {
  const PointSet set = testing::equal_spacing_with_weights(28);
  const CurrentFit fit = testing::gcv_fit(set, 3);
  std::vector<double> v(set.n());
  ConfLimitsAreas areas(set.n(), 3);
  column_variances(set.x, fit.spar, set.n(), 3, set.w, v, areas);

  const StepOutcome plus = run_step(Step::program, set.x, set.w, set.n(), 3, fit.spar, fit.cv, 2.0);
  const StepOutcome minus =
      run_step(Step::program, set.x, set.w, set.n(), 3, fit.spar, fit.cv, -2.0);
  for (int i = 0; i < set.n(); ++i) {
    EXPECT_GT(plus.hw[i], 0);
    EXPECT_NEAR(plus.hw[i] * plus.hw[i], 4 * v[i] * fit.cv, 1e-14 * 4 * v[i] * fit.cv);
    // A negative t is taken as it stands: the lower limit then lies above the upper one.
    EXPECT_EQ(minus.hw[i], -plus.hw[i]);
  }
}

// Zero t or zero CV give zero half-widths; a NaN CV gives NaN without a fault; an infinite CV is
// beyond the range of the power function's result, a fault the caller reports.
TEST(ConfLimitsTest, ZeroNotANumberAndInfiniteCvOrT) {
  const PointSet set = testing::unequal_spacing_with_ties(25);
  const CurrentFit fit = testing::gcv_fit(set, 2);
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double t, cv;
    double hw;  // every half-width, or NaN
    math::Fault fault;
  } cases[] = {
      {0.0, fit.cv, 0.0, math::Fault::none},
      {3.0, 0.0, 0.0, math::Fault::none},
      {1.5, NAN, NAN, math::Fault::none},
      {1.5, kInf, testing::kUntouched, math::Fault::beyond_range},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " " + std::to_string(c.cv));
    const StepOutcome out = run_step(Step::program, set.x, set.w, set.n(), 2, fit.spar, c.cv, c.t);
    EXPECT_EQ(out.fault, c.fault);
    // A fault leaves the half-widths as the step's start left them (0).
    const double want = c.fault == math::Fault::none ? c.hw : 0.0;
    for (double h : out.hw) {
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(h));
      } else {
        EXPECT_EQ(h, want);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rejected fits, the storage and n = 0.

// A request the smoother refuses (too few points for the order, an order outside 2..10) and a
// refused current fit (its SPAR passed as NaN) give NaN everywhere.
TEST(ConfLimitsTest, RefusedRequestsGiveNotANumber) {
  const PointSet set = testing::equal_spacing_unit_weights(9);
  const struct {
    int norder;
    double spar;
  } cases[] = {{4, 1.0}, {11, 1.0}, {18, 1.0}, {1, 1.0}, {3, NAN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.norder);
    for (Step step : {Step::program, Step::literal}) {
      const StepOutcome out = run_step(step, set.x, set.w, set.n(), c.norder, c.spar, 0.2, 1.0);
      ASSERT_EQ(out.hw.size(), 9u);
      for (double h : out.hw) EXPECT_TRUE(std::isnan(h));
    }
  }
}

// The storage is made for the points at hand: beyond the thousand points that fixed arrays held
// (where 1100 points overran them, the first variance 6.6e14), and refused, NaN everywhere,
// when it was made for fewer points or another order. For the curve with unit weights each
// variance factor is the diagonal of H^2, which lies in (0, 1].
TEST(ConfLimitsTest, StorageIsSizedFromTheNumberOfPoints) {
  const PointSet set = testing::equal_spacing_unit_weights(1100);
  const CurrentFit fit = testing::gcv_fit(set, 2);
  std::vector<double> v(set.n());
  ConfLimitsAreas areas(set.n(), 2);
  column_variances(set.x, fit.spar, set.n(), 2, set.w, v, areas);
  for (double f : v) ASSERT_TRUE(f > 0 && f <= 1) << f;

  for (const auto& [points, norder] : {std::pair{1099, 2}, std::pair{1100, 3}}) {
    ConfLimitsAreas other(points, norder);
    column_variances(set.x, fit.spar, set.n(), 2, set.w, v, other);
    for (double f : v) ASSERT_TRUE(std::isnan(f));
  }
}

// A wider type's areas are made for rows only when a row needs that type: the curve never leaves
// double, the second derivative on 40 even points at GCV's choice neither, the eighth derivative
// near the polynomial needs no more than double-double, and on 274 uneven points at GCV's choice
// (t = 8.5) it reaches deep. From NORDER 3 on the probe forms a few rows in double-double too, but
// only once double's rows are made and its areas given back: when the first block of rows comes
// (the cancellation is asked before each block), double's areas alone are held. Each type's
// areas are given back when its rows are done, so that no block finds two types' held, and when
// the step ends none are, V alone.
TEST(ConfLimitsTest, WiderTypesAreMadeOnlyForRowsThatNeedThem) {
  struct Case {
    std::vector<double> x, w;
    int norder;
    double spar;
    bool dd, wide, deep;
  };
  const PointSet even = testing::equal_spacing_unit_weights(40);
  const reference::PointSet uneven = reference::realistic_data(2, 300);
  const std::vector<Case> cases = {
      {even.x, even.w, 2, testing::gcv_fit(even, 2).spar, false, false, false},
      {even.x, even.w, 4, testing::gcv_fit(even, 4).spar, false, false, false},
      {even.x, even.w, 10, 1e30, true, false, false},
      {uneven.x, uneven.w, 10, reference::analyse(uneven, 10, 3, 0.0, uneven.n() - 2.0).spar, true,
       true, true},
  };
  using Use = ConfLimitsAreas::Use;
  // What the areas hold as each block of rows comes: at the first, double's and any wider one's;
  // at every one, how many types' at most.
  struct Held {
    ConfLimitsAreas* areas;
    int blocks = 0, most = 0;
    bool narrow = false, wider = false;
  };
  const auto at_block = [](void* context) {
    Held& h = *static_cast<Held*>(context);
    const bool wider[3] = {h.areas->resident<smoother::dd>(), h.areas->resident<smoother::wide>(),
                           h.areas->resident<smoother::deep>()};
    const bool narrow = h.areas->resident<double>();
    if (h.blocks++ == 0) {
      h.narrow = narrow;
      h.wider = wider[0] || wider[1] || wider[2];
    }
    h.most = std::max(h.most, narrow + wider[0] + wider[1] + wider[2]);
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x.size()) + " points, NORDER " + std::to_string(c.norder));
    const int n = static_cast<int>(c.x.size());
    std::vector<double> v(c.x.size());
    ConfLimitsAreas areas(n, c.norder);
    Held held{&areas};
    const math::Cancellation cancel{at_block, &held};
    ASSERT_EQ(column_variances(c.x, c.spar, n, c.norder, c.w, v, areas, &cancel),
              RowsOutcome::formed);
    EXPECT_EQ(areas.made<smoother::dd>(Use::rows), c.dd);
    EXPECT_EQ(areas.made<smoother::wide>(Use::rows), c.wide);
    EXPECT_EQ(areas.made<smoother::deep>(Use::rows), c.deep);
    EXPECT_EQ(areas.made<smoother::dd>(Use::probe), c.norder > 2);
    ASSERT_GE(held.blocks, (n + 7) / 8);
    EXPECT_TRUE(held.narrow);
    EXPECT_FALSE(held.wider);
    EXPECT_EQ(held.most, 1);
    EXPECT_FALSE(areas.resident<double>() || areas.resident<smoother::dd>() ||
                 areas.resident<smoother::wide>() || areas.resident<smoother::deep>());
    for (double f : v) EXPECT_TRUE(f > 0) << f;
  }
}

TEST(ConfLimitsTest, NoPointsMakesNoFitAndWritesNothing) {
  const std::vector<double> none;
  for (Step step : {Step::program, Step::literal}) {
    const StepOutcome out = run_step(step, none, none, 0, 2, 2.5, 1.0, 1.5);
    EXPECT_EQ(out.hw, std::vector<double>{testing::kUntouched});
    EXPECT_EQ(out.fault, math::Fault::none);
  }
}

}  // namespace
}  // namespace flexfit::derivatives
