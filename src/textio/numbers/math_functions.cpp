// math_functions.cpp - the mathematical functions of the program: a domain failure is reported.
#include "textio/numbers/math_functions.h"

#include "math/domain_functions.h"
#include "textio/connections/run_end.h"

namespace flexfit::textio {

namespace {

// f(args..., fault), with a fault reported.
template <class F, class... Args>
double reported(F f, Args... args) {
  math::Fault fault = math::Fault::none;
  const double value = f(args..., fault);
  if (fault != math::Fault::none) REPORTERROR(math::report_code(fault));
  return value;
}

}  // namespace

double checked_sqrt(double x) {
  return reported(math::checked_sqrt, x);
}

double checked_log(double x) {
  return reported(math::checked_log, x);
}

double checked_exp(double x) {
  return reported(math::checked_exp, x);
}

double cosine(double x) {
  return math::cosine(x);
}

double checked_pow(double x, double y) {
  return reported(math::checked_pow, x, y);
}

double nearest_whole(double x) {
  return math::nearest_whole(x);
}

double truncate_whole(double x) {
  return math::truncate_whole(x);
}

}  // namespace flexfit::textio
