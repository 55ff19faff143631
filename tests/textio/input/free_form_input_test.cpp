// free_form_input_test.cpp - READLIST and READTEXT: the free-form syntax and its refusals.
#include "textio/input/free_form_input.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "text_layer_fixture.h"

namespace flexfit::textio {
namespace {

constexpr double kOld = -777.0;  // the value an item holds before the read

class ReadListTest : public TextLayerTest {};

// A line typed for doubles: the values read, or the report code that ends the run.
struct DoubleCase {
  const char* typed;
  int count;                       // doubles asked for
  std::array<double, 3> expected;  // kOld: left unchanged
  const char* error;               // report code, or nullptr
};

TEST_F(ReadListTest, Doubles) {
  const DoubleCase cases[] = {
      {"2.5\n", 1, {2.5}, nullptr},
      {"2.5D0\n", 1, {2.5}, nullptr},
      {"2.5e0\n", 1, {2.5}, nullptr},
      {"25-1\n", 1, {2.5}, nullptr},
      {"+.25E+1\n", 1, {2.5}, nullptr},
      {"2,5\n", 1, {2.0}, nullptr},
      {"7\n", 1, {7.0}, nullptr},
      {"5.\n", 1, {5.0}, nullptr},
      {"-0\n", 1, {-0.0}, nullptr},
      {"1.5-3\n", 1, {0.0015}, nullptr},
      {"1+3\n", 1, {1000.0}, nullptr},
      {"1d-2\n", 1, {0.01}, nullptr},
      {"\n   \t\n  4.5)\n", 1, {4.5}, nullptr},
      {",\n", 1, {kOld}, nullptr},
      {"/\n", 1, {kOld}, nullptr},
      {"1 2 3\n", 3, {1, 2, 3}, nullptr},
      {"1 2\n3\n", 3, {1, 2, 3}, nullptr},
      {"1 2 3 4\n", 3, {1, 2, 3}, nullptr},
      {"1,,3\n", 3, {1, kOld, 3}, nullptr},
      {"1 , , 3\n", 3, {1, kOld, 3}, nullptr},
      {"1 /\n", 3, {1, kOld, kOld}, nullptr},
      {"2*0 7\n", 3, {0, 0, 7}, nullptr},
      {"3*2.5\n", 3, {2.5, 2.5, 2.5}, nullptr},
      {"5*2.5\n", 3, {2.5, 2.5, 2.5}, nullptr},
      {"2*\n9\n", 3, {kOld, kOld, 9}, nullptr},
      {"2* 9\n", 3, {kOld, kOld, 9}, nullptr},
      {"2*,9\n", 3, {kOld, kOld, 9}, nullptr},
      {"+2*1 3\n", 3, {1, 1, 3}, nullptr},
      {"1,\n2 3\n", 3, {1, 2, 3}, nullptr},
      // Only 15 significant digits count; the 16th rounds the 15th.
      {"0.1234567890123456789\n", 1, {0.123456789012346}, nullptr},
      {"1.2345678901234549\n", 1, {1.23456789012345}, nullptr},
      {"1.2345678901234550\n", 1, {1.23456789012346}, nullptr},
      {"999999999999999.5\n", 1, {1e15}, nullptr},
      {"9999999999999995e-15\n", 1, {10.0}, nullptr},
      {"12345678901234567890\n", 1, {1.23456789012346e19}, nullptr},
      {"-0.000000000000000000001234\n", 1, {-1.234e-21}, nullptr},
      {"000123.4500\n", 1, {123.45}, nullptr},
      {"1e400\n", 1, {std::numeric_limits<double>::max()}, nullptr},
      {"1e-400\n", 1, {0.0}, nullptr},
      // Refusals.
      {"t\n", 1, {}, "IO-11"},
      {".true.\n", 1, {}, "IO-11"},
      {"F\n", 1, {}, "IO-11"},
      {"'a'\n", 1, {}, "IO-11"},
      {"(1.5, 2)\n", 1, {}, "IO-11"},
      {"(1 2)\n", 1, {}, "IO-07"},
      {"(1,)\n", 1, {}, "IO-07"},
      {"(x,1)\n", 1, {}, "IO-07"},
      {"x\n", 1, {}, "IO-07"},
      {"\"a\"\n", 1, {}, "IO-07"},
      {"*\n", 1, {}, "IO-07"},
      {".\n", 1, {}, "IO-07"},
      {"+\n", 1, {}, "IO-07"},
      {"1e\n", 1, {}, "IO-07"},
      {"1e+\n", 1, {}, "IO-07"},
      {"1.2.3\n", 1, {}, "IO-07"},
      {"3x\n", 1, {}, "IO-07"},
      {"2.5f0\n", 1, {}, "IO-07"},
      {"0*5\n", 1, {}, "IO-07"},
      {"-1*5\n", 1, {}, "IO-07"},
      {"2*\t5\n", 3, {}, "IO-07"},
      {"2 * 3\n", 3, {}, "IO-07"},
      {"3\r5\n", 1, {}, "IO-07"},
      {"\r", 1, {}, "IO-07"},
      {"", 1, {}, "IO-09"},
      {"1 2\n", 3, {}, "IO-09"},
      {"\x1a\n", 1, {}, "IO-09"},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(c.typed);
    keyboard(c.typed);
    std::array<double, 3> v = {kOld, kOld, kOld};
    std::span<double> items(v.data(), static_cast<std::size_t>(c.count));
    if (c.error != nullptr) {
      const std::string screen = screen_after_end([&] { READLIST(kKeyboard, items); });
      EXPECT_EQ(screen.substr(0, 12), std::string("*ERR* ") + c.error + " ");
      continue;
    }
    screen_.clear();
    EXPECT_EQ(READLIST(kKeyboard, items), ReadOutcome::normal);
    for (int i = 0; i < 3; ++i) {
      const double want = i < c.count ? c.expected[i] : kOld;
      EXPECT_EQ(v[i], want) << "item " << i;
      EXPECT_EQ(std::signbit(v[i]), std::signbit(want)) << "item " << i;
    }
    EXPECT_EQ(screen_, "");
  }
}

struct IntegerCase {
  const char* typed;
  std::int32_t expected;
  const char* error;
};

TEST_F(ReadListTest, Integers) {
  const IntegerCase cases[] = {
      {"3\n", 3, nullptr},
      {"  3  \n", 3, nullptr},
      {"3,\n", 3, nullptr},
      {"3/\n", 3, nullptr},
      {"3 4\n", 3, nullptr},
      {"+12\n", 12, nullptr},
      {"-2147483648\n", std::numeric_limits<std::int32_t>::min(), nullptr},
      {"2147483647\n", std::numeric_limits<std::int32_t>::max(), nullptr},
      {"2147483648\n", 0, "KO-06"},
      {"-2147483649\n", 0, "KO-06"},
      {"99999999999999999999999\n", 0, "KO-06"},
      {"3.0\n", 0, "IO-07"},
      {"3e0\n", 0, "IO-07"},
      {"abc\n", 0, "IO-07"},
      {"-\n", 0, "IO-07"},
      {"three\n", 0, "IO-11"},
      {"t\n", 0, "IO-11"},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.typed);
    keyboard(c.typed);
    std::int32_t k = -5;
    if (c.error != nullptr) {
      const std::string screen = screen_after_end([&] { READLIST(kKeyboard, {&k}); });
      EXPECT_EQ(screen.substr(0, 12), std::string("*ERR* ") + c.error + " ");
      continue;
    }
    EXPECT_EQ(READLIST(kKeyboard, {&k}), ReadOutcome::normal);
    EXPECT_EQ(k, c.expected);
  }
}

TEST_F(ReadListTest, EveryCallStartsOnAFreshLine) {
  keyboard("3 4\n5, 6\n\n7\n");
  std::int32_t k = 0;
  double d = 0;
  READLIST(kKeyboard, {&k});
  EXPECT_EQ(k, 3);
  READLIST(kKeyboard, {&d});
  EXPECT_EQ(d, 5.0);
  READLIST(kKeyboard, {&k});
  EXPECT_EQ(k, 7);
}

TEST_F(ReadListTest, MixedItemsUnderOneRepeatCount) {
  keyboard("2*4 1.5\n");
  std::int32_t k = 0;
  double a = 0, b = 0;
  READLIST(kKeyboard, {&k, &a, &b});
  EXPECT_EQ(k, 4);
  EXPECT_EQ(a, 4.0);
  EXPECT_EQ(b, 1.5);
}

TEST_F(ReadListTest, RefusalAfterAValueKeepsTheValueRead) {
  keyboard("2 * 3\n");
  std::array<double, 3> v = {kOld, kOld, kOld};
  screen_after_end([&] { READLIST(kKeyboard, v); });
  EXPECT_EQ(v[0], 2.0);
  EXPECT_EQ(v[1], kOld);
}

TEST_F(ReadListTest, EndBranchReturnsWithWhatWasRead) {
  const std::string data = path("data.txt");
  write_file(data, "1 2 3\n4 5\n");
  OPENFILE(kDataFile, data);
  std::array<double, 3> v = {kOld, kOld, kOld};
  EXPECT_EQ(READLIST(kDataFile, v, true), ReadOutcome::normal);
  EXPECT_EQ(v, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(READLIST(kDataFile, v, true), ReadOutcome::end_of_file);
  EXPECT_EQ(v, (std::array<double, 3>{4, 5, 3}));  // X and Y1 new, Y2 kept
  EXPECT_EQ(READLIST(kDataFile, v, true), ReadOutcome::end_of_file);
  EXPECT_EQ(screen_, "");
}

TEST_F(ReadListTest, EndOfFileWithoutEndBranchIsReported) {
  keyboard("");
  double d = 0;
  EXPECT_EQ(screen_after_end([&] { READLIST(kKeyboard, {&d}); }),
            "*ERR* IO-09 File input/output failed: end of file\r\n");
}

// Random lines of the characters that matter: a read either returns or ends the run with one
// report line of a free-form code. Run under the sanitizers, it also shows that no read
// strays beyond its line.
TEST_F(ReadListTest, RandomLinesReturnOrReportOneCode) {
  const std::string alphabet = " \t,/()*+-.0123456789eEdDtF'\"x\r\x1a";
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int lines = 1 + static_cast<int>(rng() % 3);
    for (int l = 0; l < lines; ++l) {
      const int len = static_cast<int>(rng() % 300);
      for (int i = 0; i < len; ++i) bytes += alphabet[rng() % alphabet.size()];
      bytes += '\n';
    }
    keyboard(bytes);
    screen_.clear();
    std::int32_t k = 0;
    std::array<double, 4> v{};
    try {
      if (round % 2 == 0) {
        READLIST(kKeyboard, {&k, &v[0]});
      } else {
        READLIST(kKeyboard, v, round % 4 == 1);
      }
      EXPECT_EQ(screen_, "");
    } catch (const RunEnded&) {
      ASSERT_GE(screen_.size(), 14u);
      const std::string code = screen_.substr(6, 5);
      EXPECT_TRUE(code == "IO-07" || code == "IO-11" || code == "KO-06" || code == "IO-09")
          << screen_;
      EXPECT_EQ(screen_.find("\r\n"), screen_.size() - 2) << screen_;
    }
    reset_text_layer();
    capture_screen(&screen_);
  }
}

class ReadTextTest : public TextLayerTest {};

TEST_F(ReadTextTest, FieldIsTheFirstColumnsAsTyped) {
  struct Case {
    const char* typed;
    int w;
    int length;
    const char* expected;
  };
  const Case cases[] = {
      {"yes\n", 3, 3, "yes"},   {"YES please\n", 3, 3, "YES"},
      {"y\n", 3, 3, "y  "},     {" yes\n", 3, 3, " ye"},
      {"\n", 3, 3, "   "},      {"'my file'  \n", 12, 12, "'my file'   "},
      {"abcdef\n", 4, 2, "cd"}, {"abcdef\n", 2, 4, "ab  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    keyboard(c.typed);
    std::string target(c.length, '#');
    EXPECT_EQ(READTEXT(kKeyboard, c.w, std::span<char>(target.data(), target.size())),
              ReadOutcome::normal);
    EXPECT_EQ(target, c.expected);
  }
}

TEST_F(ReadTextTest, LongLineKeepsItsFirst256Columns) {
  keyboard(std::string(255, 'a') + "bcd\n");
  std::string target(300, '#');
  READTEXT(kKeyboard, 300, std::span<char>(target.data(), target.size()));
  EXPECT_EQ(target, std::string(255, 'a') + "b" + std::string(44, ' '));
}

TEST_F(ReadTextTest, EndOfFileIsReported) {
  keyboard("");
  std::array<char, 3> answer;
  EXPECT_EQ(screen_after_end([&] { READTEXT(kKeyboard, 3, answer); }),
            "*ERR* IO-09 File input/output failed: end of file\r\n");
}

}  // namespace
}  // namespace flexfit::textio
