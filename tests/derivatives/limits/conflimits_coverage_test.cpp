// conflimits_coverage_test.cpp - the bands cover as they claim: a simulation with known noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "conflimits_fixture.h"
#include "derivatives/limits/conflimits.h"
#include "derivatives/ordering/sort_merge.h"

namespace flexfit::derivatives {
namespace {

using testing::PointSet;

constexpr double kSigma = 0.3;            // the noise of one observation, known to the test
constexpr double kZ = 1.959963984540054;  // the two-sided 95 % point of the normal law
constexpr int kDraws = 4000;              // standard error of a coverage 0.34 %
constexpr int kPoints = 100;              // distinct X

// Uniform on [0, 1) from the top 53 bits, and normal deviates by Box and Muller: the same
// numbers with every standard library.
double uniform(std::mt19937_64& g) {
  return static_cast<double>(g() >> 11) * 0x1p-53;
}

double normal(std::mt19937_64& g) {
  const double u = 1.0 - uniform(g);  // (0, 1]
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * uniform(g));
}

double truth(double x) {
  return std::sin(1.3 * x) + 0.3 * x;
}

// kPoints distinct X uniform on [0, 10], each observed once, or (ties) 1 to 4 times, in
// scrambled file order; merged by SORTXY and MERGETIES as the dialogue merges them. y holds one
// noisy realisation, for the current fit.
PointSet observations(std::mt19937_64& g, bool ties) {
  std::vector<double> distinct(kPoints), x, y;
  for (double& v : distinct) v = 10.0 * uniform(g);
  for (double v : distinct) {
    const int count = ties ? 1 + static_cast<int>(g() % 4) : 1;
    for (int k = 0; k < count; ++k) x.push_back(v);
  }
  for (std::size_t i = x.size() - 1; i > 0; --i) std::swap(x[i], x[g() % (i + 1)]);
  for (double v : x) y.push_back(truth(v) + kSigma * normal(g));
  const int m = static_cast<int>(x.size());
  std::vector<double> work(x.size()), xu(x.size()), yu(x.size()), wu(x.size()), ku(x.size());
  std::vector<int> index(x.size());
  int nu = 0;
  SORTXY(m, x, y, work, index);
  MERGETIES(x, y, m, m, xu, yu, nu, wu, ku);
  PointSet s{ties ? "ties" : "no ties", {}, {}, {}, {}};
  s.x.assign(xu.begin(), xu.begin() + nu);
  s.y.assign(yu.begin(), yu.begin() + nu);
  s.w.assign(wu.begin(), wu.begin() + nu);
  s.counts.assign(ku.begin(), ku.begin() + nu);
  return s;
}

// Per point, the share of draws whose estimate lies within half-width of its mean.
std::vector<double> coverage(const testing::DenseOperator& op, const PointSet& s,
                             const std::vector<double>& half_width, std::mt19937_64& g) {
  const int n = s.n();
  std::vector<int> inside(n, 0);
  std::vector<double> noise(n), deviation(n);
  for (int draw = 0; draw < kDraws; ++draw) {
    // The merged means' noise: the mean of each point's observations' noise.
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      for (int k = 0; k < static_cast<int>(s.counts[i]); ++k) sum += kSigma * normal(g);
      noise[i] = sum / s.counts[i];
    }
    // The estimates are linear in the responses: their deviation from their mean (the bias
    // left out, so that only the variance is judged) is the operator times the noise.
    std::fill(deviation.begin(), deviation.end(), 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) deviation[i] += op.column[j][i] * noise[j];
    for (int i = 0; i < n; ++i) inside[i] += std::abs(deviation[i]) <= half_width[i] ? 1 : 0;
  }
  std::vector<double> share(n);
  for (int i = 0; i < n; ++i) share[i] = static_cast<double>(inside[i]) / kDraws;
  return share;
}

bool every_point_near_95(const std::vector<double>& share) {
  return std::all_of(share.begin(), share.end(), [](double c) { return c >= 0.93 && c <= 0.97; });
}

// With the noise's sigma in place of the square root of CV, a 95 % band must cover the mean of
// its estimate 93 to 97 % of the time at every point, for the curve and derivatives 1 to 3,
// with and without ties. The column sums of the operator, computed here only, must fail the
// same check wherever they are not its weighted rows, which shows that the check can fail.
TEST(ConfLimitsCoverage, PointwiseCoverageOfA95PercentBandAtEveryPoint) {
  std::mt19937_64 g(20240614);
  for (bool ties : {false, true}) {
    const PointSet s = observations(g, ties);
    for (int order = 0; order <= 3; ++order) {
      const int norder = order + 2;
      SCOPED_TRACE(s.name + ", derivative order " + std::to_string(order));
      const testing::CurrentFit fit = testing::gcv_fit(s, norder);
      ASSERT_EQ(fit.ier, 0);
      const testing::StepOutcome step = testing::run_step(testing::Step::program, s.x, s.w, s.n(),
                                                          norder, fit.spar, kSigma * kSigma, kZ);
      ASSERT_EQ(step.fault, math::Fault::none);
      const testing::DenseOperator op = testing::dense_operator(s, norder, fit.spar);

      std::vector<double> column_half_width(s.n());
      for (int j = 0; j < s.n(); ++j)
        column_half_width[j] = kZ * kSigma * std::sqrt(testing::column_sum_of_squares(op, j));
      std::mt19937_64 draws(1000 + order);  // the same noise for both forms
      const std::vector<double> rows = coverage(op, s, step.hw, draws);
      draws.seed(1000 + order);
      const std::vector<double> columns = coverage(op, s, column_half_width, draws);

      const auto [rlo, rhi] = std::minmax_element(rows.begin(), rows.end());
      const auto [clo, chi] = std::minmax_element(columns.begin(), columns.end());
      std::printf("%s, order %d, DF %.2f: rows %.4f..%.4f, columns %.4f..%.4f\n", s.name.c_str(),
                  order, fit.df, *rlo, *rhi, *clo, *chi);
      EXPECT_TRUE(every_point_near_95(rows)) << *rlo << " " << *rhi;
      if (ties || order > 0) {
        EXPECT_FALSE(every_point_near_95(columns)) << *clo << " " << *chi;
      }
    }
  }
}

}  // namespace
}  // namespace flexfit::derivatives
