// spar_search_test.cpp - SPARSEARCH through SMOOTH methods 2, 3 and 4: targets, minimisers on
// a fine grid, unreachable targets and scale invariance.
#include "smoother/search/spar_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "smooth_fixture.h"

namespace flexfit::smoother {
namespace {

using testing::Call;
using testing::Data;
using testing::noisy_data;
using testing::Result;
using testing::run;
using testing::scale_of;
using testing::spar_of_t;
using testing::t_of_spar;

Result fixed(const Data& d, int m, double spar) {
  Call c;
  c.norder = m, c.spar = spar;
  return run(d, c);
}

TEST(SparSearch, ReachableDfTargetIsMetWithinTheSearchTolerance) {
  for (int n : {40, 300}) {
    const Data d = noisy_data(n);
    for (int m : {2, 3, 4}) {
      const double r = scale_of(d, m);
      for (double target : {m + 2.0, 10.0, 20.0}) {
        Call c;
        c.norder = m, c.method = 2, c.df = target;
        const Result s = run(d, c);
        ASSERT_EQ(s.ier, 0);
        // DF falls with t: bisect for the t that reaches the target exactly (past t = 3 too).
        double lo = 0, hi = 12;
        for (int it = 0; it < 50; ++it) {
          const double mid = (lo + hi) / 2;
          (fixed(d, m, spar_of_t(mid, r)).df > target ? lo : hi) = mid;
        }
        EXPECT_NEAR(t_of_spar(s.spar, r), lo, 1e-3) << "n=" << n << " m=" << m << " " << target;
        EXPECT_NEAR(s.df, target, 0.05) << "n=" << n << " m=" << m;
      }
    }
  }
}

TEST(SparSearch, UnreachableDfTargetEndsTowardsTheNearerEndOfTheInterval) {
  const Data d = noisy_data(30);
  const int m = 3;
  const double r = scale_of(d, m);
  // Above n: the search runs down to the lower end of t.
  Call above;
  above.norder = m, above.method = 2, above.df = 35.0;
  const Result hi = run(d, above);
  ASSERT_EQ(hi.ier, 0);
  EXPECT_LT(t_of_spar(hi.spar, r), 0.01);
  EXPECT_GT(std::abs(hi.df - 35.0), 0.5);
  // Below NORDER: DF approaches NORDER as t grows, until rounding noise in DF flattens the
  // criterion; the search stops somewhere on that plateau, far up the interval.
  Call below;
  below.norder = m, below.method = 2, below.df = 2.0;
  const Result lo = run(d, below);
  ASSERT_EQ(lo.ier, 0);
  EXPECT_GT(t_of_spar(lo.spar, r), 2.0);
  EXPECT_NEAR(lo.df, m, 1e-6);
}

// GCV and CV on a grid of t in [0, 3] with step 0.003: a search that ends in that range lands in
// a local minimum, and for GCV close to the grid's global minimum; one that ends past it has
// found a criterion below the whole grid's.
TEST(SparSearch, GcvAndCvSearchesLandAtAGridMinimum) {
  const double step = 0.003;
  double worst_global = 0, worst_local = 0;
  for (int n : {40, 100}) {
    for (int m : {2, 3, 4, 6}) {
      for (unsigned seed : {1u, 2u, 3u}) {
        const Data d = noisy_data(n, seed);
        const double r = scale_of(d, m);
        std::vector<double> ts, grid[2];
        for (int k = 0; k * step <= 3.0; ++k) {
          const Result f = fixed(d, m, spar_of_t(k * step, r));
          ASSERT_EQ(f.ier, 0);
          ts.push_back(k * step);
          grid[0].push_back(f.gcv);
          grid[1].push_back(f.cv);
        }
        for (int method : {3, 4}) {
          const std::vector<double>& crit = grid[method - 3];
          Call c;
          c.norder = m, c.method = method;
          const Result s = run(d, c);
          ASSERT_EQ(s.ier, 0);
          const double got = method == 3 ? s.gcv : s.cv, t = t_of_spar(s.spar, r);
          double global = crit[0];
          int near = -1;
          for (int k = 0; k < static_cast<int>(crit.size()); ++k) {
            global = std::min(global, crit[k]);
            const bool local = k > 0 && k + 1 < static_cast<int>(crit.size()) &&
                               crit[k] <= crit[k - 1] && crit[k] <= crit[k + 1];
            if (local && (near < 0 || std::abs(ts[k] - t) < std::abs(ts[near] - t))) near = k;
          }
          SCOPED_TRACE(::testing::Message()
                       << "n=" << n << " m=" << m << " seed=" << seed << " method=" << method);
          if (t > 3) {
            // Past the grid: only for a criterion below every one on it.
            EXPECT_LT(got, global);
            continue;
          }
          ASSERT_GE(near, 0);
          EXPECT_NEAR(t, ts[near], 2 * step);
          EXPECT_LE(got, crit[near] * 1.0001);
          if (method == 3) {
            EXPECT_LE(got, global * 1.05);
            worst_global = std::max(worst_global, got / global);
          }
          worst_local = std::max(worst_local, got / crit[near]);
        }
      }
    }
  }
  std::printf("worst GCV / grid minimum %.7f; worst criterion / nearest local minimum %.7f\n",
              worst_global, worst_local);
}

// X times 10 scales SPAR by 10^(2m - 1) and leaves the fit; W times 10 divides SPAR by 10,
// leaves the fitted values and divides both criteria by 10 (each squared residual over its W).
TEST(SparSearch, SearchIsInvariantUnderScalingXAndW) {
  const Data d = noisy_data(50);
  for (int m : {2, 3, 5}) {
    for (int method : {2, 3, 4}) {
      Call c;
      c.norder = m, c.method = method, c.df = 9.0;
      const Result base = run(d, c);
      Data dx = d, dw = d;
      for (double& v : dx.x) v *= 10;
      for (double& v : dw.w) v *= 10;
      const Result sx = run(dx, c), sw = run(dw, c);
      ASSERT_EQ(base.ier, 0);
      ASSERT_EQ(sx.ier, 0);
      ASSERT_EQ(sw.ier, 0);
      SCOPED_TRACE(::testing::Message() << "m=" << m << " method=" << method);
      // The scaled data round differently, so the searches agree to about 1e-9, not exactly.
      EXPECT_NEAR(sx.spar / base.spar / std::pow(10.0, 2 * m - 1), 1.0, 1e-8);
      EXPECT_NEAR(sw.spar / base.spar * 10, 1.0, 1e-8);
      EXPECT_NEAR(sx.df, base.df, 1e-9 * base.df);
      EXPECT_NEAR(sw.df, base.df, 1e-9 * base.df);
      EXPECT_NEAR(sx.gcv, base.gcv, 1e-8 * base.gcv);
      EXPECT_NEAR(sx.cv, base.cv, 1e-8 * base.cv);
      EXPECT_NEAR(sw.gcv * 10, base.gcv, 1e-8 * base.gcv);
      EXPECT_NEAR(sw.cv * 10, base.cv, 1e-8 * base.cv);
      for (int i = 0; i < d.n(); ++i) {
        EXPECT_NEAR(sx.fitted[i], base.fitted[i], 1e-9);
        EXPECT_NEAR(sw.fitted[i], base.fitted[i], 1e-9);
      }
    }
  }
}

// A positive SPAR passed in is the first trial, even outside the range of t: a start far above
// the range, where the seed's double system is singular: the first trial fails, so its SPAR
// comes back and nothing else is written.
TEST(SparSearch, PositiveSparIsTheFirstTrialUnclamped) {
  const Data d = testing::close_pairs(300);
  for (int method : {2, 3, 4}) {
    Call c;
    c.norder = 10, c.method = method, c.spar = 1e30, c.df = 12.0, c.seed = true;
    const Result s = run(d, c);
    EXPECT_LT(s.ier, 0) << method;
    EXPECT_NEAR(s.spar, 1e30, 1e-12 * 1e30) << method;
    EXPECT_EQ(s.df, 12.0);
    EXPECT_EQ(s.gcv, testing::kUnset);
    EXPECT_EQ(s.fitted[0], testing::kUnset);
  }
}

// Responses at the top of the double range: on the double path Q'y overflows (inf - inf), and a
// NaN response does the same on the path the rule chooses, so every trial's GCV and CV are NaN
// (the DF of method 2 does not depend on the responses).
// A NaN criterion counts as no larger than the best one: each trial becomes the best point and
// the interval still shrinks, so the search ends where nan_criterion_trials.py (the minimiser's
// steps written out apart from src/) ends, with the outputs of that last trial.
TEST(SparSearch, NaNCriteriaMakeEveryTrialTheBestPointAndTheSearchStillEnds) {
  constexpr double kLastTrial = 0.7505720356135928;  // python3 nan_criterion_trials.py
  Data huge = noisy_data(30);
  for (int i = 0; i < huge.n(); ++i) huge.y[i] = (i % 2 == 0 ? 1 : -1) * 1.7e308;
  Data one_nan = noisy_data(30);
  one_nan.y[11] = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    const Data& data;
    bool seed;
  } cases[] = {{"huge responses, the seed's double smoother", huge, true},
               {"a NaN response", one_nan, false}};
  for (const Case& k : cases) {
    for (int method : {3, 4}) {
      SCOPED_TRACE(std::string(k.name) + ", method " + std::to_string(method));
      Call c;
      c.norder = 3, c.method = method, c.seed = k.seed;
      const Result s = run(k.data, c);
      ASSERT_EQ(s.ier, 0);
      EXPECT_TRUE(std::isnan(s.gcv) && std::isnan(s.cv));
      EXPECT_NEAR(t_of_spar(s.spar, scale_of(k.data, 3)), kLastTrial, 1e-12);
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
