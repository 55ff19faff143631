// domain_functions.cpp - correctly rounded exp, log, cos and pow through MPFR, domain failures as
// values.
#include "math/domain_functions.h"

#include <mpfr.h>

#include <cmath>
#include <limits>

namespace flexfit::math {

namespace {

// The largest argument whose exponential is finite, as the system defines the edge.
constexpr double kExpLimit = 709.7827128933839;

double failed(Fault what, Fault& fault) {
  fault = what;
  return std::numeric_limits<double>::quiet_NaN();
}

// MPFR keeps its caches (constants such as log 2, a pool of limbs) per thread and frees them
// only when asked: a thread that ended without asking would leave them behind. So every thread
// that calls MPFR here asks, at its end.
struct ThreadCaches {
  ~ThreadCaches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};

void free_caches_at_thread_end() {
  thread_local ThreadCaches caches;
  static_cast<void>(caches);
}

// The correctly rounded double of f(x), the one value every machine agrees on: glibc's own exp,
// log, cos and pow pick FMA or AVX2 variants at run time that differ from the plain ones in the
// last bit of about one argument in 1500. MPFR rounds once, at 53 bits to nearest, within
// double's exponent range (subnormals included); the range is the caller's again afterwards.
// MPFR keeps the range per thread (the build checks that it does), so threads do not meet here.
class DoubleExponentRange {
 public:
  DoubleExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    free_caches_at_thread_end();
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

struct FaultText {
  Fault fault;
  std::string_view code;
  std::string_view sentence;
};

constexpr FaultText kFaultTexts[] = {
    {Fault::sqrt_of_negative, "LI-03", "Square root of a negative number"},
    {Fault::log_of_negative, "LI-01", "Logarithm of a negative number"},
    {Fault::log_of_zero, "LI-04", "Logarithm of zero"},
    {Fault::beyond_range, "KO-02", "Result beyond the range of doubles"},
    {Fault::zero_to_nonpositive, "EX-01", "Zero raised to an exponent that is not positive"},
    {Fault::negative_to_fraction, "EX-02",
     "Negative number raised to an exponent that is not a whole number"},
};

const FaultText* text_of(Fault fault) {
  for (const FaultText& t : kFaultTexts) {
    if (t.fault == fault) return &t;
  }
  return nullptr;
}

}  // namespace

std::string_view report_code(Fault fault) {
  const FaultText* t = text_of(fault);
  return t ? t->code : std::string_view();
}

std::string_view describe(Fault fault) {
  const FaultText* t = text_of(fault);
  return t ? t->sentence : std::string_view();
}

double checked_sqrt(double x, Fault& fault) {
  if (!(x >= 0.0)) return failed(Fault::sqrt_of_negative, fault);
  return std::sqrt(x);  // IEEE 754 rounds the square root correctly on every machine
}

double checked_log(double x, Fault& fault) {
  if (x < 0.0) return failed(Fault::log_of_negative, fault);
  if (!(x > 0.0)) return failed(Fault::log_of_zero, fault);  // zero, or not a number
  return correctly_rounded(mpfr_log, x);
}

double checked_exp(double x, Fault& fault) {
  if (x > kExpLimit) return failed(Fault::beyond_range, fault);
  if (!(x > -kExpLimit)) return 0.0;  // underflow edge, or not a number
  return correctly_rounded(mpfr_exp, x);
}

double cosine(double x) {
  return correctly_rounded(mpfr_cos, x);
}

double checked_pow(double x, double y, Fault& fault) {
  if (std::isnan(x) || std::isnan(y)) return std::nan("");
  if (x == 0.0) {
    if (!(y > 0.0)) return failed(Fault::zero_to_nonpositive, fault);
    return 0.0;
  }
  if (x < 0.0 && std::trunc(y) != y) return failed(Fault::negative_to_fraction, fault);
  // x^0.5 is the square root (x > 0 here): rounded correctly, and much cheaper than MPFR.
  const double result = y == 0.5 ? std::sqrt(x) : correctly_rounded_pow(x, y);
  if (std::isinf(result)) return failed(Fault::beyond_range, fault);
  return result;
}

double nearest_whole(double x) {
  if (x >= 0.0) return std::floor(x + 0.5);
  return -std::floor(0.5 - x);
}

double truncate_whole(double x) {
  return std::trunc(x);
}

}  // namespace flexfit::math
