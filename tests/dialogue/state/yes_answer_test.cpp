// yes_answer_test.cpp - the yes rule of every yes/no question.
#include "dialogue/state/yes_answer.h"

#include <gtest/gtest.h>

#include <string_view>

namespace flexfit::dialogue {
namespace {

// A table of answers and verdicts is run through is_yes, with near misses beside the matches:
// "YESterday" passes on its first three characters, while "yES" fails for its mixed case.
TEST(IsYes, OnlyExactLowerOrUpperCaseInTheFirstThreeColumns) {
  const struct {
    std::string_view answer;
    bool yes;
  } cases[] = {
      {"yes", true},  {"YES", true},  {"yes please", true}, {"YESterday", true},
      {"Yes", false}, {"y  ", false}, {"   ", false},       {" ye", false},
      {"yES", false}, {"no ", false}, {"ye", false},        {"", false},
  };
  for (const auto& c : cases) {
    // The span takes its length from the string_view, so "ye" and "" arrive with two and zero
    // characters.
    EXPECT_EQ(is_yes(std::span<const char>(c.answer.data(), c.answer.size())), c.yes)
        << "[" << c.answer << "]";
  }
}

}  // namespace
}  // namespace flexfit::dialogue
