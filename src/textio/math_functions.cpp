// math_functions.cpp - the mathematical functions with their domain checks.
#include "textio/math_functions.h"

#include <mpfr.h>

#include <cmath>

#include "textio/run_end.h"

namespace flexfit::textio {

namespace {
// The largest argument whose exponential is finite, as the system defines the edge.
constexpr double kExpLimit = 709.7827128933839;

// The correctly rounded double of f(x), the one value every machine agrees on: glibc's own exp,
// log, cos and pow pick FMA or AVX2 variants at run time that differ from the plain ones in the
// last bit of about one argument in 1500. MPFR rounds once, at 53 bits to nearest, within
// double's exponent range (subnormals included); the range is the caller's again afterwards.
class DoubleExponentRange {
 public:
  DoubleExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(-1073);  // 2^-1074 is 0.5 * 2^-1073 in MPFR's form
    mpfr_set_emax(1024);
  }
  ~DoubleExponentRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  DoubleExponentRange(const DoubleExponentRange&) = delete;
  DoubleExponentRange& operator=(const DoubleExponentRange&) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

double correctly_rounded(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
  DoubleExponentRange range;
  MPFR_DECL_INIT(arg, 53);
  MPFR_DECL_INIT(result, 53);
  mpfr_set_d(arg, x, MPFR_RNDN);  // exact
  const int rounded = f(result, arg, MPFR_RNDN);
  mpfr_subnormalize(result, rounded, MPFR_RNDN);
  return mpfr_get_d(result, MPFR_RNDN);  // exact
}

double correctly_rounded_pow(double x, double y) {
  DoubleExponentRange range;
  MPFR_DECL_INIT(base, 53);
  MPFR_DECL_INIT(exponent, 53);
  MPFR_DECL_INIT(result, 53);
  mpfr_set_d(base, x, MPFR_RNDN);
  mpfr_set_d(exponent, y, MPFR_RNDN);
  const int rounded = mpfr_pow(result, base, exponent, MPFR_RNDN);
  mpfr_subnormalize(result, rounded, MPFR_RNDN);
  return mpfr_get_d(result, MPFR_RNDN);
}
}  // namespace

double checked_sqrt(double x) {
  if (!(x >= 0.0)) REPORTERROR("LI-03");
  return std::sqrt(x);  // IEEE 754 rounds the square root correctly on every machine
}

double checked_log(double x) {
  if (x < 0.0) REPORTERROR("LI-01");
  if (!(x > 0.0)) REPORTERROR("LI-04");  // zero, or not a number
  return correctly_rounded(mpfr_log, x);
}

double checked_exp(double x) {
  if (x > kExpLimit) REPORTERROR("KO-02");
  if (!(x > -kExpLimit)) return 0.0;  // underflow edge, or not a number
  return correctly_rounded(mpfr_exp, x);
}

double cosine(double x) {
  return correctly_rounded(mpfr_cos, x);
}

double checked_pow(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return std::nan("");
  if (x == 0.0) {
    if (!(y > 0.0)) REPORTERROR("EX-01");
    return 0.0;
  }
  if (x < 0.0 && std::trunc(y) != y) REPORTERROR("EX-02");
  // x^0.5 is the square root (x > 0 here): rounded correctly, and much cheaper than MPFR.
  const double result = y == 0.5 ? std::sqrt(x) : correctly_rounded_pow(x, y);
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
