// extended_search_test.cpp - the search over t in [1e-10, infinity) on criteria of known shape:
// where it ends, that the outputs hold the fit it returns, and that it ends on any input.
#include "smoother/extended_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace flexfit::smoother {
namespace {

constexpr int kNorder = 4;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// DF falling from 100 towards NORDER as t grows, like a fit's (by a factor of about 12 per unit
// of t past 4; b' lies near 10.5).
double model_df(double t) {
  return kNorder + 96.0 / (1.0 + std::exp(2.5 * (t - 3.0)));
}

// A fake fit: records each trial and which t the outputs would hold afterwards.
struct Fits {
  std::function<double(double)> criterion;
  std::function<bool(double)> fails = [](double) { return false; };
  std::vector<double> trials{};
  double outputs = kNaN;

  SearchTrial operator()(double t) {
    trials.push_back(t);
    if (fails(t)) return {false, 0, 0};
    outputs = t;
    return {true, criterion(t), model_df(t)};
  }
};

SearchEnd search(Fits& fits, int method, double target = 0, double t0 = 0.75) {
  return extended_search(method, target, kNorder, t0, kSearchTolerance, std::ref(fits));
}

// The first range's search alone, on the same criterion.
double first_range_end(const std::function<double(double)>& criterion, double t0 = 0.75) {
  return brent_minimise(kSearchLow, kSearchHigh, t0, kSearchTolerance,
                        [&](double t) {
                          return TrialResult{true, criterion(t)};
                        })
      .last;
}

struct MinimumCase {
  const char* name;
  std::function<double(double)> criterion;
  double expected;  // the t the search must end near; NaN: exactly where the first range ends
  bool beyond;
};

// GCV/CV searches: a minimum inside the first range is left as it was found; past 3 the
// minimum is found, and so is a lower one behind a local minimum inside the range; a
// criterion still falling at b' ends there.
TEST(ExtendedSearch, CriterionSearchesEndAtTheLowestMinimum) {
  const auto bowl = [](double c, double depth) {
    return [c, depth](double t) { return 1.0 - depth * std::exp(-(t - c) * (t - c)); };
  };
  const MinimumCase cases[] = {
      {"minimum inside", bowl(1.6, 0.5), kNaN, false},
      {"minimum just past 3", bowl(3.25, 0.5), 3.25, true},
      {"minimum far past 3", bowl(8.0, 0.5), 8.0, true},
      {"lower minimum behind a local one inside",
       [](double t) {
         return 1.0 - 0.3 * std::exp(-8 * (t - 2.0) * (t - 2.0)) -
                0.5 * std::exp(-8 * (t - 6.1) * (t - 6.1));
       },
       6.1, true},
      {"higher minimum past 3",
       [](double t) {
         return 1.0 - 0.5 * std::exp(-8 * (t - 1.5) * (t - 1.5)) -
                0.3 * std::exp(-8 * (t - 5.0) * (t - 5.0));
       },
       kNaN, false},
      {"still falling at the end of the grid", [](double t) { return std::exp(-t); }, -1, true},
  };
  for (const MinimumCase& c : cases) {
    for (int method : {3, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      Fits fits{c.criterion};
      const SearchEnd end = search(fits, method);
      ASSERT_FALSE(end.failed);
      EXPECT_EQ(end.beyond, c.beyond);
      EXPECT_EQ(fits.outputs, end.t) << "the outputs must hold the returned fit";
      EXPECT_EQ(end.trials, static_cast<int>(fits.trials.size()));
      if (std::isnan(c.expected)) {
        EXPECT_EQ(end.t, first_range_end(c.criterion));
      } else if (c.expected < 0) {
        // b': the first grid point where DF is within 1e-6 NORDER of NORDER.
        double b = kSearchHigh;
        while (model_df(b) - kNorder > kPolynomialDfTolerance * kNorder) b += kGridStep;
        EXPECT_EQ(end.t, b);
      } else {
        EXPECT_NEAR(end.t, c.expected, 0.01);
      }
    }
  }
}

// Method 2: a target below DF(3) is reached past 3; one reached inside is left alone; targets
// at or below NORDER keep the first range's end, as do targets above n.
TEST(ExtendedSearch, DfTargetsPastTheFirstRange) {
  const auto criterion_for = [](double target) {
    return [target](double t) { return (target - model_df(t)) * (target - model_df(t)); };
  };
  // The t where DF reaches the target, by bisection.
  const auto t_of_df = [](double target) {
    double lo = 0, hi = kGridLast;
    for (int i = 0; i < 100; ++i) ((model_df((lo + hi) / 2) > target) ? lo : hi) = (lo + hi) / 2;
    return lo;
  };
  for (double target : {4.5, 6.0, 20.0}) {
    SCOPED_TRACE("target " + std::to_string(target));
    Fits fits{criterion_for(target)};
    const SearchEnd end = search(fits, 2, target);
    EXPECT_EQ(fits.outputs, end.t);
    EXPECT_EQ(end.beyond, t_of_df(target) > kSearchHigh);
    EXPECT_NEAR(end.t, t_of_df(target), 0.002);
  }
  for (double target : {3.0, 4.0, 150.0}) {
    SCOPED_TRACE("target " + std::to_string(target));
    Fits fits{criterion_for(target)};
    const SearchEnd end = search(fits, 2, target);
    EXPECT_FALSE(end.beyond);
    EXPECT_EQ(end.t, first_range_end(criterion_for(target)));
    EXPECT_EQ(fits.outputs, end.t);
  }
}

// Every step ends, whatever the criteria: NaN everywhere (the first range's end is kept, as
// NaN is never lower), NaN on the grid, a fit failing in the first range (the search ends
// there, as it always has) or on the grid (the first range's result is fitted again).
TEST(ExtendedSearch, EndsOnNaNCriteriaAndFailedFits) {
  {
    Fits fits{[](double) { return kNaN; }};
    const SearchEnd end = search(fits, 3);
    EXPECT_FALSE(end.failed);
    EXPECT_EQ(end.t, first_range_end([](double) { return kNaN; }));
    EXPECT_EQ(fits.outputs, end.t);
  }
  {
    const auto criterion = [](double t) { return t > 3 ? kNaN : 1.0 + (t - 3) * (t - 3); };
    Fits fits{criterion};
    const SearchEnd end = search(fits, 4);
    EXPECT_EQ(end.t, first_range_end(criterion));
    EXPECT_EQ(fits.outputs, end.t);
  }
  {
    Fits fits{[](double t) { return std::exp(-t); }, [](double t) { return t > 1.2; }};
    const SearchEnd end = search(fits, 3);
    EXPECT_TRUE(end.failed);
    EXPECT_GT(fits.trials.back(), 1.2);
    EXPECT_EQ(end.t, fits.trials.back());
    EXPECT_LE(fits.outputs, 1.2);
  }
  {
    Fits fits{[](double t) { return std::exp(-t); }, [](double t) { return t > 4.2; }};
    const SearchEnd end = search(fits, 3);
    EXPECT_FALSE(end.failed);
    EXPECT_FALSE(end.beyond);
    EXPECT_EQ(end.t, first_range_end([](double t) { return std::exp(-t); }));
    EXPECT_EQ(fits.outputs, end.t);
  }
}

// A start past the first range (the SPAR of an earlier fit beyond 3) is the first trial, as any
// start is, and the search still reaches the minimum.
TEST(ExtendedSearch, StartPastTheFirstRange) {
  const auto criterion = [](double t) { return 1.0 - 0.5 * std::exp(-(t - 7.0) * (t - 7.0)); };
  Fits fits{criterion};
  const SearchEnd end = search(fits, 3, 0, 7.2);
  EXPECT_EQ(fits.trials.front(), 7.2);
  EXPECT_NEAR(end.t, 7.0, 0.01);
  EXPECT_EQ(fits.outputs, end.t);
}

}  // namespace
}  // namespace flexfit::smoother
