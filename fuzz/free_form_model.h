// free_form_model.h - a second, deliberately plain reading of the free-form input rules (lines
// of a redirected file, then READLIST), written from the rules alone as the fuzz oracle.
#pragma once

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flexfit::fuzz {

// Lines of a file: LF ends a line, a CR right before it is dropped, byte 26 at the start of a
// line is the end, after some characters it ends the line and the file; a last line without
// LF is a line; only the first 256 characters of a line exist.
class ModelLines {
 public:
  explicit ModelLines(std::string_view bytes) : bytes_(bytes) {}

  std::optional<std::string> next() {
    if (ended_ || pos_ >= bytes_.size()) {
      ended_ = true;
      return std::nullopt;
    }
    std::string line;
    bool any = false;
    while (pos_ < bytes_.size()) {
      const char b = bytes_[pos_++];
      if (b == '\n') {
        if (!line.empty() && line.back() == '\r' && kept_cr_last_) line.pop_back();
        return finish(line);
      }
      if (b == 26) {
        if (!any) {
          ended_ = true;
          return std::nullopt;
        }
        ended_ = true;  // the line ends here and the file after it
        return finish(line);
      }
      any = true;
      kept_cr_last_ = false;
      if (line.size() < 256) {
        line += b;
        kept_cr_last_ = b == '\r';
      }
    }
    return finish(line);
  }

 private:
  std::string finish(std::string& line) {
    kept_cr_last_ = false;
    return line;
  }
  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  bool kept_cr_last_ = false;
};

// The value one number token gives, or why it gives none.
struct ModelValue {
  enum Kind { exact, overflow, underflow, subnormal, refused } kind = exact;
  double real = 0.0;  // exact, subnormal: the value; overflow, underflow: the sign (+-1)
  std::int32_t integer = 0;
  const char* code = nullptr;  // refused: IO-07 or KO-06
};

inline bool model_digit(char c) {
  return c >= '0' && c <= '9';
}

inline ModelValue model_integer(std::string_view t) {
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i == t.size()) return {ModelValue::refused, 0, 0, "IO-07"};
  long long v = 0;
  bool big = false;
  for (; i < t.size(); ++i) {
    if (!model_digit(t[i])) return {ModelValue::refused, 0, 0, "IO-07"};
    if (!big) v = v * 10 + (t[i] - '0');
    big = big || v > 10000000000LL;
  }
  if (neg) v = -v;
  if (big || v > INT32_MAX || v < INT32_MIN) return {ModelValue::refused, 0, 0, "KO-06"};
  return {ModelValue::exact, 0, static_cast<std::int32_t>(v)};
}

// Sign, mantissa (digits with at most one period, at least one digit), then an exponent that
// is a letter E/e/D/d with a signed integer or a sign with an integer. The first 15 significant
// digits are kept, rounded by the 16th, then converted to the nearest double.
inline ModelValue model_double(std::string_view t) {
  const ModelValue bad{ModelValue::refused, 0, 0, "IO-07"};
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::string digits;
  long point = 0;  // value = 0.digits x 10^point
  bool seen_point = false, any = false;
  for (; i < t.size() && (model_digit(t[i]) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      if (seen_point) return bad;
      seen_point = true;
      continue;
    }
    any = true;
    if (digits.empty() && t[i] == '0') {
      if (seen_point) --point;
      continue;
    }
    if (digits.size() < 17) digits += t[i];  // 15 kept and one to round them are enough
    if (!seen_point) ++point;
  }
  if (!any) return bad;
  long exponent = 0;
  if (i < t.size()) {
    if (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D') ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    if (i == t.size()) return bad;
    for (; i < t.size(); ++i) {
      if (!model_digit(t[i])) return bad;
      if (exponent < 10000000) exponent = exponent * 10 + (t[i] - '0');
    }
    if (eneg) exponent = -exponent;
  }
  const double sign = neg ? -1.0 : 1.0;
  if (digits.empty()) return {ModelValue::exact, neg ? -0.0 : 0.0};
  if (digits.size() > 15) {
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
      int k = 14;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        digits = "1" + digits.substr(0, 14);
        ++point;
      }
    }
  }
  const long e10 = point + exponent;
  if (e10 > 400) return {ModelValue::overflow, sign};
  if (e10 < -400) return {ModelValue::underflow, sign};
  const std::string text = "0." + digits + "e" + std::to_string(e10);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (std::isinf(v)) return {ModelValue::overflow, sign};
  if (v == 0.0) return {ModelValue::underflow, sign};
  if (v < DBL_MIN) return {ModelValue::subnormal, sign * v};
  return {ModelValue::exact, sign * v};
}

// What one item holds after a call: untouched, or a value.
struct ModelItem {
  bool set = false;
  ModelValue value;
};

enum class ModelOutcome { normal, end_of_file, report };

struct ModelCall {
  ModelOutcome outcome = ModelOutcome::normal;
  const char* code = nullptr;  // report: its code
};

// One READLIST call over `lines` into `items` (all integers or all doubles).
class ModelReader {
 public:
  ModelReader(ModelLines& lines, std::vector<ModelItem>& items, bool integers, bool end_branch)
      : lines_(lines), items_(items), integers_(integers), end_branch_(end_branch) {}

  ModelCall run() {
    if (!fresh_line()) return at_end();
    while (next_ < items_.size()) {
      if (col_ >= line_.size()) {
        if (!fresh_line()) return at_end();
        continue;
      }
      while (col_ < line_.size() && white(line_[col_])) ++col_;
      if (col_ >= line_.size()) continue;
      long r = 0;
      const char* code = repeat_count(r);
      if (code != nullptr) return report(code);
      if (r > 0 && col_ >= line_.size()) {
        skip(r);
        continue;
      }
      const char c = line_[col_];
      if (c == '/') return {};
      if (c == ',' || (r > 0 && c == ' ')) {
        ++col_;
        skip(r > 0 ? r : 1);
        continue;
      }
      const char after = col_ + 1 < line_.size() ? line_[col_ + 1] : '\0';
      if (model_digit(c) || c == '+' || c == '-' || (c == '.' && !logical(after))) {
        const std::string tok = token();
        for (long k = 0; k < (r > 0 ? r : 1) && next_ < items_.size(); ++k) {
          const ModelValue v = integers_ ? model_integer(tok) : model_double(tok);
          if (v.kind == ModelValue::refused) return report(v.code);
          items_[next_++] = {true, v};
        }
      } else if (logical(c) || c == '.' || c == '\'') {
        return report("IO-11");
      } else if (c == '(') {
        return report(complex_pair());
      } else {
        return report("IO-07");
      }
      while (col_ < line_.size() && white(line_[col_])) ++col_;
      if (col_ < line_.size() && line_[col_] == ',') ++col_;
    }
    return {};
  }

 private:
  static bool white(char c) { return c == ' ' || c == '\t'; }
  static bool logical(char c) { return c == 'T' || c == 'F' || c == 't' || c == 'f'; }
  static bool ends_token(char c) { return white(c) || c == ',' || c == '/' || c == ')'; }

  bool fresh_line() {
    col_ = 0;
    auto l = lines_.next();
    if (!l) return false;
    line_ = *l;
    return true;
  }
  ModelCall at_end() {
    if (end_branch_) return {ModelOutcome::end_of_file};
    return report("IO-09");
  }
  static ModelCall report(const char* code) { return {ModelOutcome::report, code}; }

  // An optional sign, digits and directly an asterisk: sets r and moves past it.
  const char* repeat_count(long& r) {
    std::size_t c = col_;
    bool neg = false;
    if (c < line_.size() && (line_[c] == '+' || line_[c] == '-')) neg = line_[c++] == '-';
    const std::size_t first = c;
    long n = 0;
    while (c < line_.size() && model_digit(line_[c])) {
      if (n < 1000000000000L) n = n * 10 + (line_[c] - '0');
      ++c;
    }
    if (c == first || c >= line_.size() || line_[c] != '*') return nullptr;
    if (neg || n == 0) return "IO-07";
    r = n;
    col_ = c + 1;
    return nullptr;
  }
  void skip(long n) {
    const std::size_t left = items_.size() - next_;
    next_ += static_cast<std::size_t>(n) < left ? static_cast<std::size_t>(n) : left;
  }
  std::string token() {
    const std::size_t start = col_;
    while (col_ < line_.size() && !ends_token(line_[col_])) ++col_;
    return line_.substr(start, col_ - start);
  }
  // "(re, im)" on one line; a malformed pair is IO-07, a well-formed one IO-11.
  const char* complex_pair() {
    ++col_;
    for (int part = 0; part < 2; ++part) {
      while (col_ < line_.size() && white(line_[col_])) ++col_;
      const std::string t = token();
      if (t.empty() || model_double(t).kind == ModelValue::refused) return "IO-07";
      while (col_ < line_.size() && white(line_[col_])) ++col_;
      if (col_ >= line_.size() || line_[col_] != (part == 0 ? ',' : ')')) return "IO-07";
      ++col_;
    }
    return "IO-11";
  }

  ModelLines& lines_;
  std::vector<ModelItem>& items_;
  bool integers_;
  bool end_branch_;
  std::string line_;
  std::size_t col_ = 0;
  std::size_t next_ = 0;
};

}  // namespace flexfit::fuzz
