// domain_functions.h - the mathematical functions of the numerics, with domain failures as values.
//
// Every result is the correctly rounded double (round to nearest), so every machine gives the
// same bits. A domain failure is returned, never reported: the program turns it into its error
// report (textio/numbers/math_functions.h), the library into an exception. Safe to call from
// several threads at once.
#pragma once

#include <string_view>

namespace flexfit::math {

// A domain failure, one per code of the program's error report.
enum class Fault : int {
  none = 0,
  sqrt_of_negative,      // LI-03
  log_of_negative,       // LI-01
  log_of_zero,           // LI-04 (also a NaN argument)
  beyond_range,          // KO-02: e^x for x > 709.7827128933839, or a power beyond the double range
  zero_to_nonpositive,   // EX-01
  negative_to_fraction,  // EX-02
};

// The report code of a fault ("LI-04"), and its sentence ("Logarithm of zero"); empty for none.
std::string_view report_code(Fault fault);
std::string_view describe(Fault fault);

// Each of these returns its value and leaves `fault` as it was, or sets `fault` and returns NaN.
// sqrt(x) for x >= 0; x < 0 or NaN: sqrt_of_negative.
double checked_sqrt(double x, Fault& fault);
// ln(x) for x > 0; x == 0 or NaN: log_of_zero; x < 0: log_of_negative.
double checked_log(double x, Fault& fault);
// e^x; x > 709.7827128933839: beyond_range; x <= -709.7827128933839 or NaN: exactly 0.
double checked_exp(double x, Fault& fault);
// x^y. x > 0: x^y (the square root for y = 0.5); x == 0 (either sign): +0 when y > 0,
// zero_to_nonpositive when y <= 0; x < 0: x^y when y is a whole number, else
// negative_to_fraction. A result beyond the double range: beyond_range. A NaN argument gives
// NaN without a fault.
double checked_pow(double x, double y, Fault& fault);

// cos(x), x in radians; every x is accepted.
double cosine(double x);

// Nearest whole number, halves away from zero: floor(x + 0.5) for x >= 0, -floor(0.5 - x)
// otherwise.
double nearest_whole(double x);

// The whole number between 0 and x nearest to x.
double truncate_whole(double x);

}  // namespace flexfit::math
