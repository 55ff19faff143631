// evaluate_call_test.cpp - the fitted spline through the library: Estimate::spline in smooth,
// and evaluate's points, limits, variance estimates and errors.
#include <gtest/gtest.h>

#include <algorithm>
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

Fit fit_of(int norder, int derivative, std::optional<double> t, Estimate estimate) {
  const testing::Observations d = testing::wavy(60, 7);
  Options o;
  o.norder = norder;
  o.derivative = derivative;
  o.t = t;
  o.estimate = estimate;
  return smooth(d.x, d.y, o);
}

// The fit's own spline estimate is evaluate's at its points, bit for bit, at every derivative
// with limits; at derivative 0 it is the fitted curve itself.
TEST(SplineEstimate, IsEvaluateAtThePointsAndTheFittedCurveAtDerivativeZero) {
  for (const int norder : {2, 3, 5}) {
    for (int k = 0; k < norder; ++k) {
      SCOPED_TRACE("norder " + std::to_string(norder) + " derivative " + std::to_string(k));
      const Fit f = fit_of(norder, k, 2.0, Estimate::spline);
      EXPECT_EQ(f.estimate_kind, Estimate::spline);
      EvaluateOptions e;
      e.t = 2.0;
      const Evaluation at = evaluate(f, f.x, e);
      EXPECT_EQ(at.derivative, k);
      EXPECT_TRUE(same_bits(at.estimate, f.estimate));
      EXPECT_TRUE(same_bits(at.se, f.se));
      EXPECT_TRUE(same_bits(at.lower, f.lower));
      EXPECT_TRUE(same_bits(at.upper, f.upper));
      if (k == 0) {
        EXPECT_TRUE(same_bits(f.estimate, f.fitted));
      }
      for (std::size_t i = 0; i < f.x.size(); ++i) {
        ASSERT_GT(f.se[i], 0);
        EXPECT_EQ(f.lower[i], f.estimate[i] - 2.0 * f.se[i]);
      }
    }
  }
  // Without t no limits, and the fit's other values are those of the interpolant's fit.
  const Fit spline = fit_of(4, 2, std::nullopt, Estimate::spline);
  const Fit interpolant = fit_of(4, 2, std::nullopt, Estimate::interpolant);
  EXPECT_TRUE(spline.se.empty() && spline.lower.empty() && spline.upper.empty());
  EXPECT_TRUE(same_bits(spline.fitted, interpolant.fitted));
  EXPECT_EQ(spline.df, interpolant.df);
  EXPECT_EQ(interpolant.estimate_kind, Estimate::interpolant);
}

// At NORDER 2 the interpolant's limits at derivative 0 are the sampling limits of the fitted
// curve, formed by rows of the smoother matrix: the filters must agree with them.
TEST(SplineEstimate, SamplingErrorsAgreeWithTheSmootherMatrixRows) {
  const Fit f = fit_of(2, 0, 1.5, Estimate::interpolant);
  ASSERT_EQ(f.se.size(), f.x.size());
  EvaluateOptions e;
  e.t = 1.5;
  const Evaluation at = evaluate(f, f.x, e);
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    EXPECT_NEAR(at.se[i], f.se[i], 1e-12 * f.se[i]) << i;
    EXPECT_NEAR(f.upper[i] - f.lower[i], 3.0 * f.se[i], 1e-12 * f.se[i]) << i;
  }
}

// The points keep their order, repeats included, and each gets what it gets alone.
TEST(Evaluate, KeepsThePointsOrderAndRepeats) {
  const Fit f = fit_of(3, 1, std::nullopt, Estimate::interpolant);
  const double lo = f.x.front(), hi = f.x.back();
  const std::vector<double> at = {hi + 3, f.x[4], lo - 1, 0.5 * (f.x[7] + f.x[8]), f.x[4], lo};
  EvaluateOptions e;
  e.derivative = 2;
  e.t = 1.0;
  e.band = Band::bayesian;
  const Evaluation all = evaluate(f, at, e);
  EXPECT_TRUE(same_bits(all.x, at));
  for (std::size_t i = 0; i < at.size(); ++i) {
    const Evaluation one = evaluate(f, std::span<const double>(&at[i], 1), e);
    EXPECT_EQ(one.estimate[0], all.estimate[i]) << i;
    EXPECT_EQ(one.se[0], all.se[i]) << i;
  }
  EXPECT_EQ(all.estimate[1], all.estimate[4]);
  // Derivative 0 at a data point is the fitted value, bit for bit, for either estimate kind.
  e = {};
  e.derivative = 0;
  const Evaluation curve = evaluate(f, f.x, e);
  EXPECT_TRUE(same_bits(curve.estimate, f.fitted));
  EXPECT_TRUE(curve.se.empty() && curve.lower.empty() && curve.upper.empty());
}

// The posterior band is never narrower than the sampling one; beyond the ends it widens with
// the distance, and the spline is the polynomial of degree NORDER - 1 (its derivative
// NORDER - 1 constant there).
TEST(Evaluate, BandsAndTheSplineBeyondTheEnds) {
  const Fit f = fit_of(3, 0, std::nullopt, Estimate::interpolant);
  const double lo = f.x.front(), hi = f.x.back(), range = hi - lo;
  std::vector<double> at;
  for (double d : {0.01, 0.1, 0.5, 2.0}) at.push_back(lo - d * range), at.push_back(hi + d * range);
  for (std::size_t i = 0; i + 1 < f.x.size(); i += 5) at.push_back(0.5 * (f.x[i] + f.x[i + 1]));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("derivative " + std::to_string(k));
    EvaluateOptions e;
    e.derivative = k;
    e.t = 2.0;
    const Evaluation sampling = evaluate(f, at, e);
    e.band = Band::bayesian;
    const Evaluation bayes = evaluate(f, at, e);
    for (std::size_t i = 0; i < at.size(); ++i) {
      EXPECT_GE(bayes.se[i], sampling.se[i] * (1 - 1e-12)) << at[i];
    }
    for (std::size_t i = 2; i < 8; ++i) EXPECT_GT(bayes.se[i], bayes.se[i - 2]) << at[i];
    if (k == 2) {
      for (std::size_t i = 2; i < 8; ++i) {
        EXPECT_NEAR(sampling.estimate[i], sampling.estimate[i % 2],
                    1e-9 * std::fabs(sampling.estimate[i % 2]))
            << at[i];
      }
    }
  }
}

// One step beyond an end (from 0 the step is the smallest subnormal) the spline and its bands
// are those at the end.
TEST(Evaluate, JustBeyondTheEndsIsTheEnd) {
  testing::Observations d = testing::wavy(40, 12);
  const double first = *std::min_element(d.x.begin(), d.x.end());
  for (double& x : d.x) x -= first;  // the data start at 0
  for (const int norder : {2, 4, 10}) {
    Options o;
    o.norder = norder;
    const Fit f = smooth(d.x, d.y, o);
    const std::vector<double> ends = {f.x.front(), f.x.back()};
    const std::vector<double> beyond = {std::nextafter(f.x.front(), -kInf),
                                        std::nextafter(f.x.back(), kInf)};
    for (const Band band : {Band::sampling, Band::bayesian}) {
      EvaluateOptions e;
      e.derivative = 1;
      e.t = 2.0;
      e.band = band;
      const Evaluation at = evaluate(f, ends, e), next = evaluate(f, beyond, e);
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(next.estimate[i], at.estimate[i], 1e-9 * std::fabs(at.estimate[i]));
        EXPECT_NEAR(next.se[i], at.se[i], 1e-9 * at.se[i]);
      }
    }
  }
}

// sigma^2 by the residuals: sum W r^2 / (N - DF) over the merged points, W the summed weights.
TEST(Evaluate, ResidualVarianceScalesTheErrors) {
  const testing::Observations d = testing::wavy(70, 8);  // with ties
  Options o;
  o.derivative = 1;
  const std::vector<double> weights(d.x.size(), 2.0);
  o.weights = weights;
  const Fit f = smooth(d.x, d.y, o);
  double sum = 0, observations = 0;
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    const double r = f.y[i] - f.fitted[i];
    sum += 2.0 * f.counts[i] * r * r;
    observations += f.counts[i];
  }
  ASSERT_LT(f.x.size(), d.x.size());
  const double s2 = sum / (observations - f.df);
  EvaluateOptions e;
  e.t = 1.0;
  const Evaluation cv = evaluate(f, f.x, e);
  e.variance = Variance::residual;
  const Evaluation residual = evaluate(f, f.x, e);
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    EXPECT_NEAR(residual.se[i] / cv.se[i], std::sqrt(s2 / f.cv), 1e-12) << i;
  }
  Fit none = f;
  none.residual_df = 0;
  EXPECT_EQ(error_of([&] { evaluate(none, f.x, e); }, Error::Kind::fit),
            "the residual variance needs residual_df > 0, not 0");
}

TEST(Evaluate, BadArgumentsNameThemselves) {
  const Fit f = fit_of(3, 1, std::nullopt, Estimate::interpolant);
  const std::vector<double> at = {1.0, 2.0, kNaN, kInf};
  struct Case {
    const char* message;
    std::function<void(EvaluateOptions&, std::vector<double>&)> spoil;
  } cases[] = {
      {"derivative must be -1 (the fit's) or 0 to 2 (norder - 1), not 3",
       [](auto& e, auto&) { e.derivative = 3; }},
      {"derivative must be -1 (the fit's) or 0 to 2 (norder - 1), not -2",
       [](auto& e, auto&) { e.derivative = -2; }},
      {"t must be finite and not negative, not -1", [](auto& e, auto&) { e.t = -1; }},
      {"t must be finite and not negative, not inf", [](auto& e, auto&) { e.t = kInf; }},
      {"at[2] is not finite: nan",
       [](auto&, auto& a) {
         a = {1.0, 2.0, kNaN, kInf};
       }},
      {"at[0] is not finite: -inf", [](auto&, auto& a) { a = {-kInf}; }},
      {"band is neither sampling nor bayesian",
       [](auto& e, auto&) { e.band = static_cast<Band>(5); }},
  };
  for (const Case& c : cases) {
    EvaluateOptions e;
    std::vector<double> points = {1.0};
    c.spoil(e, points);
    EXPECT_EQ(error_of([&] { evaluate(f, points, e); }, Error::Kind::argument), c.message);
  }
  EXPECT_EQ(error_of([&] { evaluate(Fit{}, at, {}); }, Error::Kind::argument).rfind("fit: ", 0),
            0u);
  // A fit at SPAR 0 is the data themselves: there is no spline to evaluate.
  const testing::Observations d = testing::wavy(30, 9);
  Options o;
  o.method = Method::spar;
  o.spar = 0;
  const Fit data = smooth(d.x, d.y, o);
  EXPECT_EQ(error_of([&] { evaluate(data, data.x, {}); }, Error::Kind::fit)
                .rfind("the fit has no spline to evaluate", 0),
            0u);
  o.estimate = Estimate::spline;
  EXPECT_NE(error_of([&] { smooth(d.x, d.y, o); }, Error::Kind::fit), "");
  o.estimate = static_cast<Estimate>(9);
  EXPECT_EQ(error_of([&] { smooth(d.x, d.y, o); }, Error::Kind::argument),
            "estimate is neither interpolant nor spline");
}

// The spline evaluate makes is the fit's: next to every point it continues the fitted value
// with its own slope, whichever formulation made the fit, from near interpolation to the
// polynomial, with ties and weights.
TEST(Evaluate, TheSplineIsTheFitsOwn) {
  const testing::Observations d = testing::wavy(80, 11);
  std::vector<double> weights;
  for (std::size_t i = 0; i < d.x.size(); ++i) weights.push_back(1 + (i * 7) % 4);
  struct Case {
    int norder;
    Method method;
    double df;
  } cases[] = {{2, Method::gcv, 0}, {3, Method::df, 40}, {3, Method::df, 3.2},
               {4, Method::df, 55}, {6, Method::gcv, 0}, {10, Method::df, 10.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("norder " + std::to_string(c.norder) + " df " + std::to_string(c.df));
    Options o;
    o.norder = c.norder;
    o.method = c.method;
    o.df = c.df;
    o.weights = weights;
    const Fit f = smooth(d.x, d.y, o);
    const double delta = 1e-7 * (f.x.back() - f.x.front());
    std::vector<double> next;
    double largest = 0;
    for (std::size_t i = 0; i < f.x.size(); ++i) {
      next.push_back(f.x[i] + delta);
      largest = std::max(largest, std::fabs(f.fitted[i]));
    }
    EvaluateOptions e;
    e.derivative = 0;
    const Evaluation beside = evaluate(f, next, e);
    e.derivative = 1;
    const Evaluation slope = evaluate(f, f.x, e);
    for (std::size_t i = 0; i < f.x.size(); ++i) {
      EXPECT_NEAR(beside.estimate[i], f.fitted[i] + delta * slope.estimate[i], 1e-10 * largest)
          << f.x[i];
    }
  }
}

// The spline's limits are at any derivative below NORDER, where the interpolant's need
// NORDER = derivative + 2.
TEST(SplineEstimate, LimitsAtAnyDerivative) {
  const Fit f = fit_of(4, 1, 2.0, Estimate::spline);
  EXPECT_EQ(f.se.size(), f.x.size());
  EXPECT_NE(error_of([&] { fit_of(4, 1, 2.0, Estimate::interpolant); }, Error::Kind::argument), "");
}

}  // namespace
}  // namespace flexfit
