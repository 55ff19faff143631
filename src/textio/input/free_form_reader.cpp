// free_form_reader.cpp - the free-form rules: values cut from lines and converted.
#include "textio/input/free_form_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace flexfit::textio {

namespace {

constexpr int kKeptDigits = 15;
// Exponents are accumulated only up to here; beyond it every value is out of range anyway.
constexpr long kExponentCeiling = 100000;
// Repeat counts are accumulated only up to here (in 64 bits whatever long is): no line holds
// more items.
constexpr std::int64_t kRepeatCeiling = std::int64_t{1} << 40;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_white(char c) {
  return c == ' ' || c == '\t';
}
bool ends_token(char c) {
  return is_white(c) || c == ',' || c == '/' || c == ')';
}
bool is_logical_letter(char c) {
  return c == 'T' || c == 'F' || c == 't' || c == 'f';
}

// A refused value unwinds the whole read; read_free_form turns it into its result.
struct Refusal {
  std::string_view code;
};

[[noreturn]] void bad_character() {
  throw Refusal{"IO-07"};
}
[[noreturn]] void wrong_type() {
  throw Refusal{"IO-11"};
}

// Converts an integer token: an optional sign and digits, nothing else.
std::int32_t integer_value(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i == token.size()) bad_character();
  long long magnitude = 0;
  bool too_large = false;
  for (; i < token.size(); ++i) {
    if (!is_digit(token[i])) bad_character();
    if (!too_large) magnitude = magnitude * 10 + (token[i] - '0');
    if (magnitude > 2147483648LL) too_large = true;
  }
  const long long value = negative ? -magnitude : magnitude;
  if (too_large || value > std::numeric_limits<std::int32_t>::max()) throw Refusal{"KO-06"};
  return static_cast<std::int32_t>(value);
}

// Converts a double token. The mantissa keeps its first 15 significant digits, rounded by
// the 16th; the kept digits and the exponent are then converted to the nearest double.
double double_value(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';

  // Step 1: the mantissa. `kept` holds up to 15 significant digits; the value is
  // kept * 10^scale before rounding.
  long long kept = 0;
  int kept_count = 0;
  int sixteenth = -1;  // the 16th significant digit, when there is one
  long scale = 0;
  bool any_digit = false;
  bool seen_point = false;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '.') {
      if (seen_point) bad_character();
      seen_point = true;
      continue;
    }
    if (!is_digit(c)) break;
    any_digit = true;
    const int digit = c - '0';
    if (kept_count == 0 && digit == 0) {
      if (seen_point) --scale;  // a leading zero after the point only moves the point
      continue;
    }
    if (kept_count < kKeptDigits) {
      kept = kept * 10 + digit;
      ++kept_count;
      if (seen_point) --scale;
    } else {
      if (kept_count == kKeptDigits && sixteenth < 0) sixteenth = digit;
      if (!seen_point) ++scale;  // a dropped integer digit still counts for the point
    }
  }
  if (!any_digit) bad_character();

  // Step 2: the exponent: a letter and a signed integer, or a sign and an integer.
  long exponent = 0;
  if (i < token.size()) {
    const char c = token[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      ++i;
    else if (c != '+' && c != '-')
      bad_character();
    bool exp_negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
      exp_negative = token[i++] == '-';
    }
    if (i == token.size()) bad_character();
    for (; i < token.size(); ++i) {
      if (!is_digit(token[i])) bad_character();
      exponent = std::min(exponent * 10 + (token[i] - '0'), kExponentCeiling);
    }
    if (exp_negative) exponent = -exponent;
  }

  // Step 3: the 16th digit rounds the 15th; a carry out of 15 nines moves one place up.
  if (sixteenth >= 5) {
    ++kept;
    if (kept == 1000000000000000LL) {
      kept = 100000000000000LL;
      ++scale;
    }
  }
  if (kept == 0) return negative ? -0.0 : 0.0;

  // Step 4: nearest double of kept * 10^(scale + exponent).
  const long power = std::clamp(scale + exponent, -kExponentCeiling, kExponentCeiling);
  // At most 15 digits, 'e' and a signed exponent of at most 6 digits.
  std::array<char, 40> text;
  char* end = std::to_chars(text.data(), text.data() + 20, kept).ptr;
  *end = 'e';
  end = std::to_chars(end + 1, text.data() + text.size(), power).ptr;
  double value = 0.0;
  auto parsed = std::from_chars(text.data(), end, value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Beyond the doubles: the largest magnitude above, zero below.
    value = power > 0 ? std::numeric_limits<double>::max() : 0.0;
  }
  return negative ? -value : value;
}

// Reads one free-form call's worth of values from successive lines.
class ListReader {
 public:
  // Targets are either `items` or, for a list of doubles only, `reals`.
  ListReader(LineSource& lines, std::span<const ListItem> items, std::span<double> reals)
      : lines_(lines),
        items_(items),
        reals_(reals),
        count_(items.empty() ? reals.size() : items.size()) {}

  ReadOutcome run() {
    if (!next_line()) return ReadOutcome::end_of_file;
    while (next_item_ < count_) {
      if (column_ >= line_.length) {
        if (!next_line()) return ReadOutcome::end_of_file;
        continue;
      }
      skip_white();
      if (column_ >= line_.length) continue;

      const std::int64_t repeat = repeat_count();
      if (repeat > 0 && column_ >= line_.length) {
        skip_items(repeat);  // the line ends right after the count: null values
        continue;
      }
      const char c = line_.chars[column_];
      if (c == '/') return ReadOutcome::normal;
      if (c == ',' || (repeat > 0 && c == ' ')) {
        ++column_;
        skip_items(repeat > 0 ? repeat : 1);
        continue;
      }
      if (is_digit(c) || c == '+' || c == '-' || (c == '.' && !logical_after_point())) {
        store_number(repeat > 0 ? repeat : 1);
      } else if (is_logical_letter(c) || c == '.' || c == '\'') {
        wrong_type();
      } else if (c == '(') {
        refuse_complex_pair();
      } else {
        bad_character();
      }
      skip_white();
      if (column_ < line_.length && line_.chars[column_] == ',') ++column_;
    }
    return ReadOutcome::normal;
  }

 private:
  bool next_line() {
    column_ = 0;
    return lines_.next_line(line_);
  }

  char at(int col) const { return col < line_.length ? line_.chars[col] : '\0'; }

  void skip_white() {
    while (column_ < line_.length && is_white(line_.chars[column_])) ++column_;
  }

  bool logical_after_point() const { return is_logical_letter(at(column_ + 1)); }

  // An optional sign, digits and directly an asterisk: the count, with the column moved past
  // the asterisk. Returns 0 (and consumes nothing) when the text is not a repeat count.
  std::int64_t repeat_count() {
    int col = column_;
    bool negative = false;
    if (at(col) == '+' || at(col) == '-') negative = at(col++) == '-';
    const int first_digit = col;
    std::int64_t count = 0;
    while (col < line_.length && is_digit(line_.chars[col])) {
      count = std::min<std::int64_t>(count * 10 + (line_.chars[col] - '0'), kRepeatCeiling);
      ++col;
    }
    if (col == first_digit || at(col) != '*') return 0;
    if (negative || count == 0) bad_character();
    column_ = col + 1;
    return count;
  }

  void skip_items(std::int64_t count) {
    next_item_ += static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(count_ - next_item_)));
  }

  std::string_view token() {
    const int start = column_;
    while (column_ < line_.length && !ends_token(line_.chars[column_])) ++column_;
    return std::string_view(line_.chars.data() + start, static_cast<std::size_t>(column_ - start));
  }

  void store_number(std::int64_t count) {
    const std::string_view text = token();
    // Items of both kinds may follow under one repeat count: convert for each kind as needed.
    for (std::int64_t k = 0; k < count && next_item_ < count_; ++k, ++next_item_) {
      if (items_.empty()) {
        reals_[next_item_] = double_value(text);
        continue;
      }
      const ListItem& item = items_[next_item_];
      if (item.integer != nullptr) *item.integer = integer_value(text);
      if (item.real != nullptr) *item.real = double_value(text);
    }
  }

  // A complex pair "(re, im)" is checked for its form (IO-07) and then refused (IO-11).
  [[noreturn]] void refuse_complex_pair() {
    ++column_;  // the left parenthesis
    for (int part = 0; part < 2; ++part) {
      skip_white();
      const std::string_view text = token();
      if (text.empty()) bad_character();
      double_value(text);
      skip_white();
      if (at(column_) != (part == 0 ? ',' : ')')) bad_character();
      ++column_;
    }
    wrong_type();
  }

  LineSource& lines_;
  std::span<const ListItem> items_;
  std::span<double> reals_;
  std::size_t count_;
  Line line_;
  int column_ = 0;
  std::size_t next_item_ = 0;
};

}  // namespace

FreeFormRead read_free_form(LineSource& lines, std::span<const ListItem> items) {
  try {
    return {ListReader(lines, items, {}).run()};
  } catch (const Refusal& r) {
    return {ReadOutcome::normal, r.code};
  }
}

FreeFormRead read_free_form(LineSource& lines, std::span<double> items) {
  try {
    return {ListReader(lines, {}, items).run()};
  } catch (const Refusal& r) {
    return {ReadOutcome::normal, r.code};
  }
}

bool free_form_double(std::string_view token, double& value) {
  try {
    value = double_value(token);
    return true;
  } catch (const Refusal&) {
    return false;
  }
}

}  // namespace flexfit::textio
