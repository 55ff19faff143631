// gnuplot_text_test.cpp - user text reaches gnuplot as the same bytes and nothing else.
#include "plot/gnuplot/gnuplot_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "plot/gnuplot/gnuplot_process.h"

namespace flexfit::plot {
namespace {

TEST(GnuplotString, OnlyLettersDigitsAndBlanksStayRaw) {
  EXPECT_EQ(gnuplot_string("Age 10"), "\"Age 10\"");
  // A byte below 0100 takes four digits, so the digit after it stays a digit.
  EXPECT_EQ(gnuplot_string(".1"), "\"\\00561\"");
  EXPECT_EQ(gnuplot_string("`a`"), "\"\\140a\\140\"");
  EXPECT_EQ(gnuplot_string("\n@$\"'\\"), "\"\\0012\\100\\0044\\0042\\0047\\134\"");
  EXPECT_EQ(gnuplot_string("\xc3\xa9"), "\"\\303\\251\"");
  EXPECT_EQ(gnuplot_string(""), "\"\"");
}

// gnuplot itself reads every byte back, each followed by a digit that must stay outside the
// escape. set print "-" sends print's text to standard output.
TEST(GnuplotString, GnuplotReadsEveryByteBack) {
  std::string expected;
  std::string script = "set print \"-\"\n";
  for (int b = 1; b < 256; ++b) {
    const std::string text = std::string(1, static_cast<char>(b)) + "7";
    script += "print " + gnuplot_string(text) + "\n";
    expected += text + "\n";
  }
  const GnuplotRun run = run_gnuplot(script);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, expected);
}

TEST(GnuplotNumber, ReadsBackToTheSameDouble) {
  for (const double v : {76.1, -3.825503512572270e-4, 1e7, 0.0, -0.0, 1.0 / 3.0, 5e-324}) {
    const std::string text = gnuplot_number(v);
    const double back = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(back, v) << text;
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
  }
  EXPECT_EQ(gnuplot_number(76.1), "76.1");
}

TEST(LastWords, TheLastLineThatIsNotBlank) {
  GnuplotRun run;
  run.output = "plot x\n     ^\n\"/dev/stdin\" line 3: undefined variable: x\n\n  \n";
  EXPECT_EQ(last_words(run), "\"/dev/stdin\" line 3: undefined variable: x");
  run.output = "";
  EXPECT_EQ(last_words(run), "");
}

}  // namespace
}  // namespace flexfit::plot
