// exponent_by_printf.h - the model of the screen's exponent form for the tests and the fuzzer:
// [-]d.ddd...D+ee filling w columns, built from the C library's correctly rounded conversion
// (three exponent digits beyond 10^99 or below 10^-99).
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace flexfit::textio {

inline std::string exponent_by_printf(double v, int w) {
  for (int exponent_digits = 2; exponent_digits <= 3; ++exponent_digits) {
    const int digits = w - (std::signbit(v) ? 1 : 0) - 3 - exponent_digits;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    const char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    if (std::abs(exponent) >= 100 && exponent_digits == 2) continue;
    char tail[16];
    std::snprintf(tail, sizeof tail, "D%c%0*d", exponent < 0 ? '-' : '+', exponent_digits,
                  std::abs(exponent));
    return std::string(buf, static_cast<std::size_t>(e - buf)) + tail;
  }
  return {};
}

}  // namespace flexfit::textio
