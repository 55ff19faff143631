// math_functions.h - the mathematical functions with their domain checks.
//
// The values of math/domain_functions.h; a domain error ends the run through REPORTERROR with
// the fault's code (it never returns to the caller). Ordinary arithmetic is left alone: only
// these functions report errors.
#pragma once

namespace flexfit::textio {

// sqrt(x) for x >= 0; x < 0 or NaN: LI-03.
double checked_sqrt(double x);

// ln(x) for x > 0; x == 0 or NaN: LI-04; x < 0: LI-01.
double checked_log(double x);

// e^x; x > 709.7827128933839: KO-02; x <= -709.7827128933839 or NaN: exactly 0.
double checked_exp(double x);

// cos(x), x in radians; every x is accepted.
double cosine(double x);

// x^y. x > 0: x^y (the square root for y = 0.5); x == 0 (either sign): +0 when y > 0, EX-01
// when y <= 0; x < 0: x^y when y is a whole number, else EX-02. A result beyond the double
// range: KO-02. A NaN argument gives NaN without a report.
double checked_pow(double x, double y);

// Nearest whole number, halves away from zero: floor(x + 0.5) for x >= 0, -floor(0.5 - x)
// otherwise.
double nearest_whole(double x);

// The whole number between 0 and x nearest to x.
double truncate_whole(double x);

}  // namespace flexfit::textio
