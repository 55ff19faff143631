// smoother_messages_test.cpp - the message of each smoother error code.
#include "analysis/smoother_messages.h"

#include <gtest/gtest.h>

namespace flexfit::analysis {
namespace {

TEST(SmootherMessage, EveryCodeAndTheCodesWithoutALine) {
  const struct {
    int code;
    const char* line;  // nullptr: no line
  } cases[] = {
      {0, nullptr},
      {1, "Nobs < 2*NORDER + 1"},
      {2, "NORDER < 2 or NORDER > 10"},
      {3, "NVAR < 1"},
      {4, "SPAR < 0"},
      {5, "X not strictly increasing"},
      {6, "W contains nonpositive values"},
      {7, "Arrays too small for Nobs and NORDER"},
      {8, nullptr},
      {104, nullptr},  // a domain failure of the search: reported, never a line
      {-1, "Singularity error in solving equations"},
      {-998, "Singularity error in solving equations"},
  };
  for (const auto& c : cases) {
    const auto got = smoother_message(c.code);
    if (c.line == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.code;
    } else {
      ASSERT_TRUE(got.has_value()) << c.code;
      EXPECT_EQ(*got, c.line);
    }
  }
}

}  // namespace
}  // namespace flexfit::analysis
