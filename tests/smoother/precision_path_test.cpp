// precision_path_test.cpp - which path SMOOTH takes, and what each path returns: the double
// bits where the rule keeps double, the wide path's from the entry values everywhere else.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "smooth_fixture.h"
#include "smoother/precision_rule.h"

namespace flexfit::smoother {
namespace {

using testing::Call;
using testing::Data;
using testing::noisy_data;
using testing::Result;
using testing::run;
using testing::scale_of;
using testing::spar_of_t;

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void expect_same_bits(const Result& a, const Result& b) {
  ASSERT_EQ(a.ier, b.ier);
  ASSERT_EQ(a.fitted.size(), b.fitted.size());
  for (std::size_t i = 0; i < a.fitted.size(); ++i) {
    ASSERT_TRUE(same_bits(a.fitted[i], b.fitted[i])) << i;
    ASSERT_TRUE(same_bits(a.leverages[i], b.leverages[i])) << i;
  }
  EXPECT_TRUE(same_bits(a.gcv, b.gcv));
  EXPECT_TRUE(same_bits(a.cv, b.cv));
  EXPECT_TRUE(same_bits(a.df, b.df));
  EXPECT_TRUE(same_bits(a.spar, b.spar));
}

TEST(PrecisionRule, DoubleServesOnlyTheExactFitAtZeroSpar) {
  const struct {
    int method;
    double spar;
    bool double_path;
  } cases[] = {{1, 0.0, true},  {1, 0x1p-1074, false}, {1, 1e-300, false},
               {1, 1.0, false}, {1, 1e300, false},     {2, 0.0, false},
               {3, 0.0, false}, {4, 0.0, false},       {3, 1.0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(double_serves(c.method, c.spar), c.double_path) << c.method << " " << c.spar;
  }
}

// For every NORDER, on each side of the rule's threshold: SPAR = 0 stays on double and gives the
// double bits; the smallest positive SPAR and an ordinary one go wide and give the wide bits.
TEST(PrecisionPath, EachSideOfTheThresholdTakesItsPathAtEveryOrder) {
  const Data d = noisy_data(40);
  for (int m = 2; m <= 10; ++m) {
    SCOPED_TRACE(m);
    for (double spar : {0.0, 0x1p-1074, spar_of_t(1.0, scale_of(d, m))}) {
      Call c;
      c.norder = m, c.spar = spar;
      const Result by_rule = run(d, c);
      ASSERT_EQ(by_rule.ier, 0);
      const bool wide_expected = spar != 0;
      EXPECT_EQ(by_rule.mark.ran_wide, wide_expected ? 1 : 0);
      EXPECT_EQ(by_rule.mark.holds_fit, wide_expected ? 1 : 0);
      c.force = wide_expected ? kForceWide : kForceDouble;
      expect_same_bits(by_rule, run(d, c));
    }
  }
}

// SPAR = 0 is exact on either path: the fit is the data and every leverage is 1.
TEST(PrecisionPath, ZeroSparGivesTheSameBitsOnBothPaths) {
  const Data d = noisy_data(30);
  for (int m : {2, 6, 10}) {
    Call c;
    c.norder = m, c.spar = 0.0, c.force = kForceDouble;
    const Result on_double = run(d, c);
    c.force = kForceWide;
    expect_same_bits(on_double, run(d, c));
  }
}

// A search by the rule is the wide search from the same entry values, whatever the outputs held
// when it began; a positive starting SPAR is taken from the entry value too.
TEST(PrecisionPath, SearchesRunWideFromTheEntryValues) {
  const Data d = noisy_data(60);
  for (int method : {2, 3, 4}) {
    for (double start : {0.0, 5.0}) {
      SCOPED_TRACE(std::to_string(method) + " " + std::to_string(start));
      Call c;
      c.norder = 4, c.method = method, c.spar = start, c.df = 9.0;
      const Result by_rule = run(d, c);
      ASSERT_EQ(by_rule.ier, 0);
      EXPECT_EQ(by_rule.mark.ran_wide, 1);
      c.force = kForceWide;
      expect_same_bits(by_rule, run(d, c));
    }
  }
}

// The wide path starts from a fresh copy of the entry values, so a work area that an earlier call
// left holding other bands (re-use flag set) still gives the same result: the wide bands are
// always formed from x and w.
TEST(PrecisionPath, WidePathFormsItsOwnBandsOnEveryCall) {
  const Data d = noisy_data(50);
  Call c;
  c.norder = 5, c.method = 3;
  std::vector<double> work;
  const Result first = run(d, c, &work);
  c.reuse = 1;
  expect_same_bits(first, run(d, c, &work));
}

}  // namespace
}  // namespace flexfit::smoother
