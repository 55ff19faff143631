// formatted_output_test.cpp - WRITEFORM with the program's layouts, reversion and overflow.
#include "textio/output/formatted_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_layer_fixture.h"
#include "textio/output/flexfit_layouts.h"

namespace flexfit::textio {
namespace {

class WriteFormTest : public TextLayerTest {
 protected:
  // Clears the captured screen first, so the returned text holds only the records of this call.
  // The result is a copy, so a test may keep it across later calls.
  std::string written(Layout layout, std::vector<FormItem> items) {
    screen_.clear();
    WRITEFORM(kScreen, layout, items);
    return screen_;
  }
};

// The number has four columns after one blank. -999 just fills them, while 10000 and -1000 need
// five, so four asterisks replace the number and the text after it keeps its place.
TEST_F(WriteFormTest, CountOfRecordsRead) {
  EXPECT_EQ(written(kCountLayout, {0, "lines were read"}), "    0 lines were read\r\n");
  EXPECT_EQ(written(kCountLayout, {1000, "lines were read"}), " 1000 lines were read\r\n");
  EXPECT_EQ(written(kCountLayout, {-999, "lines were read"}), " -999 lines were read\r\n");
  EXPECT_EQ(written(kCountLayout, {10000, "lines were read"}), " **** lines were read\r\n");
  EXPECT_EQ(written(kCountLayout, {-1000, "lines were read"}), " **** lines were read\r\n");
}

TEST_F(WriteFormTest, EchoOfTheLastRecordRevertsToItsGroup) {
  EXPECT_EQ(written(kEchoLayout, {1.0, 2.5}), "       1.000        2.500\r\n");
  std::vector<FormItem> eleven;
  // The conversion makes the items doubles, as the layout's fixed-point fields expect, and not
  // integers.
  for (int i = 0; i < 11; ++i) eleven.emplace_back(double(i));
  const std::string screen = written(kEchoLayout, eleven);
  const std::string line1 = "       0.000        1.000        2.000        3.000";
  const std::string line2 = "       4.000        5.000        6.000        7.000";
  const std::string line3 = "       8.000        9.000       10.000";
  // Four 12-column fields with single blanks between them make 4*12 + 3 = 51 columns. Eleven
  // values split 4, 4 and 3, and the last record is 3*12 + 2 = 38 columns, with no blank after its
  // final field.
  ASSERT_EQ(line1.size(), 51u);
  ASSERT_EQ(line3.size(), 38u);
  EXPECT_EQ(screen, line1 + "\r\n" + line2 + "\r\n" + line3 + "\r\n");
  // 1000000000.000 needs 14 columns and overflows the 12, while -0.0004 rounds to zero at three
  // decimals and loses its minus sign.
  EXPECT_EQ(written(kEchoLayout, {1e9, -0.0004}), "************        0.000\r\n");
}

TEST_F(WriteFormTest, SmootherLinesHeadersAndThePrompt) {
  EXPECT_EQ(written(kDfCvLayout, {"Smoother DF = ", 12.34567}),
            " Smoother DF =         12.3457\r\n");
  // The smoother's values keep their digits where 4 decimals would hide them.
  EXPECT_EQ(written(kSparLayout, {"Smoother SPAR = ", 1e12}),
            " Smoother SPAR = 1.000000000D+12\r\n");
  // With 4 decimals 3.2e-9 would read 0.0000, so the exponent form appears; a true zero keeps the
  // fixed form.
  EXPECT_EQ(written(kDfCvLayout, {"Smoother CV = ", 3.2e-9}), " Smoother CV = 3.200000000D-09\r\n");
  EXPECT_EQ(written(kDfCvLayout, {"Smoother CV = ", 0.0}), " Smoother CV =          0.0000\r\n");
  EXPECT_EQ(written(kCurveHeaderLayout, {"X Y PRED LOWER  UPPER"}), "  X Y PRED LOWER  UPPER\r\n");
  EXPECT_EQ(written(kDerivativeHeaderLayout, {"X DERIV LOWER  UPPER"}),
            "  X DERIV LOWER  UPPER\r\n");
  EXPECT_EQ(written(kTPromptLayout, {"Enter the t value for ", 44.0, " DF"}),
            " Enter the t value for  44.00   DF\r\n");
  // -100.00 takes seven columns and the field has six.
  EXPECT_EQ(written(kTPromptLayout, {"Enter the t value for ", -100.0, " DF"}),
            " Enter the t value for ******   DF\r\n");
}

TEST_F(WriteFormTest, FieldsSkipsAndTheEndOfTheItems) {
  // A skip takes effect only when a later field is written, so neither the final skip nor one
  // before a field without an item leaves trailing blanks.
  constexpr LayoutElement cut[] = {text_field(3), skip(2), text_field(2), skip(5)};
  EXPECT_EQ(written(cut, {"abcdef", "xy"}), "abc  xy\r\n");  // trailing skip adds nothing
  EXPECT_EQ(written(cut, {"abcdef"}), "abc\r\n");            // stops at the field with no item
  EXPECT_EQ(written(cut, {}), "\r\n");
  // Without a group, reversion restarts the whole layout, so the leading skip is repeated on each
  // record.
  constexpr LayoutElement no_group[] = {skip(1), integer_field(3)};
  EXPECT_EQ(written(no_group, {1, 22, 333}), "   1\r\n  22\r\n 333\r\n");
  // Reversion goes to the last top-level group with its repeat count, not to the start.
  constexpr LayoutElement lead_and_group[] = {text_field(2), group(2), integer_field(3),
                                              group_end()};
  EXPECT_EQ(written(lead_and_group, {"ab", 1, 2, 3, 4, 5}), "ab  1  2\r\n  3  4\r\n  5\r\n");
  // The outer group runs twice, each pass taking one integer and two texts, so six items fill a
  // single record. The items run out exactly at the layout's end, and no empty record follows.
  constexpr LayoutElement nested[] = {group(2),      integer_field(2), group(2),
                                      text_field(1), group_end(),      group_end()};
  EXPECT_EQ(written(nested, {1, "a", "b", 2, "c", "d"}), " 1ab 2cd\r\n");
  // No element here can consume the item, so reverting for it would never finish; one empty record
  // is written and the call returns.
  constexpr LayoutElement only_skips[] = {skip(3)};
  EXPECT_EQ(written(only_skips, {1}), "\r\n");
}

}  // namespace
}  // namespace flexfit::textio
