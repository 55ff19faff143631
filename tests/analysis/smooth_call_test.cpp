// smooth_call_test.cpp - flexfit::smooth: its input rules and errors, missing values, weights,
// the derivative it estimates and the limits it adds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "flexfit/flexfit.h"
#include "library_data.h"

namespace flexfit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using testing::same_bits;

using testing::error_of;

TEST(Smooth, InputThatBreaksTheRulesNamesTheArgumentAndTheFirstIndex) {
  const testing::Observations d = testing::wavy(30, 1);
  struct Case {
    const char* message;
    std::function<void(std::vector<double>&, std::vector<double>&, std::vector<double>&, Options&)>
        spoil;
  } cases[] = {
      {"x and y differ in length: x has 30 values, y 29",
       [](auto&, auto& y, auto&, auto&) { y.pop_back(); }},
      {"x[4] is not finite: nan", [](auto& x, auto&, auto&, auto&) { x[4] = x[9] = kNaN; }},
      {"x[0] is not finite: -inf", [](auto& x, auto&, auto&, auto&) { x[0] = -kInf; }},
      {"y[7] is infinite (a missing value is NaN): inf",
       [](auto&, auto& y, auto&, auto&) { y[7] = kInf; }},
      {"weights has 29 values, not one per observation (30)",
       [](auto&, auto&, auto& w, auto& o) { w.pop_back(), o.weights = w; }},
      {"weights[3] is not positive and finite: 0",
       [](auto&, auto&, auto& w, auto& o) { w[3] = 0, w[5] = -1, o.weights = w; }},
      {"weights[2] is not positive and finite: inf",
       [](auto&, auto&, auto& w, auto& o) { w[2] = kInf, o.weights = w; }},
      {"weights[6] is not positive and finite: nan",
       [](auto&, auto&, auto& w, auto& o) { w[6] = kNaN, o.weights = w; }},
      {"derivative must be 0 to 8, not 9", [](auto&, auto&, auto&, auto& o) { o.derivative = 9; }},
      {"derivative must be 0 to 2 (norder - 1), not 3",
       [](auto&, auto&, auto&, auto& o) { o.norder = 3, o.derivative = 3; }},
      {"derivative must be 0 to 8, not -1",
       [](auto&, auto&, auto&, auto& o) { o.derivative = -1; }},
      {"norder must be 0 (derivative + 2) or 2 to 10, not 11",
       [](auto&, auto&, auto&, auto& o) { o.norder = 11; }},
      {"norder must be 0 (derivative + 2) or 2 to 10, not 1",
       [](auto&, auto&, auto&, auto& o) { o.norder = 1; }},
      {"spar must be finite and not negative, not -0.5",
       [](auto&, auto&, auto&, auto& o) { o.method = Method::spar, o.spar = -0.5; }},
      {"spar must be finite and not negative, not inf",
       [](auto&, auto&, auto&, auto& o) { o.spar = kInf; }},
      {"df must be finite, not nan",
       [](auto&, auto&, auto&, auto& o) { o.method = Method::df, o.df = kNaN; }},
      {"t must be finite and not negative, not -2", [](auto&, auto&, auto&, auto& o) { o.t = -2; }},
      {"t must be finite and not negative, not nan",
       [](auto&, auto&, auto&, auto& o) { o.t = kNaN; }},
      {"t: the limits are formed for norder = derivative + 2 only, not norder 4 with derivative 1",
       [](auto&, auto&, auto&, auto& o) { o.norder = 4, o.derivative = 1, o.t = 2; }},
  };
  for (const Case& c : cases) {
    std::vector<double> x = d.x, y = d.y, w(x.size(), 1.0);
    Options o;
    c.spoil(x, y, w, o);
    EXPECT_EQ(error_of([&] { smooth(x, y, o); }, Error::Kind::argument), c.message);
  }
}

// The smoother's own refusals and the domain failures of the search are errors of the fit,
// with the program's message or report code.
TEST(Smooth, RefusedFitsAreFitErrors) {
  Options o;
  const testing::Observations few = testing::wavy(5, 2);
  EXPECT_EQ(error_of([&] { smooth(few.x, few.y, o); }, Error::Kind::fit)
                .rfind("Nobs < 2*NORDER + 1 (5 distinct x, NORDER 2)", 0),
            0u);

  // Pairs of abscissae 1e-8 apart at NORDER 10 with a large SPAR, where the band system was
  // singular even in wide: the state-space form makes the fit.
  std::vector<double> x, y;
  for (int i = 0; i < 300; ++i) x.push_back(i / 2 + (i % 2) * 1e-8), y.push_back(std::sin(i));
  o.norder = 10, o.method = Method::spar, o.spar = 1e30;
  const Fit made = smooth(x, y, o);
  EXPECT_GT(made.df, 10.0 - 1e-9);
  EXPECT_LT(made.df, 20.0);
  for (double v : made.fitted) ASSERT_TRUE(std::isfinite(v));

  // Abscissae 1e100 apart are fitted, but SPAR (as x^5 at NORDER 3) is beyond the doubles.
  x.clear(), y.clear();
  for (int i = 0; i < 12; ++i) x.push_back(i * 1e100), y.push_back((i * 7) % 5 + 1);
  Options far;
  far.derivative = 1, far.spar = 1;
  EXPECT_EQ(error_of([&] { smooth(x, y, far); }, Error::Kind::fit),
            "the SPAR search met a domain failure: Result beyond the range of doubles (KO-02)");
}

// A missing value leaves its observation out: the same bits as without it.
TEST(Smooth, MissingValuesAreLeftOut) {
  const testing::Observations d = testing::wavy(60, 3);
  std::vector<double> y = d.y, kept_x, kept_y;
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (i % 5 == 2) {
      y[i] = kNaN;
    } else {
      kept_x.push_back(d.x[i]), kept_y.push_back(d.y[i]);
    }
  }
  Options o;
  o.derivative = 1, o.t = 2;
  const Fit with_missing = smooth(d.x, y, o);
  const Fit without = smooth(kept_x, kept_y, o);
  EXPECT_TRUE(same_bits(with_missing.x, without.x));
  EXPECT_TRUE(same_bits(with_missing.estimate, without.estimate));
  EXPECT_TRUE(same_bits(with_missing.upper, without.upper));
  EXPECT_EQ(with_missing.df, without.df);
}

// Precision weights: an observation of weight k counts as k observations of weight 1.
TEST(Smooth, AWholeWeightCountsAsThatManyObservations) {
  const testing::Observations d = testing::wavy(40, 4);
  std::vector<double> weights, x, y;
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    weights.push_back(1 + i % 3);
    for (std::size_t k = 0; k <= i % 3; ++k) x.push_back(d.x[i]), y.push_back(d.y[i]);
  }
  Options o;
  o.method = Method::spar, o.spar = 2.5;
  const Fit repeated = smooth(x, y, o);
  o.weights = weights;
  const Fit weighted = smooth(d.x, d.y, o);
  // The same points, with the same variance factors (1 over the sum of the weights, or over the
  // count of the copies); only the means may differ in their rounding.
  ASSERT_EQ(weighted.x, repeated.x);
  for (std::size_t i = 0; i < weighted.x.size(); ++i) {
    EXPECT_NEAR(weighted.fitted[i], repeated.fitted[i], 1e-13) << i;
    EXPECT_NEAR(weighted.leverages[i], repeated.leverages[i], 1e-13) << i;
  }
  EXPECT_NEAR(weighted.df, repeated.df, 1e-12);
}

// Where the penalty cannot reach (a polynomial of degree below NORDER), the fit keeps the data
// and the estimate is their derivative.
TEST(Smooth, EstimatesTheDerivativeAskedFor) {
  std::vector<double> x, y;
  for (int i = 0; i < 25; ++i) x.push_back(0.3 * i + 0.05 * (i % 4)), y.push_back(3 * x[i] * x[i]);
  Options o;
  o.derivative = 1, o.method = Method::spar, o.spar = 100;
  const Fit f = smooth(x, y, o);
  EXPECT_EQ(f.norder, 3);
  for (std::size_t i = 0; i < f.x.size(); ++i) EXPECT_NEAR(f.estimate[i], 6 * f.x[i], 1e-9) << i;
  o.derivative = 2;
  for (double e : smooth(x, y, o).estimate) EXPECT_NEAR(e, 6, 1e-8);
}

// A constant has derivatives of 0 exactly, at every order and with every method, and its limits
// are those of any other data at the same x (they do not depend on y).
TEST(Smooth, DerivativesOfAConstantAreZero) {
  const testing::Observations d = testing::wavy(40, 3);
  const std::vector<double> constant(d.y.size(), 3.25);
  for (const int derivative : {1, 2, 5, 8}) {
    for (const Method method : {Method::gcv, Method::cv, Method::spar}) {
      Options o;
      o.derivative = derivative, o.method = method, o.spar = 1, o.t = 2;
      const Fit f = smooth(d.x, constant, o);
      for (std::size_t i = 0; i < f.x.size(); ++i) {
        ASSERT_EQ(f.estimate[i], 0.0) << derivative << " " << i;
        ASSERT_TRUE(std::isfinite(f.lower[i]) && f.lower[i] <= 0) << derivative << " " << i;
        ASSERT_EQ(f.upper[i], -f.lower[i]) << derivative << " " << i;
      }
    }
  }
}

// Limits only with t, around the estimate; t = 0 puts them on it. residual_df counts the
// observations, not the merged points.
TEST(Smooth, LimitsComeWithTAroundTheEstimate) {
  const testing::Observations d = testing::wavy(50, 5);
  Options o;
  o.derivative = 2;
  const Fit plain = smooth(d.x, d.y, o);
  EXPECT_TRUE(plain.lower.empty());
  EXPECT_TRUE(plain.upper.empty());
  EXPECT_EQ(plain.residual_df, 50 - plain.df);
  EXPECT_LT(plain.x.size(), 50u);

  o.t = 0;
  const Fit zero = smooth(d.x, d.y, o);
  EXPECT_TRUE(same_bits(zero.lower, plain.estimate));
  EXPECT_TRUE(same_bits(zero.upper, plain.estimate));
  o.t = 2;
  const Fit two = smooth(d.x, d.y, o);
  EXPECT_TRUE(same_bits(two.estimate, plain.estimate));
  for (std::size_t i = 0; i < two.x.size(); ++i) {
    EXPECT_LT(two.lower[i], two.estimate[i]);
    EXPECT_NEAR(two.upper[i] - two.estimate[i], two.estimate[i] - two.lower[i], 1e-12) << i;
  }
}

// Fit::search: none without a search; each end of the line and a minimum with the others
// listed lowest first, each one a fit that method spar at its SPAR reproduces.
TEST(Smooth, SearchSaysHowItEnded) {
  const testing::Observations d = testing::wavy(120, 1);
  Options o;
  o.method = Method::spar, o.spar = 0.5;
  EXPECT_EQ(smooth(d.x, d.y, o).search.end, SearchEnd::none);
  EXPECT_TRUE(smooth(d.x, d.y, o).search.other_minima.empty());

  o = Options{};
  for (Method m : {Method::gcv, Method::cv}) {
    o.method = m;
    const Fit f = smooth(d.x, d.y, o);
    EXPECT_EQ(f.search.end, SearchEnd::minimum);
    EXPECT_FALSE(f.search.other_minima.empty()) << "this set has more than one minimum";
    const double returned = m == Method::gcv ? f.gcv : f.cv;
    double previous = -1;
    for (const Minimum& other : f.search.other_minima) {
      EXPECT_GT(other.criterion, returned);
      EXPECT_GE(other.criterion, previous);
      previous = other.criterion;
      Options at = o;
      at.method = Method::spar, at.spar = other.spar;
      const Fit again = smooth(d.x, d.y, at);
      EXPECT_EQ(m == Method::gcv ? again.gcv : again.cv, other.criterion);
      EXPECT_EQ(again.df, other.df);
    }
  }

  o.method = Method::df;
  struct Target {
    double df;
    SearchEnd end;
  } targets[] = {
      {8.0, SearchEnd::minimum}, {1.5, SearchEnd::polynomial}, {200.0, SearchEnd::interpolation}};
  for (const Target& t : targets) {
    o.df = t.df;
    const Fit f = smooth(d.x, d.y, o);
    EXPECT_EQ(f.search.end, t.end) << t.df;
    const double n = static_cast<double>(f.x.size());
    const double expected = t.end == SearchEnd::minimum      ? t.df
                            : t.end == SearchEnd::polynomial ? 2.0
                                                             : n;
    const double tolerance = t.end == SearchEnd::minimum      ? 0.02
                             : t.end == SearchEnd::polynomial ? 2e-6
                                                              : 1e-6 * n;
    EXPECT_NEAR(f.df, expected, tolerance) << t.df;
  }
}

}  // namespace
}  // namespace flexfit
