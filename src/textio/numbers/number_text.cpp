// number_text.cpp - decimal texts of doubles: free-form fields and fixed-point fields.
#include "textio/numbers/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace flexfit::textio {

namespace {

constexpr int kSignificantDigits = 16;
constexpr int kMaxDecimals = 100;
// Widest unsigned fixed text: 309 integer digits, a period and kMaxDecimals decimals.
constexpr int kTextCapacity = 309 + 1 + kMaxDecimals + 8;

using TextBuffer = std::array<char, kTextCapacity>;

// The 16 significant digits of a finite nonzero `a` > 0, correctly rounded, and the decimal
// exponent of the first one (a ~ d.ddd x 10^exponent).
struct Digits16 {
  std::array<char, kSignificantDigits> digit;
  int exponent;
};

Digits16 digits16(double a) {
  std::array<char, 32> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific,
                         kSignificantDigits - 1);
  // buf: d.ddddddddddddddde+XX
  Digits16 d{};
  d.digit[0] = buf[0];
  std::memcpy(d.digit.data() + 1, buf.data() + 2, kSignificantDigits - 1);
  const char* e = buf.data() + 2 + (kSignificantDigits - 1) + 1;
  std::from_chars(e[0] == '+' ? e + 1 : e, r.ptr, d.exponent);
  return d;
}

// Unsigned text of `a` (finite, >= 0) with `decimals` decimals, rounded to at most 16
// significant digits; returns its length. Always has a period.
int unsigned_fixed(double a, int decimals, TextBuffer& out) {
  int n = 0;
  Digits16 d{};
  bool use_digits = false;
  if (a != 0.0) {
    d = digits16(a);
    // Positions shown run from 10^max(e,0) down to 10^-decimals; when they cover all 16
    // significant digits, the 16-digit rounding is the result and later places are 0.
    use_digits = d.exponent + 1 + decimals >= kSignificantDigits;
  }
  if (use_digits) {
    for (int p = std::max(d.exponent, 0); p >= -decimals; --p) {
      int i = d.exponent - p;
      out[n++] = (i >= 0 && i < kSignificantDigits) ? d.digit[i] : '0';
      if (p == 0) out[n++] = '.';
    }
    return n;
  }
  // Fewer places than 16 significant digits: one correct rounding straight to `decimals`.
  auto r =
      std::to_chars(out.data(), out.data() + out.size(), a, std::chars_format::fixed, decimals);
  n = static_cast<int>(r.ptr - out.data());
  if (decimals == 0) out[n++] = '.';
  return n;
}

bool all_zero_digits(const char* text, int n) {
  for (int i = 0; i < n; ++i) {
    if (text[i] >= '1' && text[i] <= '9') return false;
  }
  return true;
}

// "inf", "nan" with a minus sign when the sign bit is set; returns the length.
int non_finite_text(double value, char* out) {
  int n = 0;
  if (std::signbit(value)) out[n++] = '-';
  std::memcpy(out + n, std::isnan(value) ? "nan" : "inf", 3);
  return n + 3;
}

// Exponent text of a finite nonzero `value` in at most `width` characters: [-]d.dddD+ee with
// as many significant digits as fit, up to 16, the exponent in two digits, or three when it
// needs them (beyond 10^99 or below 10^-99). Returns the length, or 0 when not even one significant
// digit fits.
int exponent_text(double value, int width, char* out) {
  const bool minus = std::signbit(value);
  const double a = std::fabs(value);
  for (int exponent_digits = 2; exponent_digits <= 3; ++exponent_digits) {
    // Besides the digits: the sign, the period, the D and the exponent's sign and digits.
    const int digits = std::min(width - (minus ? 1 : 0) - 3 - exponent_digits, kSignificantDigits);
    if (digits < 1) return 0;
    std::array<char, 32> buf;  // d.ddddddddddddddde-XXX at most
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a,
                                 std::chars_format::scientific, digits - 1);
    const char* e = std::find(buf.data(), r.ptr, 'e');
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, exponent);
    // Rounding may carry into 10^100 (9.9999999999e99 at 10 digits): one digit fewer then.
    if (std::abs(exponent) >= 100 && exponent_digits == 2) continue;
    int n = 0;
    if (minus) out[n++] = '-';
    const int mantissa = static_cast<int>(e - buf.data());
    std::memcpy(out + n, buf.data(), mantissa);
    n += mantissa;
    if (digits == 1) out[n++] = '.';  // a lone digit comes without its period
    out[n++] = 'D';
    out[n++] = exponent < 0 ? '-' : '+';
    int magnitude = std::abs(exponent);
    for (int k = exponent_digits - 1; k >= 0; --k) {
      out[n + k] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    }
    return n + exponent_digits;
  }
  return 0;
}

}  // namespace

int free_number_text(double value, std::span<char> out) {
  if (!std::isfinite(value)) return non_finite_text(value, out.data());
  const double a = std::fabs(value);
  const bool fixed_form = a < std::numeric_limits<double>::min() ||
                          (a >= 0x1p-11 && a < 1e7);  // zero and subnormals print as zeros
  TextBuffer body;
  int n = 0;
  if (fixed_form) {
    n = unsigned_fixed(a, 15, body);
  } else {
    Digits16 d = digits16(a);
    body[n++] = d.digit[0];
    body[n++] = '.';
    for (int i = 1; i < kSignificantDigits; ++i) body[n++] = d.digit[i];
    body[n++] = 'D';
    body[n++] = d.exponent < 0 ? '-' : '+';
    int e = std::abs(d.exponent);
    body[n++] = static_cast<char>('0' + e / 100);
    body[n++] = static_cast<char>('0' + e / 10 % 10);
    body[n++] = static_cast<char>('0' + e % 10);
  }
  int k = 0;
  if (std::signbit(value) && !all_zero_digits(body.data(), n)) out[k++] = '-';
  std::memcpy(out.data() + k, body.data(), n);
  return k + n;
}

void fixed_field_text(double value, int decimals, std::span<char> field) {
  const int w = static_cast<int>(field.size());
  std::fill(field.begin(), field.end(), ' ');
  TextBuffer text;
  int n = 0;
  if (!std::isfinite(value)) {
    n = non_finite_text(value, text.data());
  } else {
    TextBuffer body;
    int m = unsigned_fixed(std::fabs(value), std::clamp(decimals, 0, kMaxDecimals), body);
    int start = 0;
    const bool minus = std::signbit(value) && !all_zero_digits(body.data(), m);
    // A magnitude below 1 has no integer digits; its 0 stays only when there is room for it.
    if (body[0] == '0' && body[1] == '.' && m + (minus ? 1 : 0) > w) start = 1;
    if (minus) text[n++] = '-';
    std::memcpy(text.data() + n, body.data() + start, m - start);
    n += m - start;
  }
  if (n > w) {
    std::fill(field.begin(), field.end(), '*');
    return;
  }
  std::memcpy(field.data() + (w - n), text.data(), n);
}

void fixed_or_exponent_field_text(double value, int decimals, std::span<char> field) {
  fixed_field_text(value, decimals, field);
  if (!std::isfinite(value) || value == 0.0) return;
  // Asterisks, like zeros alone, show no significant digit.
  if (std::any_of(field.begin(), field.end(), [](char c) { return c >= '1' && c <= '9'; })) return;
  const int w = static_cast<int>(field.size());
  TextBuffer text;
  const int n = exponent_text(value, w, text.data());
  if (n == 0) return;
  std::fill(field.begin(), field.end(), ' ');
  std::memcpy(field.data() + (w - n), text.data(), n);
}

}  // namespace flexfit::textio
