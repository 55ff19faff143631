// hard_data_accuracy_test.cpp - the derivative estimates and limits on data that strain the
// precision (x in far clusters, x a hair apart), against the chain at 505 bits: within the
// promised accuracy, or refused with an error of kind fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flexfit/flexfit.h"
#include "reference_chain.h"

namespace flexfit {
namespace {

using R = reference::Real500;

// A smooth curve over the span of x plus a fixed noise of sd about 0.2.
std::vector<double> curve_of(const std::vector<double>& x) {
  std::vector<double> y;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double noise = 0.35 * std::sin(12.9898 * static_cast<double>(i + 1) * 1.61803398875);
    y.push_back(std::sin(x[i] / x.back() * 6) + noise);
  }
  return y;
}

// Two clusters of `each` points on [0, 1] and [gap, gap + 1].
std::vector<double> clusters(int each, double gap) {
  std::vector<double> x;
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < each; ++i) x.push_back(c * gap + static_cast<double>(i) / (each - 1));
  }
  return x;
}

// Points 1 apart, the third and fourth of every eight only `close` after the one before.
std::vector<double> close_pairs(int n, double close) {
  std::vector<double> x;
  double at = 0;
  for (int i = 0; i < n; ++i) {
    at += (i % 8 == 2 || i % 8 == 3) ? close : 1.0;
    x.push_back(at);
  }
  return x;
}

struct Case {
  const char* label;
  std::vector<double> x;
  int norder;
  Method method;
  double spar;  // Method::spar
  double df;    // Method::df
};

struct Errors {
  double estimate = 0, half_width = 0;
};

// The library's fit with limits at t = 2 against the chain at its SPAR: the worst estimate error
// on the scale of the largest exact estimate and the worst relative half-width error; or refused.
bool compare(const Case& c, Errors& e) {
  const std::vector<double> y = curve_of(c.x);
  Options o;
  o.norder = c.norder;
  o.derivative = c.norder - 2;
  o.method = c.method;
  o.spar = c.spar;
  o.df = c.df;
  o.t = 2.0;
  Fit f;
  try {
    f = smooth(c.x, y, o);
  } catch (const Error& err) {
    EXPECT_EQ(err.kind(), Error::Kind::fit) << err.what();
    std::printf("%s: refused: %s\n", c.label, err.what());
    return false;
  }
  const std::vector<double> w(f.x.size(), 1.0);
  const reference::FitOf<R> fit = reference::smooth_at<R>(f.x, w, f.y, c.norder, 1, f.spar, 0);
  EXPECT_EQ(fit.ier, 0);
  int ier = 0;
  const std::vector<R> exact =
      reference::derivative_at<R>(f.x, fit.fitted, c.norder, c.norder - 2, ier);
  EXPECT_EQ(ier, 0);
  const std::vector<R> v = reference::column_variances_at<R>(f.x, w, c.norder, f.spar, ier);
  EXPECT_EQ(ier, 0);
  R big = 0;
  for (const R& d : exact) big = std::max(big, R(abs(d)));
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    e.estimate = std::max(e.estimate, static_cast<double>(abs(f.estimate[i] - exact[i]) / big));
    const R half = 2 * sqrt(v[i] * fit.cv);
    const double ours = (f.upper[i] - f.lower[i]) / 2;
    e.half_width = std::max(e.half_width, static_cast<double>(abs(ours / half - 1)));
  }
  std::printf("%s: DF %.6f, SPAR %.3e: estimates %.2e, half-widths %.2e\n", c.label, f.df, f.spar,
              e.estimate, e.half_width);
  return true;
}

TEST(HardData, EstimatesAndLimitsWithinTheirBoundsOrRefused) {
  const std::vector<Case> cases = {
      {"clusters 1e4 apart, NORDER 10, SPAR 1e56", clusters(20, 1e4), 10, Method::spar, 1e56, 0},
      {"clusters 1e4 apart, NORDER 10, SPAR 1e66", clusters(20, 1e4), 10, Method::spar, 1e66, 0},
      {"clusters 1e4 apart, NORDER 7, SPAR 7.6e59", clusters(20, 1e4), 7, Method::spar, 7.6e59, 0},
      {"clusters 100 apart, NORDER 10, GCV", clusters(30, 100), 10, Method::gcv, 0, 0},
      {"pairs 1e-8 apart, NORDER 10, GCV", close_pairs(40, 1e-8), 10, Method::gcv, 0, 0},
      {"pairs 1e-8 apart, NORDER 10, DF 35.9", close_pairs(40, 1e-8), 10, Method::df, 0, 35.9},
      {"pairs 1e-8 apart, NORDER 8, GCV", close_pairs(40, 1e-8), 8, Method::gcv, 0, 0},
      {"pairs 1e-8 apart, NORDER 8, DF 30", close_pairs(40, 1e-8), 8, Method::df, 0, 30},
      {"pairs 1e-8 apart, NORDER 4, DF 20", close_pairs(40, 1e-8), 4, Method::df, 0, 20},
      {"pairs 1e-7 apart, NORDER 10, GCV", close_pairs(40, 1e-7), 10, Method::gcv, 0, 0},
      {"pairs 1e-13 apart, NORDER 10, DF 35", close_pairs(40, 1e-13), 10, Method::df, 0, 35},
      {"pairs 1e-14 apart, NORDER 6, GCV", close_pairs(40, 1e-14), 6, Method::gcv, 0, 0},
      {"pairs 1e-14 apart, NORDER 10, DF 35", close_pairs(40, 1e-14), 10, Method::df, 0, 35},
      {"pairs 1e-15 apart, NORDER 10, DF 35", close_pairs(40, 1e-15), 10, Method::df, 0, 35},
      {"pairs 1e-15 apart, NORDER 6, GCV", close_pairs(40, 1e-15), 6, Method::gcv, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Errors e;
    if (!compare(c, e)) continue;
    EXPECT_LE(e.estimate, 1e-3);
    EXPECT_LE(e.half_width, 1e-6);
  }
}

}  // namespace
}  // namespace flexfit
