// run_end_test.cpp - ENDRUN and REPORTERROR: the last line, and every connection closed.
#include "textio/connections/run_end.h"

#include <gtest/gtest.h>

#include <string>

#include "text_layer_fixture.h"
#include "textio/connections/connections.h"
#include "textio/numbers/math_functions.h"

namespace flexfit::textio {
namespace {

class RunEndTest : public TextLayerTest {};

// Only the normal end, without a text, tells a script that all went well.
TEST_F(RunEndTest, EndWithAndWithoutText) {
  EXPECT_EQ(screen_after_end([] { ENDRUN("Order too large"); }), "Order too large\r\n");
  EXPECT_EQ(end_status_, kFailedEndStatus);
  EXPECT_EQ(screen_after_end([] { ENDRUN(std::nullopt); }), "");
  EXPECT_EQ(end_status_, kNormalEndStatus);
}

TEST_F(RunEndTest, EveryEndClosesTheConnectionsWithTheirOutputComplete) {
  const std::string results = path("results.txt");
  screen_after_end([&] {
    OPENFILE(kResultsFile, results);
    PUTLINE(kResultsFile, "written before the report");
    REPORTERROR("IO-07");
  });
  EXPECT_EQ(file_bytes(results), "written before the report\r\n");
  // The connection is released: using it again without OPENFILE is refused.
  EXPECT_EQ(screen_after_end([] { PUTLINE(kResultsFile, "x"); }),
            "*ERR* IO-09 File input/output failed: Bad file descriptor\r\n");
  EXPECT_EQ(file_bytes(results), "written before the report\r\n");
}

TEST_F(RunEndTest, ReportLineOfEachCode) {
  struct Case {
    void (*cause)();
    const char* line;
  };
  const Case cases[] = {
      {[] { checked_sqrt(-1.0); }, "*ERR* LI-03 Square root of a negative number\r\n"},
      {[] { checked_log(-1.0); }, "*ERR* LI-01 Logarithm of a negative number\r\n"},
      {[] { checked_log(0.0); }, "*ERR* LI-04 Logarithm of zero\r\n"},
      {[] { checked_exp(710.0); }, "*ERR* KO-02 Result beyond the range of doubles\r\n"},
      {[] { checked_pow(1e300, 2.0); }, "*ERR* KO-02 Result beyond the range of doubles\r\n"},
      {[] { checked_pow(0.0, 0.0); },
       "*ERR* EX-01 Zero raised to an exponent that is not positive\r\n"},
      {[] { checked_pow(-8.0, 1.0 / 3.0); },
       "*ERR* EX-02 Negative number raised to an exponent that is not a whole number\r\n"},
      {[] { REPORTERROR("IO-07"); }, "*ERR* IO-07 Invalid character in numeric input\r\n"},
      {[] { REPORTERROR("IO-11"); }, "*ERR* IO-11 Input of the wrong type for a numeric item\r\n"},
      {[] { REPORTERROR("KO-06"); }, "*ERR* KO-06 Integer input outside the 32-bit range\r\n"},
      {[] { REPORTERROR("IO-09", "end of file"); },
       "*ERR* IO-09 File input/output failed: end of file\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen_after_end(c.cause), c.line);
    EXPECT_EQ(end_status_, kFailedEndStatus) << c.line;
  }
}

}  // namespace
}  // namespace flexfit::textio
