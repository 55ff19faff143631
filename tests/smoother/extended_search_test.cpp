// extended_search_test.cpp - the search over the whole line of t on criteria of known shape:
// where it ends, how it reports the end and the other minima, that the outputs hold the fit it
// returns, and that it ends on any input.
#include "smoother/extended_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace flexfit::smoother {
namespace {

constexpr int kN = 100;
constexpr int kNorder = 4;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// DF falling from n towards NORDER as t grows, like a fit's: the line runs from t = -2.5 (DF
// within 1e-6 n of n) to t = 9.875 (within 1e-6 NORDER of NORDER).
double model_df(double t) {
  return kNorder + (kN - kNorder) / (1.0 + std::exp(2.5 * (t - 3.0)));
}

// The line's ends as the scan finds them.
double line_first() {
  double t = 0;
  while (model_df(t) < kN - kEndDfTolerance * kN) t -= scan_step(kNorder);
  return t;
}
double line_last() {
  double t = scan_step(kNorder);
  while (model_df(t) - kNorder > kEndDfTolerance * kNorder) t += scan_step(kNorder);
  return t;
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

SearchOutcome search(Fits& fits, double t0 = 0.75) {
  const SearchOutcome out = extended_search(kN, kNorder, t0, kSearchTolerance, std::ref(fits));
  EXPECT_EQ(out.trials, static_cast<int>(fits.trials.size()));
  if (!out.failed) {
    EXPECT_EQ(fits.outputs, out.t) << "the outputs must hold the returned fit";
  }
  return out;
}

// The first range's search alone, on the same criterion: last trial and criterion.
MinimiserEnd first_range(const std::function<double(double)>& criterion, double t0 = 0.75) {
  return brent_minimise(kSearchLow, kSearchHigh, t0, kSearchTolerance, [&](double t) {
    return TrialResult{true, criterion(t)};
  });
}

std::function<double(double)> bowl(double c, double depth, double width = 1) {
  return [=](double t) { return 1.0 - depth * std::exp(-(t - c) * (t - c) / (width * width)); };
}
std::function<double(double)> two_bowls(double c1, double d1, double c2, double d2,
                                        double width = 0.35) {
  return [=](double t) {
    return 1.0 - d1 * std::exp(-(t - c1) * (t - c1) / (width * width)) -
           d2 * std::exp(-(t - c2) * (t - c2) / (width * width));
  };
}

struct MinimumCase {
  const char* name;
  std::function<double(double)> criterion;
  double expected;  // the t the search must end near; NaN: exactly where the first range ends
  LineEnd end;
  int others;                  // other minima reported
  double lowest_other = kNaN;  // where the lowest of them lies (NaN: not checked)
};

// GCV/CV searches end at the lowest minimum of the line: one the first stage finds is left as
// it was found, bit for bit; a lower one elsewhere is found wherever it lies, and the other
// minima are reported, lowest first.
TEST(ExtendedSearch, EndsAtTheLowestMinimumOfTheLine) {
  const MinimumCase cases[] = {
      {"minimum inside", bowl(1.6, 0.5), kNaN, LineEnd::minimum, 0},
      {"minimum just past 3", bowl(3.25, 0.5), 3.25, LineEnd::minimum, 0},
      {"minimum far past 3", bowl(8.0, 0.5), 8.0, LineEnd::minimum, 0},
      {"lower minimum past 3 behind a local one inside", two_bowls(2.0, 0.3, 6.1, 0.5), 6.1,
       LineEnd::minimum, 1, 2.0},
      {"higher minimum past 3", two_bowls(1.5, 0.5, 5.0, 0.3), kNaN, LineEnd::minimum, 1, 5.0},
      {"two minima 0.3 apart past 3, the lower first", two_bowls(4.646, 0.31, 4.94, 0.3, 0.1),
       4.646, LineEnd::minimum, 1, 4.94},
      {"a narrow lower minimum inside the first range, away from the first stage's",
       [](double t) {
         return 1.0 - 0.3 * std::exp(-(t - 2.2) * (t - 2.2)) -
                0.5 * std::exp(-(t - 0.3) * (t - 0.3) / 0.02);
       },
       0.3, LineEnd::minimum, 1, 2.2},
      {"a lower minimum below the first range", two_bowls(-1.2, 0.5, 1.5, 0.3), -1.2,
       LineEnd::minimum, 1, 1.5},
      {"falling to the polynomial", [](double t) { return std::exp(-t); }, line_last(),
       LineEnd::polynomial, 0},
      {"falling to interpolation", [](double t) { return std::exp(t); }, line_first(),
       LineEnd::interpolation, 0},
      {"flat", [](double) { return 0.25; }, kNaN, LineEnd::minimum, 0},
      {"a dip elsewhere shallower than 1e-9 relative, no minimum",
       [](double t) { return 1.0 - 5e-10 * std::exp(-(t - 6.0) * (t - 6.0)); }, kNaN,
       LineEnd::minimum, 0},
  };
  for (const MinimumCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fits fits{c.criterion};
    const SearchOutcome out = search(fits);
    ASSERT_FALSE(out.failed);
    EXPECT_EQ(out.end, c.end);
    if (std::isnan(c.expected)) {
      EXPECT_EQ(out.t, first_range(c.criterion).last);
    } else if (c.end != LineEnd::minimum) {
      EXPECT_EQ(out.t, c.expected);
    } else {
      EXPECT_NEAR(out.t, c.expected, 0.01);
      EXPECT_NE(out.t, first_range(c.criterion).last);
    }
    ASSERT_EQ(out.other_count, c.others);
    for (int i = 1; i < out.other_count; ++i) {
      EXPECT_LE(out.other[i - 1].criterion, out.other[i].criterion);
    }
    if (c.others > 0 && !std::isnan(c.lowest_other)) {
      EXPECT_NEAR(out.other[0].t, c.lowest_other, 0.13);
      EXPECT_EQ(out.other[0].criterion, c.criterion(out.other[0].t));
      EXPECT_EQ(out.other[0].df, model_df(out.other[0].t));
    }
  }
}

// Several minima: the lowest wins, the others are listed lowest first.
TEST(ExtendedSearch, ListsEveryOtherMinimumLowestFirst) {
  const auto criterion = [](double t) {
    return 1.0 - 0.2 * std::exp(-4 * (t - 1.5) * (t - 1.5)) -
           0.4 * std::exp(-4 * (t - 4.0) * (t - 4.0)) - 0.3 * std::exp(-4 * (t - 7.0) * (t - 7.0)) -
           0.1 * std::exp(-4 * (t + 1) * (t + 1));
  };
  Fits fits{criterion};
  const SearchOutcome out = search(fits);
  EXPECT_NEAR(out.t, 4.0, 0.01);
  ASSERT_EQ(out.other_count, 3);
  EXPECT_NEAR(out.other[0].t, 7.0, 0.01);
  EXPECT_NEAR(out.other[1].t, 1.5, 0.01);
  EXPECT_NEAR(out.other[2].t, -1.0, 0.13);  // not lower than the first stage: as scanned
}

// Method 2: (target - DF)^2 over the whole line. A target the first stage reaches is left as it
// was; one below DF(3) or above DF(1e-10) is reached where it lies; one at or below NORDER
// ends at the polynomial, one at or above n at interpolation.
TEST(ExtendedSearch, DfTargetsOverTheWholeLine) {
  const auto criterion_for = [](double target) {
    return [target](double t) { return (target - model_df(t)) * (target - model_df(t)); };
  };
  // The t where DF reaches the target, by bisection.
  const auto t_of_df = [](double target) {
    double lo = -10, hi = kLineLast;
    for (int i = 0; i < 100; ++i) ((model_df((lo + hi) / 2) > target) ? lo : hi) = (lo + hi) / 2;
    return lo;
  };
  for (double target : {60.0, 90.0}) {
    SCOPED_TRACE("target " + std::to_string(target));
    Fits fits{criterion_for(target)};
    const SearchOutcome out = search(fits);
    EXPECT_EQ(out.t, first_range(criterion_for(target)).last);
    EXPECT_EQ(out.end, LineEnd::minimum);
  }
  for (double target : {4.5, 6.0, 20.0, 99.99}) {
    SCOPED_TRACE("target " + std::to_string(target));
    Fits fits{criterion_for(target)};
    const SearchOutcome out = search(fits);
    EXPECT_EQ(out.end, LineEnd::minimum);
    EXPECT_NEAR(out.t, t_of_df(target), 0.002);
    EXPECT_NEAR(model_df(out.t), target, 0.1);
  }
  for (double target : {3.0, 4.0}) {
    Fits fits{criterion_for(target)};
    const SearchOutcome out = search(fits);
    EXPECT_EQ(out.end, LineEnd::polynomial);
    EXPECT_EQ(out.t, line_last());
  }
  for (double target : {100.0, 150.0}) {
    Fits fits{criterion_for(target)};
    const SearchOutcome out = search(fits);
    EXPECT_EQ(out.end, LineEnd::interpolation);
    EXPECT_EQ(out.t, line_first());
  }
}

// A start outside the line is moved to its nearer end, and one on a plateau cannot hold the
// search there: every start ends where the default start ends.
TEST(ExtendedSearch, StartsAnywhereEndWhereTheDefaultStartEnds) {
  const auto plateau = [](double t) {  // flat to the last bit from t = 6 on
    return t >= 6 ? 0.8 : 0.8 - 0.3 * std::exp(-(t - 1.4) * (t - 1.4)) * (6 - t) / 6;
  };
  const std::function<double(double)> criteria[] = {plateau, two_bowls(2.0, 0.3, 6.1, 0.5)};
  for (const auto& criterion : criteria) {
    Fits reference{criterion};
    const SearchOutcome usual = search(reference);
    for (double t0 : {-1e3, -30.0, -2.0, 7.0, 15.0, 1e3}) {
      SCOPED_TRACE("start " + std::to_string(t0));
      Fits fits{criterion};
      const SearchOutcome out = search(fits, t0);
      EXPECT_NEAR(out.t, usual.t, 2e-3);
      EXPECT_NEAR(criterion(out.t), criterion(usual.t), 1e-6);
      for (double t : fits.trials) {
        EXPECT_GE(t, line_first());
        EXPECT_LE(t, line_last());
      }
    }
  }
}

// Every step ends, whatever the criteria: NaN everywhere (the first stage's end is kept, as
// NaN is never lower), NaN past 3 or at interpolation, a NaN first stage (any number is lower),
// a fit failing in the first stage (the search ends there, as it always has) or in the scan
// (that point has no criterion).
TEST(ExtendedSearch, EndsOnNaNCriteriaAndFailedFits) {
  {
    Fits fits{[](double) { return kNaN; }};
    const SearchOutcome out = search(fits);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.t, first_range([](double) { return kNaN; }).last);
    EXPECT_EQ(out.other_count, 0);
  }
  {
    const auto criterion = [](double t) { return t > 3 ? kNaN : 1.0 + (t - 2) * (t - 2); };
    Fits fits{criterion};
    EXPECT_EQ(search(fits).t, first_range(criterion).last);
  }
  {
    // GCV 0/0 at interpolation: the scan's first points are NaN, the minimum inside stands.
    const auto criterion = [](double t) { return t < -1 ? kNaN : 1.0 + (t - 1) * (t - 1); };
    Fits fits{criterion};
    EXPECT_EQ(search(fits).t, first_range(criterion).last);
  }
  {
    // NaN wherever the first stage looks: the scan's minimum past 3 is lower than NaN.
    const auto criterion = [](double t) {
      return t > kSearchLow && t <= kSearchHigh ? kNaN : 1.0 + (t - 5) * (t - 5);
    };
    Fits fits{criterion};
    const SearchOutcome out = search(fits);
    EXPECT_NEAR(out.t, 5.0, 0.01);
    EXPECT_FALSE(std::isnan(criterion(out.t)));
  }
  {
    Fits fits{[](double t) { return std::exp(-t); }, [](double t) { return t > 1.2 && t <= 3; }};
    const SearchOutcome out = search(fits);
    EXPECT_TRUE(out.failed);
    EXPECT_GT(fits.trials.back(), 1.2);
    EXPECT_EQ(out.t, fits.trials.back());
  }
  {
    const auto criterion = bowl(5.0, 0.5);
    Fits fits{criterion, [](double t) { return t > 8; }};
    const SearchOutcome out = search(fits);
    EXPECT_FALSE(out.failed);
    EXPECT_NEAR(out.t, 5.0, 0.01);
    EXPECT_EQ(fits.trials.back(), out.t);
  }
}

}  // namespace
}  // namespace flexfit::smoother
