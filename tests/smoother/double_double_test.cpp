// double_double_test.cpp - the double-double type against 214-bit arithmetic: each operation's
// error within its proved bound, cancellation included, and the special values.
#include "numeric/double_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "reference_chain.h"
#include "smoother/state_space/plane_rotation.h"

namespace flexfit::smoother {
namespace {

using reference::Real;

Real exact(dd v) {
  return Real(v.hi) + Real(v.lo);
}

// hi + lo with |lo| at most half an ulp of hi, as every result must be.
bool normalised(dd v) {
  return v.hi + v.lo == v.hi;
}

// A random value of magnitude near 2^e with a random lower part.
dd random_dd(std::mt19937_64& g, int e) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double hi = std::ldexp(u(g), e);
  const double lo = hi * u(g) * 0x1p-53;
  const double s = hi + lo;
  return {s, lo - (s - hi)};
}

// Pairs of operands: independent ones over a range of magnitudes, and ones whose sum or
// difference cancels from a few bits to all of hi, where a sloppy sum loses everything.
std::vector<std::pair<dd, dd>> operands() {
  std::mt19937_64 g(17);
  std::uniform_int_distribution<int> exponent(-30, 30), shift(1, 100);
  std::vector<std::pair<dd, dd>> out;
  for (int i = 0; i < 4000; ++i) {
    const dd a = random_dd(g, exponent(g));
    out.push_back({a, random_dd(g, exponent(g))});
    const dd near = random_dd(g, -shift(g));  // relative to a's 2^e
    const dd b = {-a.hi, -a.lo};
    const dd d = {std::ldexp(near.hi, std::ilogb(a.hi)), std::ldexp(near.lo, std::ilogb(a.hi))};
    const double s = b.hi + d.hi;  // -a perturbed, exactly representable as s + rest
    const double rest = (b.hi - s) + d.hi;
    const double lo = rest + b.lo;
    out.push_back({a, {s + lo, lo - ((s + lo) - s)}});
  }
  return out;
}

struct Operation {
  std::string name;
  std::function<dd(dd, dd)> f;
  std::function<Real(Real, Real)> of_exact;
  bool second_is_double;  // b is taken as b.hi
  double units;           // the bound, in units of 2^-106 relative
};

TEST(DoubleDouble, EachOperationWithinItsBound) {
  const std::vector<Operation> ops = {
      {"dd + dd", [](dd a, dd b) { return a + b; }, std::plus<Real>(), false, 3},
      {"dd - dd", [](dd a, dd b) { return a - b; }, std::minus<Real>(), false, 3},
      {"dd + double", [](dd a, dd b) { return a + b.hi; }, std::plus<Real>(), true, 2},
      {"double - dd", [](dd a, dd b) { return b.hi - a; }, [](Real a, Real b) { return b - a; },
       true, 2},
      {"dd * dd", [](dd a, dd b) { return a * b; }, std::multiplies<Real>(), false, 7},
      {"dd * double", [](dd a, dd b) { return a * b.hi; }, std::multiplies<Real>(), true, 1.5},
      {"dd / dd", [](dd a, dd b) { return a / b; }, std::divides<Real>(), false, 15},
      {"dd / double", [](dd a, dd b) { return a / b.hi; }, std::divides<Real>(), true, 3.5},
      {"double / dd", [](dd a, dd b) { return b.hi / a; }, [](Real a, Real b) { return b / a; },
       true, 15},
  };
  const std::vector<std::pair<dd, dd>> pairs = operands();
  for (const Operation& op : ops) {
    SCOPED_TRACE(op.name);
    // The bounds carry terms in 2^-159 besides; the slack covers them.
    const Real allowed = Real(op.units * (1 + 0x1p-40)) * Real(0x1p-106);
    Real worst = 0;
    for (const auto& [a, b0] : pairs) {
      const dd b = op.second_is_double ? dd(b0.hi) : b0;
      const dd r = op.f(a, b);
      const Real e = op.of_exact(exact(a), exact(b));
      ASSERT_TRUE(normalised(r)) << r.hi << " + " << r.lo;
      if (e == 0) {
        EXPECT_EQ(exact(r), 0);
        continue;
      }
      worst = std::max(worst, Real(abs(exact(r) - e) / abs(e)));
    }
    EXPECT_LE(worst, allowed) << static_cast<double>(worst / Real(0x1p-106)) << " units";
  }
}

TEST(DoubleDouble, SquareRootWithinFourUnits) {
  std::mt19937_64 g(5);
  std::uniform_int_distribution<int> exponent(-200, 200);
  Real worst = 0;
  for (int i = 0; i < 4000; ++i) {
    dd v = random_dd(g, exponent(g));
    if (v.hi < 0) v = -v;
    const dd r = square_root(v);
    ASSERT_TRUE(normalised(r));
    const Real e = sqrt(exact(v));
    worst = std::max(worst, Real(abs(exact(r) - e) / e));
  }
  EXPECT_LE(worst, Real(4) * Real(0x1p-106)) << static_cast<double>(worst / Real(0x1p-106));
  EXPECT_EQ(square_root(dd(4)).hi, 2);
  EXPECT_EQ(square_root(dd(4)).lo, 0);
}

TEST(DoubleDouble, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const dd nan = dd(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(std::signbit(abs(dd(-0.0)).hi));
  EXPECT_EQ(abs(dd(-3, 0x1p-60)).hi, 3);
  EXPECT_EQ(abs(dd(-3, 0x1p-60)).lo, -0x1p-60);
  EXPECT_TRUE(std::isnan(abs(nan).hi));
  EXPECT_TRUE(std::isnan(square_root(dd(-1)).hi));
  EXPECT_TRUE(std::isnan(square_root(nan).hi));
  EXPECT_TRUE(std::signbit(square_root(dd(-0.0)).hi));
  EXPECT_EQ(square_root(dd(inf)).hi, inf);
  // NaN compares false every way, as the templates' finiteness tests (v - v == 0) expect.
  EXPECT_FALSE(nan == nan || nan < dd(1) || nan > dd(1) || nan <= nan || nan >= nan);
  EXPECT_FALSE(nan - nan == 0);
  EXPECT_FALSE(dd(inf) - dd(inf) == 0);
  // The lower part decides between equal upper parts.
  EXPECT_LT(dd(1, -0x1p-60), dd(1));
  EXPECT_GT(dd(1, 0x1p-60), dd(1));
  EXPECT_LE(dd(1, 0x1p-60), dd(1, 0x1p-60));
}

// Inside the rotations' safe range the squares are summed as they stand; outside it the larger
// value is factored out first. Either way the rotation is the exact one to the type's precision.
TEST(DoubleDouble, RotationInsideAndOutsideItsSafeRange) {
  const dd a = dd(3, 0x1p-70), b = dd(-4, 0x1p-75);
  for (double scale : {0x1p-700, 0x1p-470, 1.0, 0x1p470, 0x1p500}) {
    SCOPED_TRACE(scale);
    dd r, c, s;
    rotation_lane<dd>(a * scale, b * scale, c, s, r);
    const PlaneRotation<dd> g{c, s};
    const Real er = sqrt(exact(a) * exact(a) + exact(b) * exact(b));
    const Real allowed = Real(0x1p-100);
    EXPECT_LE(abs(exact(r) / Real(scale) / er - 1), allowed);
    EXPECT_LE(abs(exact(g.c) - exact(a) / er), allowed);
    EXPECT_LE(abs(exact(g.s) - exact(b) / er), allowed);
  }
}

}  // namespace
}  // namespace flexfit::smoother
