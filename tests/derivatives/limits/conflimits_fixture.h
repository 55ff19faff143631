// conflimits_fixture.h - data sets, the current fit, the operator built apart and one run of the
// interval step.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "derivatives/limits/conflimits_storage.h"
#include "math/domain_functions.h"
#include "smoother/smooth.h"

namespace flexfit::derivatives::testing {

// Merged points as the dialogue hands them over: w the variance factor 1 / count of each mean.
struct PointSet {
  std::string name;
  std::vector<double> x;
  std::vector<double> w;
  std::vector<double> y;
  std::vector<double> counts;
  int n() const { return static_cast<int>(x.size()); }
};

// A wavy curve with a deterministic scatter, so that GCV picks an interior DF.
inline double noisy_curve(double x, int i) {
  return std::sin(0.35 * x) + 0.4 * std::sin(12.9898 * i + 0.5) * std::cos(7.1 * i);
}

inline PointSet equal_spacing_unit_weights(int n) {
  PointSet s{"equal spacing, unit weights", {}, {}, {}, {}};
  for (int i = 0; i < n; ++i) {
    s.x.push_back(2.0 + 0.5 * i);
    s.counts.push_back(1.0);
    s.w.push_back(1.0);
    s.y.push_back(noisy_curve(s.x.back(), i));
  }
  return s;
}

// Ties merged into points of 1, 2 or 3 observations.
inline PointSet unequal_spacing_with_ties(int n) {
  PointSet s{"unequal spacing, ties merged", {}, {}, {}, {}};
  for (int i = 0; i < n; ++i) {
    s.x.push_back(i + 0.3 * std::sin(2.1 * i) + (i % 7 == 3 ? 0.45 : 0.0));
    s.counts.push_back(static_cast<double>(1 + (i * 5) % 3));
    s.w.push_back(1.0 / s.counts.back());
    s.y.push_back(noisy_curve(s.x.back(), i));
  }
  return s;
}

inline PointSet equal_spacing_with_weights(int n) {
  PointSet s{"equal spacing, weights", {}, {}, {}, {}};
  for (int i = 0; i < n; ++i) {
    s.x.push_back(-40.0 + 3.0 * i);
    s.counts.push_back(i % 4 == 0 ? 4.0 : 1.0);
    s.w.push_back(1.0 / s.counts.back());
    s.y.push_back(noisy_curve(0.2 * s.x.back(), i));
  }
  return s;
}

// Abscissae spread over large values and gaps growing along the range.
inline PointSet growing_gaps(int n) {
  PointSet s{"growing gaps", {}, {}, {}, {}};
  for (int i = 0; i < n; ++i) {
    s.x.push_back(1000.0 + 10.0 * i + 0.4 * i * i);
    s.counts.push_back(i % 5 == 1 ? 2.0 : 1.0);
    s.w.push_back(1.0 / s.counts.back());
    s.y.push_back(noisy_curve(0.05 * (s.x.back() - 1000.0), i));
  }
  return s;
}

// The current fit of the dialogue: SMOOTH with method 3 (GCV), SPAR 0, largest DF n.
struct CurrentFit {
  double df = 0;
  double cv = 0;
  double spar = 0;
  int ier = 0;
};

CurrentFit gcv_fit(const PointSet& s, int norder);

// The operator from the responses to the estimates, built apart from the interval step: one
// method-1 fit of each unit vector at spar, then FITDERIV of each column (norder > 2), as the
// program makes them.
struct DenseOperator {
  std::vector<std::vector<double>> column;  // column[j][i] = operator(i, j)
};

DenseOperator dense_operator(const PointSet& set, int norder, double spar);

// Sum of squares of column j.
double column_sum_of_squares(const DenseOperator& op, int j);

// Row i weighted by the variance factors: sum over j of operator(i, j)^2 w(j).
double weighted_row_sum(const DenseOperator& op, const std::vector<double>& w, int i);

// What one interval step leaves behind.
struct StepOutcome {
  std::vector<double> hw;
  math::Fault fault = math::Fault::none;
};

// The program's step (CONFLIMITS, in areas of its own made for n points) or the literal chain.
enum class Step { program, literal };

inline constexpr double kUntouched = -777.0;

// Runs the step at the current fit's spar with the multiple t; hw starts at kUntouched and has
// `n` values (at least one, so that n = 0 can show that nothing is written). w are the variance
// factors.
StepOutcome run_step(Step step, std::span<const double> x, std::span<const double> w, int n,
                     int norder, double spar, double cv, double t);

// The largest relative difference of two sets of variances (or half-widths); infinite where
// one is NaN and the other not.
double largest_relative_difference(std::span<const double> a, std::span<const double> b);

}  // namespace flexfit::derivatives::testing
