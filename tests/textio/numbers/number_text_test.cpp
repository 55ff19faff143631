// number_text_test.cpp - the texts of doubles: free-form fields and fixed-point fields.
#include "textio/numbers/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "textio/exponent_by_printf.h"

namespace flexfit::textio {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string free_text(double v) {
  std::array<char, 32> buf;
  int n = free_number_text(v, buf);
  return std::string(buf.data(), n);
}

std::string fixed_text(double v, int w, int d) {
  std::string field(w, '?');
  fixed_field_text(v, d, std::span<char>(field.data(), field.size()));
  return field;
}

struct FreeCase {
  double value;
  const char* text;
};

TEST(FreeNumberTextTest, ExamplesAndBoundaries) {
  const FreeCase cases[] = {
      {1.0, "1.000000000000000"},
      {-2.5, "-2.500000000000000"},
      {0.0, "0.000000000000000"},
      {-0.0, "0.000000000000000"},
      {1.0 / 3.0, "0.333333333333333"},
      {123.456, "123.456000000000000"},
      {100.0 / 3.0, "33.333333333333340"},
      {1.2345678e7, "1.234567800000000D+007"},
      {0.0001, "1.000000000000000D-004"},
      {-9999999.5, "-9999999.500000000000000"},
      // 2^-11 is the lowest fixed-form value; the double just below it is in exponent form.
      {0x1p-11, "0.000488281250000"},
      {std::nextafter(0x1p-11, 0.0), "4.882812499999999D-004"},
      {0.0004882812, "4.882812000000000D-004"},
      {0.0005, "0.000500000000000"},
      {0.00048, "4.800000000000000D-004"},
      // 10^7 is the lowest exponent-form value above; the double below it stays fixed.
      {1e7, "1.000000000000000D+007"},
      {std::nextafter(1e7, 0.0), "9999999.999999998000000"},
      {-1e7, "-1.000000000000000D+007"},
      // Subnormals print as zeros, without a minus sign; the smallest normal is exponent form.
      {0x1p-1074, "0.000000000000000"},
      {-0x1p-1074, "0.000000000000000"},
      {std::numeric_limits<double>::min(), "2.225073858507201D-308"},
      {std::numeric_limits<double>::max(), "1.797693134862316D+308"},
      {-1e-300, "-1.000000000000000D-300"},
      // Exact halfway cases of the 16th digit go to the even digit.
      {0x1.0000000000001p0 /* 1 + 2^-52 */, "1.000000000000000"},
      {1125899906842624.5 /* 2^50 + 1/2 */, "1.125899906842624D+015"},
      {1125899906842625.5, "1.125899906842626D+015"},
      {2.0000000000000005 /* 2 + 2^-51, below the halfway point */, "2.000000000000000"},
      {0.9999999999999999, "1.000000000000000"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
      {-kNaN, "-nan"},
  };
  for (const FreeCase& c : cases) {
    EXPECT_EQ(free_text(c.value), c.text) << std::hexfloat << c.value;
  }
}

// The expected text built from the C library's own correctly rounded conversion.
std::string expected_by_printf(double v) {
  char buf[64];
  const double a = std::fabs(v);
  std::string body;
  if (a < std::numeric_limits<double>::min() || (a >= 0x1p-11 && a < 1e7)) {
    if (a < 1.0) {
      std::snprintf(buf, sizeof buf, "%.15f", a);
      body = buf;
    } else {
      std::snprintf(buf, sizeof buf, "%.15e", a);  // d.ddddddddddddddde+0X
      int e = std::atoi(buf + 18);
      std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 15);
      body = digits.substr(0, e + 1) + "." + digits.substr(e + 1) + std::string(e, '0');
    }
  } else {
    std::snprintf(buf, sizeof buf, "%.15e", a);
    int e = std::atoi(buf + 18);
    std::snprintf(buf + 17, sizeof buf - 17, "D%c%03d", e < 0 ? '-' : '+', std::abs(e));
    body = buf;
  }
  bool zero = body.find_first_of("123456789") == std::string::npos;
  return (std::signbit(v) && !zero ? "-" : "") + body;
}

TEST(FreeNumberTextTest, AgreesWithPrintfOnRandomDoubles) {
  std::mt19937_64 rng(20261222);
  std::uniform_real_distribution<double> fixed_range(std::log(0x1p-11), std::log(1e7));
  int compared = 0;
  int mismatches = 0;
  for (int i = 0; i < 1'200'000; ++i) {
    double v;
    if (i % 6 == 0) {
      v = std::exp(fixed_range(rng));  // dense in the fixed-form range
      if (rng() & 1) v = -v;
    } else {
      std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);  // uniform over every exponent
      if (!std::isfinite(v)) continue;
    }
    ++compared;
    const std::string got = free_text(v);
    const std::string want = expected_by_printf(v);
    EXPECT_LE(got.size(), 24u);
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << v << ": " << got << " != " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
  std::printf("compared %d doubles with printf\n", compared);
}

struct FixedCase {
  double value;
  int width;
  int decimals;
  const char* field;
};

TEST(FixedFieldTextTest, RoundingSignsAndOverflow) {
  const FixedCase cases[] = {
      {12.34567, 15, 4, "        12.3457"},
      {-0.00004, 15, 4, "         0.0000"},
      {1e12, 15, 4, "***************"},
      {9999999999.9999, 15, 4, "9999999999.9999"},
      {-999999999.9999, 15, 4, "-999999999.9999"},
      {-9999999999.9999, 15, 4, "***************"},
      {0.5, 6, 2, "  0.50"},
      {-0.5, 6, 2, " -0.50"},
      {1000.0, 6, 2, "******"},
      {999.99, 6, 2, "999.99"},
      {-99.99, 6, 2, "-99.99"},
      {-100.0, 6, 2, "******"},
      // Exact halfway cases go to the even digit.
      {0.125, 6, 2, "  0.12"},
      {0.375, 6, 2, "  0.38"},
      {2.5, 4, 0, "  2."},
      {3.5, 4, 0, "  4."},
      {44.0, 6, 2, " 44.00"},
      {99999999.999, 12, 3, "99999999.999"},
      {-9999999.999, 12, 3, "-9999999.999"},
      {100000000.0, 12, 3, "************"},
      // Below 1 the 0 before the period goes when it has no room.
      {0.5, 3, 2, ".50"},
      {-0.5, 4, 2, "-.50"},
      {-0.5, 3, 2, "***"},
      {0.999, 4, 2, "1.00"},
      {0.0, 4, 2, "0.00"},
      {-0.0, 4, 2, "0.00"},
      {0x1p-1074, 6, 2, "  0.00"},
      // More places than 16 significant digits: the later ones are 0.
      {100.0 / 3.0, 20, 16, " 33.3333333333333400"},
      {1e15 + 0.125, 20, 3, "1000000000000000.000"},
      {kInf, 6, 2, "   inf"},
      {-kInf, 6, 2, "  -inf"},
      {kNaN, 6, 2, "   nan"},
      {-kInf, 3, 2, "***"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(fixed_text(c.value, c.width, c.decimals), c.field)
        << c.value << " in " << c.width << "." << c.decimals;
  }
}

std::string fixed_or_exponent_text(double v, int w, int d) {
  std::string field(w, '?');
  fixed_or_exponent_field_text(v, d, std::span<char>(field.data(), field.size()));
  return field;
}

// The screen's 15-column, 4-decimal field of DF, SPAR and CV.
TEST(FixedOrExponentFieldTextTest, KeepsTheFixedFormUnlessItHidesTheValue) {
  const FixedCase cases[] = {
      // The fixed form whenever it shows a significant digit, to its widest.
      {12.34567, 15, 4, "        12.3457"},
      {5e-5, 15, 4, "         0.0001"},  // the double of 5e-5 lies just above the halfway point
      {-5e-5, 15, 4, "        -0.0001"},
      {9999999999.9999, 15, 4, "9999999999.9999"},
      {-999999999.9999, 15, 4, "-999999999.9999"},
      // Just beyond: no significant digit, or too wide.
      {std::nextafter(5e-5, 0.0), 15, 4, "5.000000000D-05"},
      {-0.00004, 15, 4, "-4.00000000D-05"},
      {9999999999.99995, 15, 4, "1.000000000D+10"},
      {1e10, 15, 4, "1.000000000D+10"},
      {-1e9, 15, 4, "-1.00000000D+09"},
      // As many digits as fit: 10, one fewer with a minus sign or a three-digit exponent.
      {9.450123456789e16, 15, 4, "9.450123457D+16"},
      {1.234567890123e-12, 15, 4, "1.234567890D-12"},
      {1e100, 15, 4, "1.00000000D+100"},
      {9.99999999996e99, 15, 4, "1.00000000D+100"},  // the carry reaches 10^100
      {9.9999999994e99, 15, 4, "9.999999999D+99"},
      {-1e-300, 15, 4, "-1.0000000D-300"},
      {std::numeric_limits<double>::max(), 15, 4, "1.79769313D+308"},
      {0x1p-1074, 15, 4, "4.94065646D-324"},
      // Exact halfway cases of the last digit shown go to the even digit.
      {12345678905.0, 15, 4, "1.234567890D+10"},
      {12345678915.0, 15, 4, "1.234567892D+10"},
      {0x1p-15 /* 3.0517578125e-05 */, 15, 4, "3.051757812D-05"},
      // Zero, infinities and NaN keep the fixed field's text.
      {0.0, 15, 4, "         0.0000"},
      {-0.0, 15, 4, "         0.0000"},
      {kInf, 15, 4, "            inf"},
      {-kInf, 15, 4, "           -inf"},
      {kNaN, 15, 4, "            nan"},
      // A field with room for no digit of the exponent form keeps its asterisks; a wide one
      // holds at most 16 digits, right-aligned.
      {1e10, 5, 4, "*****"},
      {1e10, 6, 4, "1.D+10"},
      {1.0 / 3.0 * 1e-7, 26, 4, "     3.333333333333333D-08"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(fixed_or_exponent_text(c.value, c.width, c.decimals), c.field)
        << std::hexfloat << c.value << " in " << c.width << "." << c.decimals;
  }
}

TEST(FixedOrExponentFieldTextTest, AgreesWithPrintfOnRandomDoubles) {
  std::mt19937_64 rng(20261226);
  std::uniform_real_distribution<double> near_the_edges(std::log(1e-7), std::log(1e12));
  int exponent_form = 0;
  for (int i = 0; i < 400'000; ++i) {
    double v;
    if (i % 2 == 0) {
      v = std::exp(near_the_edges(rng));  // dense around both ends of the fixed form
      if (rng() & 1) v = -v;
    } else {
      std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) continue;
    }
    const std::string fixed = fixed_text(v, 15, 4);
    const std::string got = fixed_or_exponent_text(v, 15, 4);
    if (fixed.find_first_of("123456789") != std::string::npos || v == 0.0) {
      ASSERT_EQ(got, fixed) << std::hexfloat << v;
    } else {
      ++exponent_form;
      ASSERT_EQ(got, exponent_by_printf(v, 15)) << std::hexfloat << v;
    }
  }
  EXPECT_GT(exponent_form, 100'000);
}

}  // namespace
}  // namespace flexfit::textio
