// list_output_test.cpp - WRITELIST records: texts as they are, numbers in 24 columns.
#include "textio/output/list_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_layer_fixture.h"

namespace flexfit::textio {
namespace {

class WriteListTest : public TextLayerTest {};

// 1.0 takes 17 characters, so its 24-column field starts with 7 blanks. Texts get no padding, and
// an empty list still writes an empty record.
TEST_F(WriteListTest, TextsAndNumbersFollowEachOtherWithoutSeparator) {
  WRITELIST(kScreen, {" "});
  WRITELIST(kScreen, {std::string(37, '-')});
  WRITELIST(kScreen, {"abc  ", 1.0, "|"});
  WRITELIST(kScreen, {});
  EXPECT_EQ(screen_, " \r\n" + std::string(37, '-') + "\r\n" + "abc  " + std::string(7, ' ') +
                         "1.000000000000000|\r\n\r\n");
}

TEST_F(WriteListTest, DataLinesOfTheResultsFile) {
  const std::string results = path("results.txt");
  OPENFILE(kResultsFile, results);
  WRITELIST(kResultsFile, {1.0, -2.5, 0.0, 1.0 / 3.0, 1.2345678e7});
  WRITELIST(kResultsFile, {123.456, 0.0001, -9999999.5, 1e7});
  // The file is closed before its bytes are read back and compared.
  CLOSEFILE(kResultsFile);
  const std::string curve =
      "       1.000000000000000      -2.500000000000000"
      "       0.000000000000000       0.333333333333333"
      "  1.234567800000000D+007";
  // -9999999.500000000000000 is exactly 24 characters, so it touches the number before it with no
  // blank between.
  const std::string deriv =
      "     123.456000000000000  1.000000000000000D-004"
      "-9999999.500000000000000  1.000000000000000D+007";
  // Five and four fields of 24 columns give 120 and 96; these checks guard the expected texts
  // typed above.
  ASSERT_EQ(curve.size(), 120u);
  ASSERT_EQ(deriv.size(), 96u);
  EXPECT_EQ(file_bytes(results), curve + "\r\n" + deriv + "\r\n");
}

TEST_F(WriteListTest, LongRecordsContinueOnNewRecords) {
  // A text continues character by character; a number field moves whole to a new record.
  const std::string text300(300, 't');
  WRITELIST(kScreen, {text300});
  // Ten fields take 240 columns. The eleventh would end at column 264, past the 256 of a record,
  // so it starts a new one.
  const std::vector<ListOutItem> eleven(11, ListOutItem(1.0));
  WRITELIST(kScreen, eleven);
  WRITELIST(kScreen, {std::string(240, 'u'), 2.0});
  // 232 + 24 is exactly 256, so this number stays on the text's record, whereas after 240
  // characters it has to move.
  WRITELIST(kScreen, {std::string(232, 'v'), 2.0});
  std::string field1 = "       1.000000000000000";
  std::string field2 = "       2.000000000000000";
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += field1;
  EXPECT_EQ(screen_, std::string(256, 't') + "\r\n" + std::string(44, 't') + "\r\n" + ten + "\r\n" +
                         field1 + "\r\n" + std::string(240, 'u') + "\r\n" + field2 + "\r\n" +
                         std::string(232, 'v') + field2 + "\r\n");
}

}  // namespace
}  // namespace flexfit::textio
