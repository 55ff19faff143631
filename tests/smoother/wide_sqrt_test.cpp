// wide_sqrt_test.cpp - the wide square root against MPFR's correctly rounded one, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#define MPFR_WANT_FLOAT128
#include <mpfr.h>

#include "numeric/wide_sqrt.h"

namespace flexfit::smoother {
namespace {

using u128 = unsigned __int128;

u128 bits_of(wide v) {
  u128 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
wide of_bits(u128 b) {
  wide v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

struct Mpfr {
  mpfr_t v;
  explicit Mpfr(mpfr_prec_t bits) { mpfr_init2(v, bits); }
  ~Mpfr() { mpfr_clear(v); }
};

// The binary128 square root, to nearest, with the exponent range of binary128.
wide mpfr_sqrt(wide x) {
  Mpfr a(113);
  mpfr_set_float128(a.v, x, MPFR_RNDN);
  mpfr_sqrt(a.v, a.v, MPFR_RNDN);
  return mpfr_get_float128(a.v, MPFR_RNDN);
}

::testing::AssertionResult same_root(wide x) {
  const wide ours = wide_sqrt(x), theirs = mpfr_sqrt(x);
  if (bits_of(ours) == bits_of(theirs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "sqrt of " << static_cast<double>(x) << " (bits " << std::hex
         << static_cast<std::uint64_t>(bits_of(x) >> 64) << " "
         << static_cast<std::uint64_t>(bits_of(x)) << "): " << static_cast<double>(ours) << " vs "
         << static_cast<double>(theirs);
}

// Every binade from the smallest subnormal to the largest finite value.
TEST(StateSpaceWideSqrt, RandomValuesOverTheWholeRange) {
  std::mt19937_64 g(20240617);
  for (int k = 0; k < 200000; ++k) {
    const u128 exponent = g() % 0x7fff;  // 0 (subnormal) .. 0x7ffe
    const u128 fraction =
        ((static_cast<u128>(g()) << 64) | g()) & ((static_cast<u128>(1) << 112) - 1);
    const wide x = of_bits((exponent << 112) | fraction);
    if (x == 0) continue;
    ASSERT_TRUE(same_root(x));
  }
}

// Values whose root lies within an ulp's fraction of a halfway point between two wide numbers:
// the neighbours of (s + 1/2)^2 for a 113-bit s, where only the exact test decides.
TEST(StateSpaceWideSqrt, RootsNextToHalfwayPoints) {
  std::mt19937_64 g(7);
  Mpfr half(300), square(300);
  for (int k = 0; k < 20000; ++k) {
    const u128 s = (static_cast<u128>(1) << 112) |
                   (((static_cast<u128>(g()) << 64) | g()) & ((static_cast<u128>(1) << 112) - 1));
    // s + 1/2 scaled into [1, 2), squared exactly
    mpfr_set_ui(half.v, static_cast<unsigned long>(s >> 64), MPFR_RNDN);
    mpfr_mul_2ui(half.v, half.v, 64, MPFR_RNDN);
    mpfr_add_ui(half.v, half.v, static_cast<unsigned long>(static_cast<std::uint64_t>(s)),
                MPFR_RNDN);
    mpfr_add_d(half.v, half.v, 0.5, MPFR_RNDN);
    mpfr_div_2ui(half.v, half.v, 112 - static_cast<int>(g() % 40), MPFR_RNDN);
    mpfr_sqr(square.v, half.v, MPFR_RNDN);
    for (mpfr_rnd_t direction : {MPFR_RNDD, MPFR_RNDU}) {
      const wide x = mpfr_get_float128(square.v, direction);
      ASSERT_TRUE(same_root(x));
      ASSERT_TRUE(same_root(x / static_cast<wide>(0x1p1000)));
    }
  }
}

TEST(StateSpaceWideSqrt, ExactSquaresAndSpecialValues) {
  for (double s : {1.0, 3.0, 12345.0, 0x1p-1000, 0x1.fffffffffffffp+500}) {
    const wide root = s;
    EXPECT_TRUE(wide_sqrt(root * root) == root) << s;
  }
  const wide zero = 0, inf = of_bits(static_cast<u128>(0x7fff) << 112);
  for (wide x : {of_bits(1), of_bits((static_cast<u128>(0x7ffe) << 112) | ~(~u128(0) << 112)),
                 of_bits(static_cast<u128>(1) << 112)})
    EXPECT_TRUE(same_root(x));
  EXPECT_EQ(bits_of(wide_sqrt(zero)), bits_of(zero));
  EXPECT_EQ(bits_of(wide_sqrt(-zero)), bits_of(-zero));
  EXPECT_TRUE(wide_sqrt(inf) == inf);
  const wide minus_one = wide_sqrt(static_cast<wide>(-1));
  EXPECT_FALSE(minus_one == minus_one);  // NaN
  const wide nan = inf - inf;
  const wide of_nan = wide_sqrt(nan);
  EXPECT_FALSE(of_nan == of_nan);
}

}  // namespace
}  // namespace flexfit::smoother
