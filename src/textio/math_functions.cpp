// math_functions.cpp - the mathematical functions with their domain checks.
#include "textio/math_functions.h"

#include <cmath>

#include "textio/run_end.h"

namespace flexfit::textio {

namespace {
// The largest argument whose exponential is finite, as the system defines the edge.
constexpr double kExpLimit = 709.7827128933839;
}  // namespace

double checked_sqrt(double x) {
  if (!(x >= 0.0)) REPORTERROR("LI-03");
  return std::sqrt(x);
}

double checked_log(double x) {
  if (x < 0.0) REPORTERROR("LI-01");
  if (!(x > 0.0)) REPORTERROR("LI-04");  // zero, or not a number
  return std::log(x);
}

double checked_exp(double x) {
  if (x > kExpLimit) REPORTERROR("KO-02");
  if (!(x > -kExpLimit)) return 0.0;  // underflow edge, or not a number
  return std::exp(x);
}

double cosine(double x) {
  return std::cos(x);
}

double checked_pow(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return std::nan("");
  double result;
  if (x > 0.0) {
    result = std::pow(x, y);
  } else if (x == 0.0) {
    if (!(y > 0.0)) REPORTERROR("EX-01");
    return 0.0;
  } else {
    if (std::trunc(y) != y) REPORTERROR("EX-02");
    result = std::pow(x, y);
  }
  if (std::isinf(result)) REPORTERROR("KO-02");
  return result;
}

double nearest_whole(double x) {
  if (x >= 0.0) return std::floor(x + 0.5);
  return -std::floor(0.5 - x);
}

double truncate_whole(double x) {
  return std::trunc(x);
}

}  // namespace flexfit::textio
