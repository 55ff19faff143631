// Tests of CONFLIMITS: the fast route against the literal chain bit for bit, the operator whose
// rows are summed, the DF left behind, t and CV, the prompt, rejected fits and n = 0.
#include "derivatives/conflimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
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

std::string prompt_line(std::string_view residual_field) {
  return " Give the t value with " + std::string(residual_field) + "   DF\r\n";
}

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
      for (int force : {smoother::kChooseByRule, smoother::kForceDouble}) {
        std::vector<double> v_fast(n), v_literal(n);
        double df_fast = fit.df;
        double df_literal = fit.df;
        column_variances(set.x, df_fast, n, norder, set.w, v_fast, force);
        column_variances_literal(set.x, df_literal, n, norder, set.w, v_literal, force);
        EXPECT_TRUE(same_bits(v_fast, v_literal)) << force;
        EXPECT_EQ(std::memcmp(&df_fast, &df_literal, sizeof(double)), 0);
        for (double v : v_fast) EXPECT_TRUE(std::isfinite(v) && v > 0) << v;
      }

      const StepOutcome fast =
          run_step(kFast, set.x, set.w, set.counts, n, norder, fit.df, fit.cv, "2.05\n");
      const StepOutcome literal =
          run_step(kLiteral, set.x, set.w, set.counts, n, norder, fit.df, fit.cv, "2.05\n");
      ASSERT_FALSE(fast.run_ended);
      ASSERT_FALSE(literal.run_ended);
      EXPECT_TRUE(same_bits(fast.hw, literal.hw));
      EXPECT_EQ(std::memcmp(&fast.df, &literal.df, sizeof(double)), 0);
      EXPECT_EQ(fast.screen, literal.screen);
    }
  }
}

// A longer data set, where the search and the solves run over many more rows.
TEST(ConfLimitsTest, FastEqualsLiteralOnALongerSet) {
  const PointSet set = testing::unequal_spacing_with_ties(150);
  for (int norder : {2, 3, 6, 10}) {
    SCOPED_TRACE(norder);
    const CurrentFit fit = testing::gcv_fit(set, norder);
    for (int force : {smoother::kChooseByRule, smoother::kForceDouble}) {
      std::vector<double> v_fast(set.n()), v_literal(set.n());
      double df_fast = fit.df;
      double df_literal = fit.df;
      column_variances(set.x, df_fast, set.n(), norder, set.w, v_fast, force);
      column_variances_literal(set.x, df_literal, set.n(), norder, set.w, v_literal, force);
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
        column_variances(set.x, df_fast, set.n(), norder, set.w, v_fast, force);
        column_variances_literal(set.x, df_literal, set.n(), norder, set.w, v_literal, force);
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
  column_variances(unit.x, df, unit.n(), 2, unit.w, v);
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
    column_variances(c.set->x, df, c.set->n(), c.norder, c.set->w, v);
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
      const StepOutcome out =
          run_step(step, set.x, set.w, set.counts, set.n(), 2, fit.df, fit.cv, "1\n");
      EXPECT_EQ(std::memcmp(&out.df, &one_search.df, sizeof(double)), 0);
      // Near the target, as the search's tolerance (on the scale of log SPAR) allows.
      EXPECT_NEAR(out.df, fit.df, 2e-3 * fit.df);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// t, CV and the reading of the answer.

TEST(ConfLimitsTest, HalfWidthsScaleWithTAndTheSquareRootOfCv) {
  const PointSet set = testing::equal_spacing_with_weights(28);
  const CurrentFit fit = testing::gcv_fit(set, 3);
  std::vector<double> v(set.n());
  double df = fit.df;
  column_variances(set.x, df, set.n(), 3, set.w, v);

  const StepOutcome plus =
      run_step(kFast, set.x, set.w, set.counts, set.n(), 3, fit.df, fit.cv, "2\n");
  const StepOutcome minus =
      run_step(kFast, set.x, set.w, set.counts, set.n(), 3, fit.df, fit.cv, "-2\n");
  for (int i = 0; i < set.n(); ++i) {
    EXPECT_GT(plus.hw[i], 0);
    EXPECT_NEAR(plus.hw[i] * plus.hw[i], 4 * v[i] * fit.cv, 1e-14 * 4 * v[i] * fit.cv);
    // A negative t is taken as it stands: the lower limit then lies above the upper one.
    EXPECT_EQ(minus.hw[i], -plus.hw[i]);
  }
}

TEST(ConfLimitsTest, ZeroTOrZeroCvGivesZeroHalfWidthsAfterPromptAndOneRead) {
  const PointSet set = testing::unequal_spacing_with_ties(25);
  const CurrentFit fit = testing::gcv_fit(set, 2);
  struct Case {
    const char* keyboard;
    double cv;
  };
  // A lone comma or slash is a null answer: t keeps its starting value 0.
  for (const Case& c : {Case{"0\n5\n", fit.cv}, Case{",\n5\n", fit.cv}, Case{"/\n5\n", fit.cv},
                        Case{"3\n5\n", 0.0}}) {
    SCOPED_TRACE(c.keyboard);
    const StepOutcome out =
        run_step(kFast, set.x, set.w, set.counts, set.n(), 2, fit.df, c.cv, c.keyboard);
    ASSERT_FALSE(out.run_ended);
    for (double h : out.hw) EXPECT_EQ(h, 0.0);
    EXPECT_EQ(out.screen.rfind(" Give the t value with ", 0), 0u) << out.screen;
    EXPECT_EQ(out.rest_of_keyboard, std::to_string(5.0));
  }
}

TEST(ConfLimitsTest, NotANumberCvGivesNotANumberWithoutAReport) {
  const PointSet set = testing::equal_spacing_unit_weights(20);
  const CurrentFit fit = testing::gcv_fit(set, 2);
  const StepOutcome out =
      run_step(kFast, set.x, set.w, set.counts, set.n(), 2, fit.df, NAN, "1.5\n");
  ASSERT_FALSE(out.run_ended);
  for (double h : out.hw) EXPECT_TRUE(std::isnan(h));
}

TEST(ConfLimitsTest, AnAnswerThatIsNoNumberEndsTheRun) {
  const PointSet set = testing::equal_spacing_unit_weights(20);
  const CurrentFit fit = testing::gcv_fit(set, 2);
  const StepOutcome out =
      run_step(kFast, set.x, set.w, set.counts, set.n(), 2, fit.df, fit.cv, "abc\n");
  EXPECT_TRUE(out.run_ended);
  EXPECT_NE(out.screen.find("*ERR* IO-07"), std::string::npos) << out.screen;
}

// ---------------------------------------------------------------------------------------------
// The prompt. Fits refused before fitting (too few points, or NORDER above 10) leave the DF as
// passed, so the residual value is under the test's control.

TEST(ConfLimitsTest, PromptShowsTheResidualDfRoundedHalvesAwayFromZero) {
  struct Case {
    std::vector<double> counts;
    int norder;
    double df;
    const char* field;
  };
  const std::vector<double> three = {1, 1, 1};
  const std::vector<Case> cases = {
      {std::vector<double>(50, 1.0), 18, 6.3, " 44.00"},    // 43.7
      {three, 2, 0.5, "  3.00"},                            // 2.5
      {three, 2, 1.5, "  2.00"},                            // 1.5
      {three, 2, 3.5, " -1.00"},                            // -0.5
      {three, 2, 5.5, " -3.00"},                            // -2.5
      {three, 2, 3.3, "  0.00"},                            // -0.3: no minus sign on zero
      {{1.7, 2.9, 0.6}, 2, 0.0, "  3.00"},                  // total cut after each addition
      {std::vector<double>(3, 400.0), 2, 200.4, "******"},  // 1000.00 needs 7 columns
      // The observations themselves, not their variance factors: 1 / (1 / 93) < 93.
      {{1, 93, 3}, 2, 0.0, " 97.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const int n = static_cast<int>(c.counts.size());
    std::vector<double> x(n), w(n);
    for (int i = 0; i < n; ++i) x[i] = i, w[i] = 1.0 / c.counts[i];
    for (const testing::IntervalStep& step : {kFast, kLiteral}) {
      const StepOutcome out = run_step(step, x, w, c.counts, n, c.norder, c.df, 1.0, "1\n");
      EXPECT_EQ(out.screen, prompt_line(c.field));
      EXPECT_EQ(out.df, c.df);
    }
  }
}

// When the internal fits are rejected, no column belongs to its point: every half-width is NaN.
TEST(ConfLimitsTest, RejectedInternalFitsGiveNotANumber) {
  const PointSet set = testing::equal_spacing_unit_weights(9);
  for (int norder : {4, 11, 1}) {  // n = 2 NORDER + 1, then NORDER outside 2..10
    SCOPED_TRACE(norder);
    for (const testing::IntervalStep& step : {kFast, kLiteral}) {
      const StepOutcome out =
          run_step(step, set.x, set.w, set.counts, set.n(), norder, 5.0, 0.2, "0\n");
      ASSERT_EQ(out.hw.size(), 9u);
      for (double h : out.hw) EXPECT_TRUE(std::isnan(h));
      EXPECT_EQ(out.df, 5.0);
    }
  }
}

TEST(ConfLimitsTest, NoPointsMakesNoFitButStillPromptsAndReads) {
  const std::vector<double> none;
  for (const testing::IntervalStep& step : {kFast, kLiteral}) {
    const StepOutcome out = run_step(step, none, none, none, 0, 2, -2.5, 1.0, "1.5\n9\n");
    EXPECT_EQ(out.screen, prompt_line("  3.00"));
    EXPECT_EQ(out.df, -2.5);
    EXPECT_EQ(out.hw, std::vector<double>{testing::kUntouched});
    EXPECT_EQ(out.rest_of_keyboard, std::to_string(9.0));
  }
}

}  // namespace
}  // namespace flexfit::derivatives
