// math_functions_test.cpp - domain edges of the checked mathematical functions.
#include "textio/numbers/math_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "textio/connections/run_end.h"

namespace flexfit::textio {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The two limits lie at ±709.7827128933839. At the lower one the true exponential is about
// 5.6e-309, still representable as a subnormal, so the expected 0 is a cut-off made by the
// function and not underflow. One double nearer zero the result is positive again.
TEST(MathFunctionsTest, ExponentialEdges) {
  EXPECT_EQ(checked_exp(-709.7827128933839), 0.0);
  EXPECT_GT(checked_exp(std::nextafter(-709.7827128933839, 0.0)), 0.0);
  EXPECT_TRUE(std::isfinite(checked_exp(709.7827128933839)));
  // One double above the upper limit the run ends, which a test sees as a RunEnded exception.
  EXPECT_THROW(checked_exp(std::nextafter(709.7827128933839, kInf)), RunEnded);
  EXPECT_THROW(checked_exp(kInf), RunEnded);
  EXPECT_EQ(checked_exp(-kInf), 0.0);
  // A NaN argument becomes 0 here, whereas the square root and logarithm end the run on it.
  EXPECT_EQ(checked_exp(kNaN), 0.0);
  EXPECT_EQ(checked_exp(0.0), 1.0);
}

TEST(MathFunctionsTest, SquareRootAndLogarithmDomains) {
  EXPECT_EQ(checked_sqrt(4.0), 2.0);
  EXPECT_EQ(checked_sqrt(0.0), 0.0);
  EXPECT_THROW(checked_sqrt(-1e-300), RunEnded);
  EXPECT_THROW(checked_sqrt(kNaN), RunEnded);
  // Infinity passes through the square root and the logarithm; only the exponential and the power
  // refuse an infinite result.
  EXPECT_EQ(checked_sqrt(kInf), kInf);
  EXPECT_EQ(checked_log(1.0), 0.0);
  EXPECT_THROW(checked_log(0.0), RunEnded);
  EXPECT_THROW(checked_log(-0.0), RunEnded);
  EXPECT_THROW(checked_log(-1.0), RunEnded);
  EXPECT_THROW(checked_log(kNaN), RunEnded);
  EXPECT_EQ(checked_log(kInf), kInf);
}

TEST(MathFunctionsTest, PowerDomains) {
  EXPECT_EQ(checked_pow(4.0, 0.5), 2.0);
  EXPECT_EQ(checked_pow(0.0, 0.5), 0.0);
  // std::pow would return 1 for 0 to the power 0; the checked function ends the run.
  EXPECT_THROW(checked_pow(0.0, 0.0), RunEnded);
  EXPECT_THROW(checked_pow(0.0, -1.0), RunEnded);
  // A negative base is accepted with a whole exponent, so (-2)^3 gives -8, while the exponent 0.5
  // ends the run.
  EXPECT_EQ(checked_pow(-2.0, 3.0), -8.0);
  EXPECT_EQ(checked_pow(-2.0, 2.0), 4.0);
  EXPECT_THROW(checked_pow(-2.0, 0.5), RunEnded);
  EXPECT_THROW(checked_pow(10.0, 400.0), RunEnded);
  EXPECT_TRUE(std::isnan(checked_pow(kNaN, 0.5)));
  // x^0.5 is the square root but keeps the power function's rules: -0 gives +0 (the square
  // root would give -0), an infinite result is reported, a negative base is refused.
  EXPECT_EQ(checked_pow(-0.0, 0.5), 0.0);
  // -0.0 compares equal to 0.0, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(checked_pow(-0.0, 0.5)));
  EXPECT_THROW(checked_pow(kInf, 0.5), RunEnded);
  EXPECT_THROW(checked_pow(-kInf, 0.5), RunEnded);
  EXPECT_THROW(checked_pow(-0x1p-1074, 0.5), RunEnded);
  EXPECT_EQ(checked_pow(0x1p-1074, 0.5), 0x1p-537);
}

TEST(MathFunctionsTest, CosineTakesEveryArgument) {
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(cosine(-0.0), 1.0);
  EXPECT_TRUE(std::isnan(cosine(kInf)));
  EXPECT_TRUE(std::isnan(cosine(kNaN)));
}

TEST(MathFunctionsTest, WholeNumbers) {
  struct Case {
    double x, nearest, truncated;
  };
  // Halves round away from zero, not to even: 2.5 gives 3 and -2.5 gives -3.
  const Case cases[] = {{2.5, 3.0, 2.0},    {-2.5, -3.0, -2.0}, {2.9, 3.0, 2.0},
                        {-2.9, -3.0, -2.0}, {0.49, 0.0, 0.0},   {-0.49, -0.0, -0.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_whole(c.x), c.nearest) << c.x;
    EXPECT_EQ(truncate_whole(c.x), c.truncated) << c.x;
  }
}

}  // namespace
}  // namespace flexfit::textio
