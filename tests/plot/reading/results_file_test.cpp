// results_file_test.cpp - results files in both layouts, fields that fill their 24 columns,
// and every way a file is not a results file.
#include "plot/reading/results_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "plot/reading/plot_error.h"
#include "textio/numbers/number_text.h"

namespace flexfit::plot {
namespace {

// Checks that parse_results turns the text of a results file into rows, and that it refuses text
// which is not one. The helper line() builds data lines with the library's own number writer, so
// the accepted cases follow its format, while the refused ones are made by damaging such lines or
// their header. Refusals are told apart by a part of their message, which names the file and, for
// a bad data line, the line.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A data line as the results writer lays it out: each value right-aligned in 24 columns.
std::string line(std::initializer_list<double> values) {
  std::string out;
  for (const double v : values) {
    std::array<char, 24> text;
    const int n = textio::free_number_text(v, text);
    // The count must not exceed 24, or the padding length would be negative before its conversion
    // to an unsigned size. With all 24 characters used there is no padding, and the field touches
    // its neighbour.
    out += std::string(24 - n, ' ') + std::string(text.data(), n);
  }
  return out + "\r\n";
}

const std::string kCurveHeader = "  X Y PRED LOWER  UPPER\r\n";
const std::string kDerivativeHeader = "  X DERIV LOWER  UPPER\r\n";

// Neighbouring fields may have no blank between them, so they can only be told apart by their
// columns. The rows also cover nan and infinity with either sign, which are values here and not
// errors.
TEST(ParseResults, CurveLayoutWithFieldsThatTouch) {
  // -9999999.5 fills its field; -3.8255...D-004 would read as -3.8255 if cut at the D.
  const std::string text = kCurveHeader + line({1, 76.1, 76.4, 75.4, 77.5}) +
                           line({-9999999.5, -3.825503512572270e-4, 1e7, kNan, -kInf}) +
                           line({2, -kNan, kInf, 1, 2});
  const ResultsTable t = parse_results(text, "r.txt");
  EXPECT_EQ(t.layout, ResultsLayout::curve);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].x, 1);
  EXPECT_EQ(t.rows[0].y, 76.1);
  EXPECT_EQ(t.rows[0].estimate, 76.4);
  EXPECT_EQ(t.rows[0].lower, 75.4);
  EXPECT_EQ(t.rows[0].upper, 77.5);
  EXPECT_EQ(t.rows[1].x, -9999999.5);
  EXPECT_EQ(t.rows[1].y, -3.82550351257227e-4);
  EXPECT_EQ(t.rows[1].estimate, 1e7);
  EXPECT_TRUE(std::isnan(t.rows[1].lower));
  EXPECT_EQ(t.rows[1].upper, -kInf);
  EXPECT_TRUE(std::isnan(t.rows[2].y));
  EXPECT_EQ(t.rows[2].estimate, kInf);
}

TEST(ParseResults, DerivativeLayoutLfLineEndsTrailingBlanksAndBlankLines) {
  std::string first = line({1, 12.4, 12.3, 12.5});
  // Swaps the CR LF for three blanks and a bare LF, so the line is longer than its four fields but
  // must still be read.
  first.replace(first.size() - 2, 2, "   \n");
  const std::string text =
      "X DERIV LOWER UPPER\n" + first + "\n   \r\n" + line({1.5, 10.7, 10.6, 10.8});
  const ResultsTable t = parse_results(text, "r.txt");
  EXPECT_EQ(t.layout, ResultsLayout::derivative);
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[1].x, 1.5);
  // This layout has no Y column, so y is nan in its rows.
  EXPECT_TRUE(std::isnan(t.rows[1].y));
  EXPECT_EQ(t.rows[1].estimate, 10.7);
  EXPECT_EQ(t.rows[1].lower, 10.6);
  EXPECT_EQ(t.rows[1].upper, 10.8);
}

TEST(ParseResults, OtherFilesAreRefused) {
  const std::string curve_line = line({1, 2, 3, 4, 5});
  std::string bad_field = curve_line;
  // Offsets 40 to 47 are columns 41 to 48, the end of the second field. Eight characters replace
  // eight, so the line keeps its length and the refusal comes from the number, not the layout.
  bad_field.replace(40, 8, "  3x.5  ");
  const std::pair<std::string, const char*> cases[] = {
      {"", "'r.txt' is not a results file: its first line is neither"},
      {"  1.0   76.1   10.2\n", "'r.txt' is not a results file"},
      {"  X Y PRED LOWER\r\n" + curve_line, "'r.txt' is not a results file"},
      {kCurveHeader, "'r.txt' holds no point"},
      {kCurveHeader + "\r\n", "'r.txt' holds no point"},
      {kCurveHeader + curve_line + "1 2 3 4 5\r\n", "'r.txt', line 3: not a line of 24-column"},
      {kCurveHeader + curve_line.substr(1), "'r.txt', line 2: not a line of 24-column"},
      {kCurveHeader + line({1, 2, 3, 4}), "'r.txt', line 2: 4 numbers where the header names 5"},
      {kDerivativeHeader + line({1, 2, 3, 4}) + line({1, 2, 3, 4, 5}),
       "'r.txt', line 3: 5 numbers where the header names 4"},
      {kCurveHeader + bad_field, "'r.txt', line 2, columns 25-48: not a number"},
      {kCurveHeader + std::string(24, ' ') + line({2, 3, 4, 5}), "line 2, columns 1-24"},
      {kCurveHeader + line({1, 2, kNan, 3, 4}) + line({2, 3, -kNan, 3, 4}),
       "'r.txt' is the results file of a rejected fit: every PRED is nan"},
      {kDerivativeHeader + line({1, kNan, kNan, kNan}),
       "'r.txt' is the results file of a rejected fit: every DERIV is nan"},
  };
  // The expected message also serves as the trace, since the file text itself can be long or
  // empty.
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    try {
      parse_results(text, "r.txt");
      ADD_FAILURE() << "accepted";
    } catch (const PlotError& e) {
      EXPECT_EQ(e.status(), kStatusFailed);
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(ParseResults, FieldsThatAreNotTheWritersNumbers) {
  for (const char* field : {"NaN", "infinity", "1.0 2.0", "0x10", "1e", "--1"}) {
    SCOPED_TRACE(field);
    // Pads the field to 24 columns, 21 blanks before "NaN" for example, and three good numbers
    // complete the four that the header names. Only the spelling of the first field is then left
    // to refuse.
    std::string bad = std::string(24 - std::string(field).size(), ' ') + field;
    EXPECT_THROW(parse_results(kDerivativeHeader + bad + line({2, 3, 4}), "r"), PlotError);
  }
}

}  // namespace
}  // namespace flexfit::plot
