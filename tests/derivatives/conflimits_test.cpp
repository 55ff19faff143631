// Tests of CONFLIMITS: the fast route against the literal chain bit for bit, the operator whose
// rows are summed, the DF left behind, t and CV, rejected fits, storage sized from n and n = 0.
// (The t question itself is the dialogue's: tests/dialogue/intervals_test.cpp.)
#include "derivatives/conflimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "conflimits_fixture.h"
#include "derivatives/conflimits_literal.h"
#include "derivatives/fitderiv.h"
#include "smoother/smooth.h"

namespace flexfit::derivatives {
namespace {

using testing::CurrentFit;
using testing::PointSet;
using testing::run_step;
using testing::StepOutcome;

const testing::IntervalStep kFast = CONFLIMITS;
const testing::IntervalStep kLiteral = CONFLIMITS_LITERAL;

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// ---------------------------------------------------------------------------------------------
// The fast route against the literal chain.

std::vector<PointSet> bitwise_sets() {
  return {testing::equal_spacing_unit_weights(30), testing::unequal_spacing_with_ties(31),
          testing::equal_spacing_with_weights(26), testing::growing_gaps(40)};
}

TEST(ConfLimitsTest, FastEqualsLiteralToTheLastBit) {
  for (const PointSet& set : bitwise_sets()) {
    for (int norder = 2; norder <= 10; ++norder) {
      SCOPED_TRACE(set.name + ", NORDER " + std::to_string(norder));
      const CurrentFit fit = testing::gcv_fit(set, norder);
      ASSERT_EQ(fit.ier, 0);
      const int n = set.n();

      // On the path the rule chooses (wide) and on double, forced.
      ConfLimitsAreas areas(n, norder);
      for (int force : {smoother::kChooseByRule, smoother::kForceDouble}) {
        std::vector<double> v_fast(n), v_literal(n);
        double df_fast = fit.df;
        double df_literal = fit.df;
        column_variances(set.x, df_fast, n, norder, set.w, v_fast, areas, force);
        column_variances_literal(set.x, df_literal, n, norder, set.w, v_literal, areas, force);
        EXPECT_TRUE(same_bits(v_fast, v_literal)) << force;
        EXPECT_EQ(std::memcmp(&df_fast, &df_literal, sizeof(double)), 0);
        for (double v : v_fast) EXPECT_TRUE(std::isfinite(v) && v > 0) << v;
      }

      const StepOutcome fast = run_step(kFast, set.x, set.w, n, norder, fit.df, fit.cv, 2.05);
      const StepOutcome literal = run_step(kLiteral, set.x, set.w, n, norder, fit.df, fit.cv, 2.05);
      EXPECT_EQ(fast.fault, math::Fault::none);
      EXPECT_TRUE(same_bits(fast.hw, literal.hw));
      EXPECT_EQ(std::memcmp(&fast.df, &literal.df, sizeof(double)), 0);
    }
  }
}

// A longer data set, where the search and the solves run over many more rows.
TEST(ConfLimitsTest, FastEqualsLiteralOnALongerSet) {
  const PointSet set = testing::unequal_spacing_with_ties(150);
  for (int norder : {2, 3, 6, 10}) {
    SCOPED_TRACE(norder);
    const CurrentFit fit = testing::gcv_fit(set, norder);
    ConfLimitsAreas areas(set.n(), norder);
    for (int force : {smoother::kChooseByRule, smoother::kForceDouble}) {
      std::vector<double> v_fast(set.n()), v_literal(set.n());
      double df_fast = fit.df;
      double df_literal = fit.df;
      column_variances(set.x, df_fast, set.n(), norder, set.w, v_fast, areas, force);
      column_variances_literal(set.x, df_literal, set.n(), norder, set.w, v_literal, areas, force);
      EXPECT_TRUE(same_bits(v_fast, v_literal)) << force;
      EXPECT_EQ(std::memcmp(&df_fast, &df_literal, sizeof(double)), 0);
    }
  }
}

// Abscissae so close together that the divided differences overflow: the fits carry infinities
// and NaNs, and the two routes must still agree in every bit, the DF left behind included.
// Only double overflows here (binary128 has room to spare): on the forced double path the fast
// route skips the rows before each point where the literal chain forms 0 times an infinite
// coefficient, and the bits must agree all the same.
TEST(ConfLimitsTest, FastEqualsLiteralWhenTheCoefficientsOverflow) {
  for (double scale : {1e-110, 1e-200}) {
    PointSet set = testing::unequal_spacing_with_ties(14);
    for (double& x : set.x) x *= scale;
    for (int norder = 2; norder <= 4; ++norder) {
      for (int force : {smoother::kChooseByRule, smoother::kForceDouble}) {
        SCOPED_TRACE(std::to_string(scale) + ", NORDER " + std::to_string(norder) + ", force " +
                     std::to_string(force));
        std::vector<double> v_fast(set.n()), v_literal(set.n());
        double df_fast = 6.5;
        double df_literal = 6.5;
        ConfLimitsAreas areas(set.n(), norder);
        column_variances(set.x, df_fast, set.n(), norder, set.w, v_fast, areas, force);
        column_variances_literal(set.x, df_literal, set.n(), norder, set.w, v_literal, areas,
                                 force);
        EXPECT_TRUE(same_bits(v_fast, v_literal));
        EXPECT_EQ(std::memcmp(&df_fast, &df_literal, sizeof(double)), 0);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The operator whose rows are summed, built another way (testing::dense_operator).

using testing::column_sum_of_squares;
using testing::dense_operator;
using testing::DenseOperator;
using testing::weighted_row_sum;

TEST(ConfLimitsTest, CurveWithUnitWeightsSumsAColumnThatIsAlsoARow) {
  const PointSet set = testing::unequal_spacing_with_ties(36);
  PointSet unit = set;
  std::fill(unit.w.begin(), unit.w.end(), 1.0);
  const double target = 9.3;
  const DenseOperator h = dense_operator(unit, 2, target);
  std::vector<double> v(unit.n());
  double df = target;
  ConfLimitsAreas areas(unit.n(), 2);
  column_variances(unit.x, df, unit.n(), 2, unit.w, v, areas);
  for (int j = 0; j < unit.n(); ++j) {
    // Summed down column j as it always was, to the last bit.
    EXPECT_EQ(v[j], column_sum_of_squares(h, j)) << j;
    EXPECT_NEAR(v[j], weighted_row_sum(h, unit.w, j), 1e-12 * v[j]) << j;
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
    const double target = 11.0;
    const DenseOperator op = dense_operator(*c.set, c.norder, target);
    std::vector<double> v(c.set->n());
    double df = target;
    ConfLimitsAreas areas(c.set->n(), c.norder);
    column_variances(c.set->x, df, c.set->n(), c.norder, c.set->w, v, areas);
    double largest_column_gap = 0;
    for (int j = 0; j < c.set->n(); ++j) {
      EXPECT_NEAR(v[j], weighted_row_sum(op, c.set->w, j), 1e-12 * v[j]) << j;
      largest_column_gap =
          std::max(largest_column_gap, std::abs(v[j] - column_sum_of_squares(op, j)) / v[j]);
    }
    EXPECT_GT(largest_column_gap, 1e-3);
  }
}

// Every internal fit aims at the DF passed in, so the DF left behind is what one search from
// that target reaches, however many points there are.
TEST(ConfLimitsTest, LeavesTheDfOfOneSearchAimedAtTheCurrentFit) {
  for (const PointSet& set :
       {testing::equal_spacing_unit_weights(200), testing::unequal_spacing_with_ties(300)}) {
    SCOPED_TRACE(set.name);
    const CurrentFit fit = testing::gcv_fit(set, 2);
    const DenseOperator one_search = dense_operator(set, 2, fit.df);
    for (const testing::IntervalStep& step : {kFast, kLiteral}) {
      const StepOutcome out = run_step(step, set.x, set.w, set.n(), 2, fit.df, fit.cv, 1.0);
      EXPECT_EQ(std::memcmp(&out.df, &one_search.df, sizeof(double)), 0);
      // Near the target, as the search's tolerance (on the scale of log SPAR) allows.
      EXPECT_NEAR(out.df, fit.df, 2e-3 * fit.df);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// t and CV.

TEST(ConfLimitsTest, HalfWidthsScaleWithTAndTheSquareRootOfCv) {
  const PointSet set = testing::equal_spacing_with_weights(28);
  const CurrentFit fit = testing::gcv_fit(set, 3);
  std::vector<double> v(set.n());
  double df = fit.df;
  ConfLimitsAreas areas(set.n(), 3);
  column_variances(set.x, df, set.n(), 3, set.w, v, areas);

  const StepOutcome plus = run_step(kFast, set.x, set.w, set.n(), 3, fit.df, fit.cv, 2.0);
  const StepOutcome minus = run_step(kFast, set.x, set.w, set.n(), 3, fit.df, fit.cv, -2.0);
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
    const StepOutcome out = run_step(kFast, set.x, set.w, set.n(), 2, fit.df, c.cv, c.t);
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

// When the internal fits are rejected, no column belongs to its point: every half-width is NaN,
// and the DF is left as passed.
TEST(ConfLimitsTest, RejectedInternalFitsGiveNotANumber) {
  const PointSet set = testing::equal_spacing_unit_weights(9);
  for (int norder : {4, 11, 18, 1}) {  // n = 2 NORDER + 1, then NORDER outside 2..10
    SCOPED_TRACE(norder);
    for (const testing::IntervalStep& step : {kFast, kLiteral}) {
      const StepOutcome out = run_step(step, set.x, set.w, set.n(), norder, 5.0, 0.2, 0.0);
      ASSERT_EQ(out.hw.size(), 9u);
      for (double h : out.hw) EXPECT_TRUE(std::isnan(h));
      EXPECT_EQ(out.df, 5.0);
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
  double df = fit.df;
  ConfLimitsAreas areas(set.n(), 2);
  column_variances(set.x, df, set.n(), 2, set.w, v, areas);
  for (double f : v) ASSERT_TRUE(f > 0 && f <= 1) << f;

  for (const auto& [points, norder] : {std::pair{1099, 2}, std::pair{1100, 3}}) {
    ConfLimitsAreas other(points, norder);
    df = fit.df;
    column_variances(set.x, df, set.n(), 2, set.w, v, other);
    for (double f : v) ASSERT_TRUE(std::isnan(f));
  }
}

TEST(ConfLimitsTest, NoPointsMakesNoFitAndWritesNothing) {
  const std::vector<double> none;
  for (const testing::IntervalStep& step : {kFast, kLiteral}) {
    const StepOutcome out = run_step(step, none, none, 0, 2, -2.5, 1.0, 1.5);
    EXPECT_EQ(out.df, -2.5);
    EXPECT_EQ(out.hw, std::vector<double>{testing::kUntouched});
    EXPECT_EQ(out.fault, math::Fault::none);
  }
}

}  // namespace
}  // namespace flexfit::derivatives
