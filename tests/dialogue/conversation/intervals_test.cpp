// intervals_test.cpp - the t question of the interval step: the residual DF it shows, and how
// its answer is read.
#include "dialogue/conversation/intervals.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "textio/connections/run_end.h"
#include "textio/in_process.h"
#include "textio/input/free_form_input.h"

namespace flexfit::dialogue {
namespace {

struct Asked {
  double t = -1;
  std::string screen;
  std::string next_number;  // the number on the line after the answer, if any
  bool run_ended = false;
};

Asked ask(const std::vector<double>& counts, double df, std::string_view keyboard) {
  Asked out;
  textio::reset_text_layer();
  textio::capture_screen(&out.screen);
  textio::use_keyboard_bytes(keyboard);
  try {
    out.t = ask_t_value(counts, static_cast<int>(counts.size()), df);
    double next = 0;
    if (textio::READLIST(textio::kKeyboard, {&next}, true) == textio::ReadOutcome::normal) {
      out.next_number = std::to_string(next);
    }
  } catch (const textio::RunEnded&) {
    out.run_ended = true;
  }
  textio::reset_text_layer();
  return out;
}

std::string prompt_line(std::string_view residual_field) {
  return " Give the t value with " + std::string(residual_field) + "   DF\r\n";
}

TEST(TQuestion, ShowsTheResidualDfRoundedHalvesAwayFromZero) {
  struct Case {
    std::vector<double> counts;
    double df;
    const char* field;
  };
  const std::vector<double> three = {1, 1, 1};
  const std::vector<Case> cases = {
      {std::vector<double>(50, 1.0), 6.3, " 44.00"},     // 43.7
      {three, 0.5, "  3.00"},                            // 2.5
      {three, 1.5, "  2.00"},                            // 1.5
      {three, 3.5, " -1.00"},                            // -0.5
      {three, 5.5, " -3.00"},                            // -2.5
      {three, 3.3, "  0.00"},                            // -0.3: no minus sign on zero
      {{1.7, 2.9, 0.6}, 0.0, "  3.00"},                  // total cut after each addition
      {std::vector<double>(3, 400.0), 200.4, "******"},  // 1000.00 needs 7 columns
      // The observations themselves, not their variance factors.
      {{1, 93, 3}, 0.0, " 97.00"},
      {{}, -2.5, "  3.00"},  // no points: the nearest whole number to -DF
  };
  for (const Case& c : cases) {
    const Asked out = ask(c.counts, c.df, "1\n");
    EXPECT_EQ(out.screen, prompt_line(c.field));
    EXPECT_EQ(out.t, 1.0);
  }
}

// One line is read: a number, or a null answer (a lone comma or slash) that leaves t at 0.
TEST(TQuestion, ReadsOneLineANullAnswerGivingZero) {
  for (const char* keyboard : {"2.201\n5\n", ",\n5\n", "/\n5\n"}) {
    SCOPED_TRACE(keyboard);
    const Asked out = ask({1, 1, 1}, 1.0, keyboard);
    ASSERT_FALSE(out.run_ended);
    EXPECT_EQ(out.t, keyboard[0] == '2' ? 2.201 : 0.0);
    EXPECT_EQ(out.next_number, std::to_string(5.0));
  }
}

TEST(TQuestion, AnAnswerThatIsNoNumberEndsTheRun) {
  const Asked out = ask({1, 1, 1}, 1.0, "abc\n");
  EXPECT_TRUE(out.run_ended);
  EXPECT_NE(out.screen.find("*ERR* IO-07"), std::string::npos) << out.screen;
}

}  // namespace
}  // namespace flexfit::dialogue
