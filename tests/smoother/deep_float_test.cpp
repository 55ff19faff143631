// deep_float_test.cpp - the deep type against MPFR at 1330 bits: every operation the correctly
// rounded value of its exact result, cancellation and operands of far apart magnitudes included,
// and the special values.
#include "numeric/deep_float.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/multiprecision/mpfr.hpp>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "smoother/state_space/plane_rotation.h"

namespace flexfit::smoother {
namespace {

// Enough bits that sums and products of 256-bit operands up to 2^+-300 apart are exact, and a
// quotient or root rounded once more to 256 bits is the correctly rounded one.
using Exact = boost::multiprecision::number<boost::multiprecision::mpfr_float_backend<400>,
                                            boost::multiprecision::et_off>;

Exact exact(const deep& v) {
  Exact r;
  const deep::In in(v);  // named: mpfr_set is a macro that keeps a pointer past its first statement
  mpfr_set(r.backend().data(), in.v, MPFR_RNDN);  // exact: more bits
  return r;
}

// The exact value rounded to nearest at deep's precision.
deep rounded(const Exact& e) {
  deep r;
  {
    deep::Out o(r);
    mpfr_set(o.v, e.backend().data(), MPFR_RNDN);
  }
  return r;
}

bool same(const deep& a, const deep& b) {
  return mpfr_equal_p(deep::In(a).v, deep::In(b).v) != 0 &&
         std::signbit(static_cast<double>(a)) == std::signbit(static_cast<double>(b));
}

// A value of 256 random bits with magnitude near 2^e.
deep random_deep(std::mt19937_64& g, int e) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  deep v = u(g);
  for (int k = 1; k < 6; ++k) v = v + times_power_of_two(deep(u(g)), -52 * k);
  return times_power_of_two(v, e);
}

// Pairs of operands: independent ones over a range of magnitudes, and ones whose sum or
// difference cancels from a few bits to nearly all of them.
std::vector<std::pair<deep, deep>> operands() {
  std::mt19937_64 g(29);
  std::uniform_int_distribution<int> exponent(-150, 150), shift(1, 250);
  std::vector<std::pair<deep, deep>> out;
  for (int i = 0; i < 1500; ++i) {
    const deep a = random_deep(g, exponent(g));
    out.push_back({a, random_deep(g, exponent(g))});
    out.push_back({a, -a + times_power_of_two(random_deep(g, 0), -shift(g)) * a});
  }
  return out;
}

struct Operation {
  std::string name;
  std::function<deep(const deep&, const deep&)> f;
  std::function<Exact(const Exact&, const Exact&)> of_exact;
  bool second_is_double;  // b is taken as double(b)
};

TEST(DeepFloat, EveryOperationIsCorrectlyRounded) {
  using D = const deep&;
  const std::vector<Operation> ops = {
      {"deep + deep", [](D a, D b) { return a + b; }, std::plus<Exact>(), false},
      {"deep - deep", [](D a, D b) { return a - b; }, std::minus<Exact>(), false},
      {"deep * deep", [](D a, D b) { return a * b; }, std::multiplies<Exact>(), false},
      {"deep / deep", [](D a, D b) { return a / b; }, std::divides<Exact>(), false},
      {"deep + double", [](D a, D b) { return a + static_cast<double>(b); }, std::plus<Exact>(),
       true},
      {"double + deep", [](D a, D b) { return static_cast<double>(b) + a; }, std::plus<Exact>(),
       true},
      {"deep - double", [](D a, D b) { return a - static_cast<double>(b); }, std::minus<Exact>(),
       true},
      {"double - deep", [](D a, D b) { return static_cast<double>(b) - a; },
       [](const Exact& a, const Exact& b) { return b - a; }, true},
      {"deep * double", [](D a, D b) { return a * static_cast<double>(b); },
       std::multiplies<Exact>(), true},
      {"double * deep", [](D a, D b) { return static_cast<double>(b) * a; },
       std::multiplies<Exact>(), true},
      {"deep / double", [](D a, D b) { return a / static_cast<double>(b); }, std::divides<Exact>(),
       true},
      {"double / deep", [](D a, D b) { return static_cast<double>(b) / a; },
       [](const Exact& a, const Exact& b) { return b / a; }, true},
  };
  const std::vector<std::pair<deep, deep>> pairs = operands();
  for (const Operation& op : ops) {
    SCOPED_TRACE(op.name);
    int wrong = 0;
    for (const auto& [a, b0] : pairs) {
      const deep b = op.second_is_double ? deep(static_cast<double>(b0)) : b0;
      if (!same(op.f(a, b), rounded(op.of_exact(exact(a), exact(b))))) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << pairs.size();
  }
}

TEST(DeepFloat, RootsAndConversionsAreCorrectlyRounded) {
  std::mt19937_64 g(7);
  std::uniform_int_distribution<int> exponent(-300, 300);
  int wrong_root = 0, wrong_double = 0;
  for (int i = 0; i < 2000; ++i) {
    deep v = random_deep(g, exponent(g));
    if (v < 0) v = -v;
    if (!same(square_root(v), rounded(sqrt(exact(v))))) ++wrong_root;
    // To double: one rounding of the exact value.
    if (static_cast<double>(v) != static_cast<double>(exact(v))) ++wrong_double;
    // From double: exact.
    const double d = static_cast<double>(v);
    EXPECT_EQ(exact(deep(d)), Exact(d));
  }
  EXPECT_EQ(wrong_root, 0);
  EXPECT_EQ(wrong_double, 0);
}

TEST(DeepFloat, ScalingSignsAndComparisons) {
  const deep three = 3, half = 0.5;
  EXPECT_EQ(exact(times_power_of_two(three, -700)), Exact(3) * pow(Exact(2), -700));
  EXPECT_EQ(exact(deep::power_of_two(-1000000)), pow(Exact(2), -1000000));
  EXPECT_EQ(exact(epsilon_of<deep>()), pow(Exact(2), 1 - kDeepBits));
  EXPECT_EQ(static_cast<double>(-three), -3.0);
  EXPECT_EQ(static_cast<double>(abs(-three)), 3.0);
  EXPECT_TRUE(three > half && half < three && three >= three && half <= half && three == 3.0);
  EXPECT_TRUE(three > 2.5 && three < 3.5 && three <= 3.0 && three >= 3.0 && !(three == 2.0));
  // The templates' F{} and value-initialized arrays: +0.
  const std::array<deep, 3> zeros{};
  for (const deep& z : zeros) {
    EXPECT_TRUE(z == 0.0);
    EXPECT_FALSE(std::signbit(static_cast<double>(z)));
  }
  EXPECT_TRUE(std::signbit(static_cast<double>(-deep())));
  EXPECT_FALSE(std::signbit(static_cast<double>(abs(-deep()))));
}

TEST(DeepFloat, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const deep nan = deep(0.0) / deep(0.0);
  EXPECT_TRUE(std::isnan(static_cast<double>(nan)));
  EXPECT_TRUE(std::isnan(static_cast<double>(square_root(deep(-1)))));
  EXPECT_TRUE(std::isnan(static_cast<double>(-nan)));
  EXPECT_EQ(static_cast<double>(square_root(deep(inf))), inf);
  EXPECT_EQ(static_cast<double>(deep(1) / deep(0.0)), inf);
  EXPECT_EQ(static_cast<double>(deep(-1) / deep(0.0)), -inf);
  EXPECT_TRUE(std::isnan(static_cast<double>(deep(inf) - deep(inf))));
  EXPECT_TRUE(std::signbit(static_cast<double>(square_root(-deep()))));
  // NaN compares false with everything, deep or double, as the templates' finiteness test needs.
  for (const deep& other : {nan, deep(1), deep(0.0)}) {
    EXPECT_FALSE(nan == other || nan < other || nan > other || nan <= other || nan >= other);
  }
  EXPECT_FALSE(nan == 0.0 || nan < 0.0 || nan > 0.0 || nan <= 0.0 || nan >= 0.0);
  EXPECT_FALSE(deep(1) == std::nan("") || deep(1) < std::nan(""));
  EXPECT_FALSE(nan - nan == 0.0);
  EXPECT_FALSE(deep(inf) - deep(inf) == 0.0);
}

// Far outside double's range the rotation still forms its root directly: exact here, and its
// cosine and sine within two roundings.
TEST(DeepFloat, RotationOverMagnitudesDoubleCannotHold) {
  for (int e : {0, 3000, -3000}) {
    const deep a = times_power_of_two(deep(3), e), b = times_power_of_two(deep(4), e);
    LanePair<deep> r;
    const PlaneRotation<LanePair<deep>> g = rotation_zeroing<deep>(both(a), both(b), r);
    const Exact two_roundings = pow(Exact(2), -kDeepBits) * 2;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(exact(lane(r, i)), Exact(5) * pow(Exact(2), e)) << e;
      EXPECT_LE(abs(exact(lane(g.c, i)) - Exact(3) / 5), two_roundings * 3 / 5) << e;
      EXPECT_LE(abs(exact(lane(g.s, i)) - Exact(4) / 5), two_roundings * 4 / 5) << e;
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
