// smooth_test.cpp - SMOOTH: validation and its codes, the equal-spacing indicator, re-use,
// the singular system, the DF cap, and outputs that belong to one fit.
#include "smoother/smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "smooth_fixture.h"

namespace flexfit::smoother {
namespace {

using testing::Call;
using testing::Data;
using testing::kUnset;
using testing::noisy_data;
using testing::Result;
using testing::run;

void expect_untouched(const Result& r, double spar_in, double df_in) {
  for (double v : r.fitted) EXPECT_EQ(v, kUnset);
  for (double v : r.leverages) EXPECT_EQ(v, kUnset);
  EXPECT_EQ(r.gcv, kUnset);
  EXPECT_EQ(r.cv, kUnset);
  EXPECT_EQ(r.df, df_in);
  EXPECT_EQ(r.spar, spar_in);
}

TEST(SmoothValidation, CodesComeInTheirOrderAndNothingIsWritten) {
  struct Case {
    const char* what;
    int n, norder, nvar, method;
    double spar;
    int zero_w, dup_x;  // 1-based point with W = 0 / with x(i) = x(i - 1); 0: none
    int ier_in, code;
  } cases[] = {
      {"n = 2m+1 refused", 5, 2, 1, 1, 1.0, 0, 0, 0, 1},
      {"n = 2m+2 accepted", 6, 2, 1, 1, 1.0, 0, 0, 0, 0},
      {"n checked before NORDER", 5, 11, 1, 1, 1.0, 0, 0, 0, 1},
      {"NORDER 1", 30, 1, 1, 1, 1.0, 0, 0, 0, 2},
      {"NORDER 11", 30, 11, 1, 1, 1.0, 0, 0, 0, 2},
      {"NORDER 10 accepted", 22, 10, 1, 1, 1.0, 0, 0, 0, 0},
      {"NVAR 0", 20, 2, 0, 1, 1.0, 0, 0, 0, 3},
      {"NVAR before SPAR", 20, 2, 0, 1, -1.0, 0, 0, 0, 3},
      {"SPAR < 0 with method 3", 20, 2, 1, 3, -1.0, 0, 0, 0, 4},
      {"SPAR before the pass", 20, 2, 1, 1, -1.0, 3, 7, 0, 4},
      {"W(3) = 0 then x(7) = x(6): later point", 20, 2, 1, 1, 1.0, 3, 7, 0, 5},
      {"W(7) = 0 and x(7) = x(6): order test last", 20, 2, 1, 1, 1.0, 7, 7, 0, 5},
      {"x(7) = x(6) then W(9) = 0: later point", 20, 2, 1, 1, 1.0, 9, 7, 0, 6},
      {"W(20) = 0", 20, 2, 1, 3, 0.0, 20, 0, 0, 6},
      {"code passed in comes back", 20, 2, 1, 1, 1.0, 0, 0, 42, 42},
      {"code passed in is overwritten", 20, 2, 1, 1, 1.0, 4, 0, 42, 6},
      // Every NORDER asks for strictly increasing abscissae.
      {"NORDER 3 refuses one tie", 20, 3, 1, 1, 1.0, 0, 7, 0, 5},
      {"NORDER 10: a tie at the end", 30, 10, 1, 4, 0.0, 0, 30, 0, 5},
  };
  for (const Case& c : cases) {
    Data d = noisy_data(c.n);
    if (c.zero_w) d.w[c.zero_w - 1] = 0.0;
    if (c.dup_x) d.x[c.dup_x - 1] = d.x[c.dup_x - 2];
    Call call;
    call.norder = c.norder, call.nvar = c.nvar, call.method = c.method, call.spar = c.spar;
    call.ier = c.ier_in;
    const std::size_t size = smooth_work_size(c.n, c.norder);
    std::vector<double> work(size > 0 ? size : 1, 0.0);
    Result r;
    if (c.nvar >= 1) {
      r = run(d, call, &work);
    } else {  // NVAR 0: the wrapper's arrays for one column are more than enough
      call.nvar = 1;
      Data copy = d;
      r.fitted.assign(c.n, kUnset), r.leverages.assign(c.n, kUnset);
      r.spar = c.spar, r.df = kUnset, r.ier = c.ier_in;
      std::vector<double> state_space(1);
      std::vector<wide> area(1);
      std::vector<deep> deep_area(1);
      WideMark mark{};
      SMOOTH(c.n, 0, c.norder, copy.x, copy.w, copy.y, r.fitted, r.leverages, r.gcv, r.cv, r.df,
             r.spar, c.n, work, 1, 0, r.ier, SmoothArea{state_space, area, deep_area, mark});
    }
    EXPECT_EQ(r.ier, c.code) << c.what;
    if (c.code != 0) {
      SCOPED_TRACE(c.what);
      expect_untouched(r, c.spar, kUnset);
      for (double v : work) ASSERT_EQ(v, 0.0);  // no band was built
    }
  }
}

// What the order test alone let through (it fitted, every value NaN, code 0): values that are
// not finite, and abscissae that fall back.
TEST(SmoothValidation, RefusesValuesThatAreNotFiniteAndAbscissaeThatFallBack) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kBetween = -1.0;
  struct Case {
    const char* what;
    int norder;
    int point;    // 1-based
    double x, w;  // 0: the point's own value; x = kBetween: halfway between the two before
    int code;
  } cases[] = {
      {"NaN in X", 2, 5, kNaN, 0, 5},
      {"NaN as the first X", 2, 1, kNaN, 0, 5},
      {"infinite last X", 3, 20, kInf, 0, 5},
      {"X falls back, within NORDER - 1 places, at NORDER 4", 4, 9, kBetween, 0, 5},
      {"NaN in W", 2, 5, 0, kNaN, 6},
      {"infinite W", 5, 20, 0, kInf, 6},
      {"negative W", 2, 1, 0, -1.0, 6},
  };
  for (const Case& c : cases) {
    Data d = noisy_data(20);
    if (c.x == kBetween) {
      d.x[c.point - 1] = 0.5 * (d.x[c.point - 3] + d.x[c.point - 2]);
    } else if (c.x != 0) {
      d.x[c.point - 1] = c.x;
    }
    if (c.w != 0) d.w[c.point - 1] = c.w;
    Call call;
    call.norder = c.norder, call.spar = 1.0, call.df = kUnset;
    for (int method : {1, 3}) {
      call.method = method;
      const Result r = run(d, call);
      EXPECT_EQ(r.ier, c.code) << c.what << ", method " << method;
      SCOPED_TRACE(c.what);
      expect_untouched(r, 1.0, kUnset);
    }
  }
}

// Each span shorter than the call needs is refused before anything is read or written through
// it; the wide area only where the order makes a final fit in wide (NORDER 5 and above), and
// the seed's smoother needs neither of the state-space form's areas.
TEST(SmoothValidation, RefusesSpansShorterThanTheCallNeeds) {
  const int n = 20, nvar = 2;
  const Data d = noisy_data(n);
  std::vector<double> y = d.y;
  y.insert(y.end(), d.y.begin(), d.y.end());
  enum Short { kNone, kX, kW, kY, kFitted, kLeverages, kWork, kStateSpace, kWide, kDeep };
  for (int m : {3, 5, 9}) {
    for (int which = kNone; which <= kDeep; ++which) {
      for (bool seed : {false, true}) {
        const auto less = [&](int span, std::size_t size) {
          return which == span ? size - 1 : size;
        };
        std::vector<double> fitted(less(kFitted, n * nvar), kUnset),
            leverages(less(kLeverages, n), kUnset);
        std::vector<double> work(less(kWork, smooth_work_size(n, m)), 0.0);
        std::vector<double> state_space(less(kStateSpace, state_space_work_size(n, nvar, m)));
        std::vector<wide> area(less(kWide, smooth_wide_size(n, m, nvar)));
        std::vector<deep> deep_area(less(kDeep, smooth_deep_size(n, m, nvar)));
        WideMark mark{};
        double gcv = kUnset, cv = kUnset, df = kUnset, spar = 1.0;
        int ier = 0;
        const auto xs = std::span(d.x).first(less(kX, n));
        const auto ws = std::span(d.w).first(less(kW, n));
        const auto ys = std::span(y).first(less(kY, n * nvar));
        if (seed) {
          seed_smooth(n, nvar, m, xs, ws, ys, fitted, leverages, gcv, cv, df, spar, n, work, 1, 0,
                      ier);
        } else {
          SMOOTH(n, nvar, m, xs, ws, ys, fitted, leverages, gcv, cv, df, spar, n, work, 1, 0, ier,
                 SmoothArea{state_space, area, deep_area, mark});
        }
        const bool needed = which < kStateSpace || (!seed && which == kStateSpace) ||
                            (!seed && which == kWide && needs_wide_fit(m)) ||
                            (!seed && which == kDeep && needs_deep_fit(m));
        const bool refused = which != kNone && needed;
        EXPECT_EQ(ier, refused ? 7 : 0)
            << "NORDER " << m << ", short span " << which << ", seed " << seed;
        if (refused) {
          for (double v : fitted) EXPECT_EQ(v, kUnset);
          for (double v : work) ASSERT_EQ(v, 0.0);
        }
      }
    }
  }
}

// NORDER at the ends of the int range through the library entry: 2 * NORDER + 1 is formed
// without overflow, so INT_MAX is refused by the first test (n <= 2 * NORDER + 1) and INT_MIN
// by the second.
TEST(SmoothValidation, NorderAtTheEndsOfTheIntRangeKeepsThePrecedenceOfTheCodes) {
  const Data d = noisy_data(30);
  for (const auto& [norder, code] : {std::pair{std::numeric_limits<int>::max(), 1},
                                     std::pair{std::numeric_limits<int>::min(), 2}}) {
    Result r;
    r.fitted.assign(30, kUnset), r.leverages.assign(30, kUnset);
    r.df = kUnset, r.spar = 1.0;
    std::vector<double> work(1, 0.0), state_space(1);
    std::vector<wide> area(1);
    std::vector<deep> deep_area(1);
    SMOOTH(30, 1, norder, d.x, d.w, d.y, r.fitted, r.leverages, r.gcv, r.cv, r.df, r.spar, 30, work,
           1, 0, r.ier, SmoothArea{state_space, area, deep_area, r.mark});
    EXPECT_EQ(r.ier, code) << norder;
    expect_untouched(r, 1.0, kUnset);
  }
}

// The roughness band for NORDER 2 shows whether the indicator was set: with it every row
// repeats the first gaps exactly. The seed sets it for gaps within one ten-millionth of the
// range of each other, where the blocks it repeats are not those of the other intervals; the
// program only where every gap is the same double.
TEST(SmoothValidation, EqualSpacingIndicator) {
  struct Case {
    double third;
    bool seed, equal;
  } cases[] = {
      {2 + 1e-8, true, true}, {2 + 1e-5, true, false}, {2 + 1e-8, false, false}, {2, false, true}};
  for (const Case& c : cases) {
    Data d;
    for (int i = 0; i < 10; ++i) d.x.push_back(i), d.w.push_back(1.0), d.y.push_back(i % 3);
    d.x[2] = c.third;
    Call call;
    call.spar = 1.0, call.seed = c.seed;
    const Result r = run(d, call);
    ASSERT_EQ(r.ier, 0);
    const int p = 8;
    bool all_first = true;
    for (int i = 1; i <= p; ++i) {
      all_first = all_first && r.work[i - 1] == (d.x[2] - d.x[0]) / 3;
      if (i >= 2) all_first = all_first && r.work[p + i - 1] == (d.x[1] - d.x[0]) / 6;
    }
    EXPECT_EQ(r.work[p], 0.0);  // row 1 has no entry below the diagonal
    EXPECT_EQ(all_first, c.equal) << c.third << ", seed " << c.seed;
  }
}

TEST(Smooth, ReuseFlagGivesTheSameBitsAsAFreshBuild) {
  const Data d = noisy_data(40);
  for (int m : {2, 5}) {
    std::vector<double> work;
    Call first;
    first.norder = m, first.spar = 0.5;
    run(d, first, &work);
    Data other = d;
    for (double& v : other.y) v = v * v;
    for (int method : {1, 3}) {
      Call again;
      again.norder = m, again.method = method, again.spar = 2.0, again.reuse = 1;
      const Result reused = run(other, again, &work);
      again.reuse = 0;
      const Result fresh = run(other, again);
      ASSERT_EQ(reused.ier, 0);
      EXPECT_EQ(reused.fitted, fresh.fitted);
      EXPECT_EQ(reused.leverages, fresh.leverages);
      EXPECT_EQ(reused.df, fresh.df);
      EXPECT_EQ(reused.spar, fresh.spar);
      EXPECT_EQ(reused.gcv, fresh.gcv);
    }
  }
}

// Whatever the method, the returned outputs are those of method 1 at the returned SPAR.
TEST(Smooth, SearchOutputsAllBelongToTheReturnedSpar) {
  const Data d = noisy_data(60);
  for (int m : {2, 3, 6}) {
    for (int method : {2, 3, 4}) {
      Call c;
      c.norder = m, c.method = method, c.df = m + 6.5;
      const Result s = run(d, c);
      ASSERT_EQ(s.ier, 0) << m << " " << method;
      Call fixed;
      fixed.norder = m, fixed.spar = s.spar;
      const Result f = run(d, fixed);
      EXPECT_EQ(s.fitted, f.fitted) << m << " " << method;
      EXPECT_EQ(s.leverages, f.leverages);
      EXPECT_EQ(s.df, f.df);
      EXPECT_EQ(s.gcv, f.gcv);
      EXPECT_EQ(s.cv, f.cv);
    }
  }
}

// A SPAR far past the polynomial limit, where the state-space form's interval weights would
// overflow (pairs 1e-8 apart on a scale of 1e-10, NORDER 10, SPAR 1e130): the fit is the
// least-squares polynomial, DF = NORDER.
TEST(Smooth, ASparFarPastThePolynomialLimitGivesThePolynomial) {
  Data d = testing::close_pairs(300);
  for (double& v : d.x) v *= 1e-10;
  Call fixed;
  fixed.norder = 10, fixed.spar = 1e130;
  const Result r = run(d, fixed);
  ASSERT_EQ(r.ier, 0);
  EXPECT_NEAR(r.df, 10.0, 1e-9);
  EXPECT_TRUE(std::isfinite(r.gcv) && std::isfinite(r.cv));
  // The polynomial reproduces a polynomial response of its degree.
  Data poly = d;
  for (int i = 0; i < poly.n(); ++i) {
    const double u = poly.x[i] / poly.x.back();
    poly.y[i] = 1 + u * (2 - u * (3 + u * u * u * u * u * u * u));
  }
  const Result p = run(poly, fixed);
  ASSERT_EQ(p.ier, 0);
  for (int i = 0; i < poly.n(); ++i) EXPECT_NEAR(p.fitted[i], poly.y[i], 1e-12) << i;
}

// The seed's search ends at a failing trial with its SPAR and the last successful trial's
// outputs (double meets a pivot <= 0 as the search drives SPAR up).
TEST(Smooth, SeedSearchStopsAtAFailingTrial) {
  const Data noisy = noisy_data(300);
  Call search;
  search.norder = 7, search.method = 2, search.df = 12.0, search.seed = true;
  const Result r = run(noisy, search);
  ASSERT_LT(r.ier, 0);
  Call at_failure;
  at_failure.norder = 7, at_failure.spar = r.spar, at_failure.seed = true;
  EXPECT_EQ(run(noisy, at_failure).ier, r.ier);  // spar is the failing trial's
  // The other outputs are a complete earlier fit: method 1 at some SPAR reproduces them.
  EXPECT_NE(r.df, 12.0);
  double lev_sum = 0;
  for (double v : r.leverages) lev_sum += v;
  EXPECT_NEAR(lev_sum, r.df, 1e-9 * r.df);
  // The program's search reaches the target.
  search.seed = false;
  const Result program = run(noisy, search);
  ASSERT_EQ(program.ier, 0);
  EXPECT_NEAR(program.df, 12.0, 0.05);
}

// Abscissae 1e100 apart leave the penalty band at 0 beside the roughness band, so the SPAR
// scale of the search is infinite: a positive starting SPAR then has the logarithm of 0 as its
// search variable, and an infinite one an infinite exponent. Either ends the search with the
// fault's code instead of ending the program.
TEST(Smooth, DomainFailuresOfTheSearchComeBackAsCodes) {
  Data far;
  for (int i = 0; i < 12; ++i) {
    far.x.push_back(i * 1e100), far.w.push_back(1.0), far.y.push_back((i * 7) % 5 + 1);
  }
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    int norder, method;
    double start;
    math::Fault fault;
  } cases[] = {
      {3, 3, 1.0, math::Fault::log_of_zero},
      {4, 2, 1.0, math::Fault::log_of_zero},
      {2, 3, kInf, math::Fault::beyond_range},
  };
  for (const Case& c : cases) {
    Call call;
    call.norder = c.norder, call.method = c.method, call.spar = c.start, call.df = 5.0;
    const Result r = run(far, call);
    EXPECT_EQ(r.ier, search_fault_code(c.fault)) << c.norder << " " << c.method << " " << c.start;
    EXPECT_EQ(search_fault_of(r.ier), c.fault);
  }
  EXPECT_EQ(search_fault_of(0), math::Fault::none);
  EXPECT_EQ(search_fault_of(-5), math::Fault::none);
  EXPECT_EQ(search_fault_of(7), math::Fault::none);
}

TEST(Smooth, DfCapSearchesAgainForTheLargestDfAllowed) {
  const Data d = noisy_data(80);
  Call gcv;
  gcv.method = 3;
  const Result free = run(d, gcv);
  ASSERT_EQ(free.ier, 0);
  ASSERT_GT(free.df, 12.0);
  gcv.largest_df = 10.0;
  const Result capped = run(d, gcv);
  ASSERT_EQ(capped.ier, 0);
  EXPECT_NEAR(capped.df, 10.0, 0.05);
  EXPECT_GT(capped.spar, free.spar);  // fewer degrees of freedom: smoother fit
  // With the cap at n nothing changes.
  gcv.largest_df = 80.0;
  EXPECT_EQ(run(d, gcv).fitted, free.fitted);
}

}  // namespace
}  // namespace flexfit::smoother
