// fuzz_free_form_input.cpp - READLIST on arbitrary bytes, with an independent check of the
// first value read.
//
// Input: byte 0 chooses the call: bits 0-3 modulo 12 give the item list (0: one integer,
// k: k doubles), bit 4 asks for the end branch, bit 5 reads from the data file instead of the
// keyboard. The other bytes are the source. READLIST is called again and again until the run
// ends or the end of the source is met.
//
// Checked on every input: the run ends only through the report line of a free-form reading
// code; no end-of-file report with an end branch and no end-of-file outcome without one; every
// double is either untouched or finite; and when the first line is made of plain number
// characters, its first token is read exactly as the rules say (compared with a conversion
// written here from the rules, on top of strtod).
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "textio/connections.h"
#include "textio/free_form_input.h"
#include "textio/in_process.h"
#include "textio/run_end.h"

namespace {

using flexfit::textio::ListItem;
using flexfit::textio::ReadOutcome;

constexpr int kMaxDoubles = 11;
constexpr int kMaxCalls = 300;  // each call consumes at least one line or ends the run
constexpr std::uint64_t kSentinelBits = 0x7ff8dead0000beefULL;  // a NaN no reading can give
constexpr std::int32_t kIntSentinel = 0x5a5a5a5a;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "FINDING: %s [%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

double sentinel() {
  double d;
  std::memcpy(&d, &kSentinelBits, sizeof d);
  return d;
}

bool is_sentinel(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits == kSentinelBits;
}

std::string data_file_path() {
  return "/tmp/flexfit_fuzz_reader_" + std::to_string(::getpid()) + ".txt";
}

// The expected result of reading the first token, worked out from the rules alone.
struct Expected {
  enum Kind { none, value, refused_io07, refused_ko06 } kind = none;
  double real = 0.0;          // doubles
  std::int32_t integer = 0;   // integer
  bool out_of_range = false;  // beyond the doubles: the largest magnitude or 0 is accepted
  bool subnormal = false;     // a subnormal result: the exact value or 0 is accepted
};

bool plain_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
         c == 'd' || c == 'D' || c == ' ' || c == '\t';
}

// The first line of `src` when every character of it is a blank, a tab or a character that can
// be part of a number, and it is short enough to be read whole; otherwise nothing.
std::optional<std::string_view> plain_first_line(std::string_view src) {
  const std::size_t lf = src.find('\n');
  if (lf == std::string_view::npos) return std::nullopt;  // keep to lines with a line end
  std::string_view line = src.substr(0, lf);
  if (line.size() > 256) return std::nullopt;
  for (char c : line) {
    if (!plain_number_char(c)) return std::nullopt;
  }
  return line;
}

std::string_view first_token(std::string_view line) {
  std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  std::size_t e = line.find_first_of(" \t", b);
  return line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}

Expected expected_integer(std::string_view t) {
  Expected x;
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i == t.size()) return {Expected::refused_io07};
  long long v = 0;
  bool big = false;
  for (; i < t.size(); ++i) {
    if (!digit(t[i])) return {Expected::refused_io07};
    if (!big) v = v * 10 + (t[i] - '0');
    if (v > 10000000000LL) big = true;
  }
  if (neg) v = -v;
  if (big || v > INT32_MAX || v < INT32_MIN) return {Expected::refused_ko06};
  x.kind = Expected::value;
  x.integer = static_cast<std::int32_t>(v);
  return x;
}

// Doubles: sign, mantissa with at most one period and at least one digit, then nothing, or a
// letter E/e/D/d and a signed integer, or a sign and an integer. Only the first 15 significant
// digits count, rounded by the 16th.
Expected expected_double(std::string_view t) {
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::string digits;  // significant digits, leading zeros dropped
  long point = 0;      // the value is 0.digits x 10^point
  bool seen_point = false, any = false;
  for (; i < t.size() && (digit(t[i]) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      if (seen_point) return {Expected::refused_io07};
      seen_point = true;
      continue;
    }
    any = true;
    if (digits.empty() && t[i] == '0') {
      if (seen_point) --point;
      continue;
    }
    digits += t[i];
    if (!seen_point) ++point;
  }
  if (!any) return {Expected::refused_io07};
  long exponent = 0;
  if (i < t.size()) {
    if (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D') ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    if (i == t.size()) return {Expected::refused_io07};
    if (t.size() - i > 6) return {};  // too long an exponent to check here
    for (; i < t.size(); ++i) {
      if (!digit(t[i])) return {Expected::refused_io07};
      exponent = exponent * 10 + (t[i] - '0');
    }
    if (eneg) exponent = -exponent;
  }
  Expected x;
  x.kind = Expected::value;
  if (digits.empty()) {
    x.real = neg ? -0.0 : 0.0;
    return x;
  }
  if (digits.size() > 15) {
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
      int k = 14;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++point;
      }
    }
  }
  const std::string text = "0." + digits + "e" + std::to_string(point + exponent);
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  if (std::isinf(v)) {
    x.out_of_range = true;
  } else if (v == 0.0 && errno == ERANGE) {
    x.out_of_range = true;
  } else if (v != 0.0 && std::fabs(v) < DBL_MIN) {
    x.subnormal = true;
  }
  x.real = neg ? -v : v;
  return x;
}

// One report line of one of the codes the free-form reading may give.
void check_report(std::string_view screen, bool end_branch) {
  static constexpr std::string_view kCodes[] = {"IO-07", "IO-11", "KO-06", "IO-09"};
  if (screen.size() < 13 || screen.substr(0, 6) != "*ERR* " || screen.substr(11, 1) != " ") {
    fail("run ended without a report line", screen);
  }
  if (screen.find("\r\n") != screen.size() - 2) fail("report is not one line", screen);
  const std::string_view code = screen.substr(6, 5);
  bool known = false;
  for (std::string_view c : kCodes) known = known || c == code;
  if (!known) fail("unexpected report code", screen);
  if (end_branch && code == "IO-09") fail("end of file reported despite the end branch", screen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace t = flexfit::textio;
  if (size < 1) return 0;
  const int kind = (data[0] & 0x0f) % 12;  // 0: one integer, k: k doubles
  const bool end_branch = (data[0] & 0x10) != 0;
  const bool from_file = (data[0] & 0x20) != 0;
  const std::string_view src(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string screen;
  t::reset_text_layer();
  t::capture_screen(&screen);
  t::Unit unit = t::kKeyboard;
  std::string path;
  if (from_file) {
    path = data_file_path();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) fail("cannot write the fuzz data file");
    std::fwrite(src.data(), 1, src.size(), f);
    std::fclose(f);
    t::OPENFILE(t::kDataFile, path);
    unit = t::kDataFile;
    t::use_keyboard_bytes("");
  } else {
    t::use_keyboard_bytes(src);
  }

  std::array<double, kMaxDoubles> reals;
  reals.fill(sentinel());
  std::int32_t integer = kIntSentinel;
  std::array<ListItem, kMaxDoubles> items{
      ListItem(&integer), ListItem(&integer), ListItem(&integer), ListItem(&integer),
      ListItem(&integer), ListItem(&integer), ListItem(&integer), ListItem(&integer),
      ListItem(&integer), ListItem(&integer), ListItem(&integer)};
  std::size_t count = 1;
  if (kind > 0) {
    count = static_cast<std::size_t>(kind);
    for (std::size_t k = 0; k < count; ++k) items[k] = ListItem(&reals[k]);
  }

  // What the first token of a plain first line must give.
  Expected want;
  if (auto line = plain_first_line(src)) {
    const std::string_view tok = first_token(*line);
    if (!tok.empty()) want = kind == 0 ? expected_integer(tok) : expected_double(tok);
  }

  bool ended = false;
  int calls = 0;
  try {
    for (; calls < kMaxCalls; ++calls) {
      const ReadOutcome r =
          t::READLIST(unit, std::span<const ListItem>(items.data(), count), end_branch);
      for (std::size_t k = 0; k < count && kind > 0; ++k) {
        if (!is_sentinel(reals[k]) && !std::isfinite(reals[k])) fail("a double read as not finite");
      }
      if (calls == 0 && want.kind == Expected::refused_io07)
        fail("an invalid first token was read");
      if (calls == 0 && want.kind == Expected::refused_ko06)
        fail("an integer out of range was read");
      if (calls == 0 && want.kind == Expected::value) {
        if (kind == 0 && integer != want.integer) fail("first integer read wrongly");
        if (kind > 0) {
          const double got = reals[0];
          const bool same = std::memcmp(&got, &want.real, sizeof got) == 0;
          const bool acceptable_edge =
              (want.out_of_range && (std::fabs(got) == DBL_MAX || got == 0.0)) ||
              (want.subnormal && got == 0.0);
          if (!same && !acceptable_edge) {
            char msg[96];
            std::snprintf(msg, sizeof msg, "got %.17g want %.17g", got, want.real);
            fail("first double read wrongly", msg);
          }
        }
      }
      if (r == ReadOutcome::end_of_file) {
        if (!end_branch) fail("end-of-file outcome without an end branch");
        break;
      }
      if (!screen.empty()) fail("screen output from a reading that went on", screen);
    }
  } catch (const t::RunEnded&) {
    ended = true;
  }
  if (ended) {
    check_report(screen, end_branch);
    if (calls == 0 && want.kind == Expected::value && screen.substr(6, 5) != "IO-09" &&
        (kind == 0 || count == 1)) {
      // The first token was valid; only a later value may have been refused. With one item
      // the call ends after that token, so no refusal can come from it.
      fail("a valid first token was refused", screen);
    }
    if (calls == 0 && want.kind == Expected::refused_io07 && screen.substr(6, 5) != "IO-07") {
      fail("an invalid first token gave another report", screen);
    }
    if (calls == 0 && want.kind == Expected::refused_ko06 && screen.substr(6, 5) != "KO-06") {
      fail("an integer out of range gave another report", screen);
    }
  } else if (!screen.empty()) {
    fail("screen output without an end of the run", screen);
  }
  t::reset_text_layer();
  if (from_file) ::unlink(path.c_str());
  return 0;
}
