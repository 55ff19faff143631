// domain_functions_test.cpp - each domain failure comes back as its fault, with NaN, and a call
// that succeeds leaves the fault it was given alone. (The edges themselves, through the
// program's reporting forms: tests/textio/numbers/math_functions_test.cpp.)
#include "math/domain_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace flexfit::math {
namespace {

// Calls checked_sqrt, checked_log, checked_exp and checked_pow with fixed arguments and reads two
// results: the returned double and the Fault passed by reference. A table of failing calls comes
// first, where the fault is also turned into its code and description. Four succeeding calls on
// one shared Fault follow.
TEST(DomainFunctions, EachFailureIsAFaultWithItsReportCode) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<double(Fault&)> call;
    Fault fault;
    const char* code;
  } cases[] = {
      {"sqrt(-1)", [](Fault& f) { return checked_sqrt(-1.0, f); }, Fault::sqrt_of_negative,
       "LI-03"},
      {"log(-1)", [](Fault& f) { return checked_log(-1.0, f); }, Fault::log_of_negative, "LI-01"},
      {"log(0)", [](Fault& f) { return checked_log(0.0, f); }, Fault::log_of_zero, "LI-04"},
      {"exp(inf)", [](Fault& f) { return checked_exp(kInf, f); }, Fault::beyond_range, "KO-02"},
      {"10^400", [](Fault& f) { return checked_pow(10.0, 400.0, f); }, Fault::beyond_range,
       "KO-02"},
      {"0^0", [](Fault& f) { return checked_pow(0.0, 0.0, f); }, Fault::zero_to_nonpositive,
       "EX-01"},
      {"(-8)^(1/3)", [](Fault& f) { return checked_pow(-8.0, 1.0 / 3.0, f); },
       Fault::negative_to_fraction, "EX-02"},
  };
  for (const Case& c : cases) {
    // Starts from none for each row, or an earlier fault could pass for this one: exp(inf) and
    // 10^400 both expect beyond_range.
    Fault fault = Fault::none;
    EXPECT_TRUE(std::isnan(c.call(fault))) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
    EXPECT_EQ(report_code(fault), c.code) << c.what;
    EXPECT_FALSE(describe(fault).empty()) << c.what;
  }
  EXPECT_EQ(report_code(Fault::none), "");
}

TEST(DomainFunctions, ASuccessLeavesTheFaultItWasGiven) {
  // Starts from a real fault, not none, so that a function which resets the fault on success is
  // caught by the last check.
  Fault fault = Fault::log_of_zero;
  EXPECT_EQ(checked_sqrt(4.0, fault), 2.0);
  EXPECT_EQ(checked_log(1.0, fault), 0.0);
  EXPECT_EQ(checked_exp(0.0, fault), 1.0);
  EXPECT_EQ(checked_pow(2.0, 3.0, fault), 8.0);
  EXPECT_EQ(fault, Fault::log_of_zero);
}

}  // namespace
}  // namespace flexfit::math
