// fuzz_number_text.cpp - the free-form text of a double and the fixed-point field, on arbitrary
// 8-byte patterns.
//
// Input: bytes 0-7 are the double; bytes 8 and 9, when present, choose one more fixed-point
// field (width 1..40, decimals 0..width). FLEXFIT's own fields (12.3, 15.4, 6.2) are always
// checked, and the screen's 15.4 field that turns to exponent form where it would hide a value.
//
// Checked: the free-form text is at most 24 characters and equals a text built here from the
// C library's correctly rounded conversion; a fixed-point field is exactly its width and
// equals the text built the same way; every finite text reads back through READLIST to within
// the rounding of its shown digits and of the 15 digits the reader keeps.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "textio/connections/connections.h"
#include "textio/connections/run_end.h"
#include "textio/exponent_by_printf.h"
#include "textio/in_process.h"
#include "textio/input/free_form_input.h"
#include "textio/numbers/number_text.h"
#include "textio/output/flexfit_layouts.h"
#include "textio/output/formatted_output.h"
#include "textio/output/list_output.h"

namespace {

namespace t = flexfit::textio;

[[noreturn]] void fail(const char* what, double v, std::string_view got, std::string_view want) {
  std::fprintf(stderr, "FINDING: %s for %a (%.17g)\n  got  [%.*s]\n  want [%.*s]\n", what, v, v,
               static_cast<int>(got.size()), got.data(), static_cast<int>(want.size()),
               want.data());
  std::abort();
}

// The 16 significant digits of a > 0 (finite), correctly rounded by the C library, and the
// decimal exponent of the first one.
struct Sig16 {
  std::string digits;  // 16 characters
  int exponent;
};

Sig16 sig16(double a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15e", a);  // d.ddddddddddddddde[+-]XX
  Sig16 s;
  s.digits = std::string(1, buf[0]) + std::string(buf + 2, 15);
  s.exponent = std::atoi(buf + 18);
  return s;
}

// |value| with `decimals` decimals: from the 16 digits when the shown places cover them all
// (later places 0), otherwise rounded straight to the places shown.
std::string unsigned_fixed(double a, int decimals) {
  if (a != 0.0) {
    Sig16 s = sig16(a);
    if (s.exponent + 1 + decimals >= 16) {
      std::string out;
      for (int p = std::max(s.exponent, 0); p >= -decimals; --p) {
        const int i = s.exponent - p;
        out += (i >= 0 && i < 16) ? s.digits[i] : '0';
        if (p == 0) out += '.';
      }
      return out;
    }
  }
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, a);
  std::string out = buf;
  if (decimals == 0) out += '.';
  return out;
}

bool has_nonzero_digit(const std::string& s) {
  return s.find_first_of("123456789") != std::string::npos;
}

std::string non_finite(double v) {
  return std::string(std::signbit(v) ? "-" : "") + (std::isnan(v) ? "nan" : "inf");
}

std::string expected_free_text(double v) {
  if (!std::isfinite(v)) return non_finite(v);
  const double a = std::fabs(v);
  std::string body;
  if (a < DBL_MIN || (a >= std::ldexp(1.0, -11) && a < 1e7)) {
    body = unsigned_fixed(a < DBL_MIN ? 0.0 : a, 15);
  } else {
    Sig16 s = sig16(a);
    char exp[8];
    std::snprintf(exp, sizeof exp, "D%c%03d", s.exponent < 0 ? '-' : '+', std::abs(s.exponent));
    body = s.digits.substr(0, 1) + "." + s.digits.substr(1) + exp;
  }
  return (std::signbit(v) && has_nonzero_digit(body) ? "-" : "") + body;
}

std::string expected_field(double v, int w, int d) {
  std::string text;
  if (!std::isfinite(v)) {
    text = non_finite(v);
  } else {
    std::string body = unsigned_fixed(std::fabs(v), d);
    const bool minus = std::signbit(v) && has_nonzero_digit(body);
    if (body.size() > 1 && body[0] == '0' && body[1] == '.' &&
        static_cast<int>(body.size()) + (minus ? 1 : 0) > w) {
      body.erase(0, 1);
    }
    text = (minus ? "-" : "") + body;
  }
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// The screen's field of DF, SPAR and CV: the 15.4 field, or where that shows no significant
// digit of a finite nonzero value, [-]d.dddD+ee in all 15 columns (three exponent digits beyond
// 10^99 or below 10^-99).
std::string expected_screen_field(double v) {
  const std::string fixed = expected_field(v, 15, 4);
  if (!std::isfinite(v) || v == 0.0 || has_nonzero_digit(fixed)) return fixed;
  return t::exponent_by_printf(v, 15);
}

// Reads `text` back as one double through the keyboard; false when the run ended instead.
bool read_back(std::string_view text, double& value) {
  std::string screen;
  t::reset_text_layer();
  t::capture_screen(&screen);
  t::use_keyboard_bytes(std::string(text) + "\r\n");
  value = 0.0;
  bool ok = true;
  try {
    t::READLIST(t::kKeyboard, {t::ListItem(&value)});
  } catch (const t::RunEnded&) {
    ok = false;
  }
  t::reset_text_layer();
  return ok;
}

// The reader keeps 15 significant digits of what it is given: half a unit in the 15th digit,
// plus one rounding to double.
double reader_tolerance(double shown) {
  return std::fabs(shown) * 5.2e-15 + DBL_MIN;
}

void check_free_text(double v) {
  std::array<char, 24> out;
  const int n = t::free_number_text(v, out);
  const std::string_view got(out.data(), static_cast<std::size_t>(n));
  const std::string want = expected_free_text(v);
  if (n < 1 || n > 24) fail("free-form text longer than its field", v, got, want);
  if (got != want) fail("free-form text differs", v, got, want);
  if (!std::isfinite(v)) return;
  double back = 0.0;
  if (!read_back(got, back)) fail("free-form text is not read back", v, got, want);
  // Shown: 16 significant digits, or 15 decimals in the fixed form of a value below 1.
  const double a = std::fabs(v);
  const bool fixed_below_one = a < 1.0 && (a < DBL_MIN || a >= std::ldexp(1.0, -11));
  const double shown_error = fixed_below_one ? 0.5e-15 : a * 5.0e-16;
  const double limit = shown_error + reader_tolerance(a);
  if (!(std::fabs(back - v) <= limit)) fail("free-form text reads back too far off", v, got, want);
}

void check_field(double v, int w, int d) {
  std::array<char, 64> buf;
  std::span<char> field(buf.data(), static_cast<std::size_t>(w));
  t::fixed_field_text(v, d, field);
  const std::string_view got(buf.data(), static_cast<std::size_t>(w));
  const std::string want = expected_field(v, w, d);
  if (got != want) fail("fixed-point field differs", v, got, want);
  if (!std::isfinite(v) || got.find('*') != std::string_view::npos) return;
  // A value below one half with no decimals shows as a lone period, which is no number.
  if (got.find_first_of("0123456789") == std::string_view::npos) return;
  const std::string_view text = got.substr(got.find_first_not_of(' '));
  double back = 0.0;
  if (!read_back(text, back)) fail("fixed-point field is not read back", v, got, want);
  const double limit = 0.5 * std::pow(10.0, -d) * (1 + 1e-12) + std::fabs(v) * 5.0e-16 +
                       reader_tolerance(std::fabs(v) + 1.0);
  if (!(std::fabs(back - v) <= limit))
    fail("fixed-point field reads back too far off", v, got, want);
}

// The screen lines written by `write`.
std::string screen_of(void (*write)(double, std::int32_t), double v, std::int32_t k) {
  std::string screen;
  t::reset_text_layer();
  t::capture_screen(&screen);
  write(v, k);
  t::reset_text_layer();
  return screen;
}

// The value in records: a free-form record of one double, the "Smoother DF = " line, and the
// count line with the integer of the same bytes.
void check_records(double v, std::int32_t k) {
  const std::string list =
      screen_of([](double x, std::int32_t) { t::WRITELIST(t::kScreen, {x}); }, v, k);
  const std::string text = expected_free_text(v);
  const std::string want_list = std::string(24 - text.size(), ' ') + text + "\r\n";
  if (list != want_list) fail("free-form record differs", v, list, want_list);

  const std::string df = screen_of(
      [](double x, std::int32_t) {
        t::WRITEFORM(t::kScreen, t::kDfCvLayout, {"Smoother DF = ", x});
      },
      v, k);
  const std::string want_df = " Smoother DF = " + expected_screen_field(v) + "\r\n";
  if (df != want_df) fail("Smoother DF line differs", v, df, want_df);
  // The exponent form is there to be typed back: it must read as the value to its 8 to 10
  // significant digits.
  const std::string_view field = std::string_view(df).substr(15, 15);
  if (field.find('D') != std::string_view::npos) {
    double back = 0.0;
    if (!read_back(field, back)) fail("exponent field is not read back", v, field, want_df);
    if (!(std::fabs(back - v) <= std::fabs(v) * 5.0e-8 + reader_tolerance(v) ||
          (std::fabs(v) < DBL_MIN && std::fabs(back - v) <= DBL_MIN))) {
      fail("exponent field reads back too far off", v, field, want_df);
    }
  }

  const std::string count = screen_of(
      [](double, std::int32_t n) {
        t::WRITEFORM(t::kScreen, t::kCountLayout, {t::FormItem(n), "lines were read"});
      },
      v, k);
  std::string digits = std::to_string(k);
  if (digits.size() > 4) digits = "****";
  const std::string want_count =
      " " + std::string(4 - digits.size(), ' ') + digits + " lines were read\r\n";
  if (count != want_count) fail("count line differs", k, count, want_count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  double v;
  std::memcpy(&v, data, sizeof v);
  check_free_text(v);
  check_field(v, 12, 3);
  check_field(v, 15, 4);
  check_field(v, 6, 2);
  std::int32_t k;
  std::memcpy(&k, data, sizeof k);
  check_records(v, k);
  if (size >= 10) {
    const int w = 1 + data[8] % 40;
    check_field(v, w, data[9] % (w + 1));
  }
  return 0;
}
