// deep_float.h - a fixed-precision MPFR number with its limbs inside, for fits past wide's reach.
#pragma once

#include <mpfr.h>

#include <cstdint>

#include "numeric/wide_float.h"

namespace flexfit::smoother {

// A binary floating number of Bits significant bits, every operation rounded to nearest by MPFR
// (so correctly rounded, the same bits on every machine). The significand lives in the object
// and is lent to MPFR through its custom interface for each operation: nothing is allocated, and
// the object copies as plain memory. The exponent range is MPFR's (beyond 2^+-10^9): no
// overflow or underflow in the fits. Infinities and NaN behave as in IEEE arithmetic.
template <int Bits>
struct FixedMpfr {
  static_assert(Bits >= 53, "double must convert exactly");
  static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(std::uint64_t));
  static constexpr int kLimbs = (Bits + 63) / 64;

  mpfr_exp_t exp;
  int kind;  // MPFR's kind, negative for a negative sign
  mp_limb_t limbs[kLimbs];

  // +0, as the templates expect of F{} and of value-initialized arrays.
  constexpr FixedMpfr() : exp(0), kind(MPFR_ZERO_KIND), limbs{} {}
  // Implicit, as for the other floating types: the templates write F x = 0 and 1 / f. Exact.
  FixedMpfr(double v) {
    Out r(*this);
    mpfr_set_d(r.v, v, MPFR_RNDN);
  }
  explicit operator double() const { return mpfr_get_d(In(*this).v, MPFR_RNDN); }

  // 2^e, exact, as a constant (for the safe range of the rotations).
  static constexpr FixedMpfr power_of_two(int e) {
    FixedMpfr r;
    r.exp = e + 1;  // MPFR's significand lies in [1/2, 1)
    r.kind = MPFR_REGULAR_KIND;
    r.limbs[kLimbs - 1] = mp_limb_t(1) << 63;
    return r;
  }

  // A read-only view of a value for MPFR.
  struct In {
    mpfr_t v;
    explicit In(const FixedMpfr& f) {
      mpfr_custom_init_set(v, f.kind, f.exp, Bits, const_cast<mp_limb_t*>(f.limbs));
    }
  };
  // The view a result is written through; the kind and exponent are kept when it goes.
  struct Out {
    mpfr_t v;
    FixedMpfr& f;
    explicit Out(FixedMpfr& target) : f(target) {
      mpfr_custom_init_set(v, MPFR_ZERO_KIND, 0, Bits, f.limbs);
    }
    ~Out() {
      f.kind = mpfr_custom_get_kind(v);
      f.exp = mpfr_custom_get_exp(v);
    }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
  };

  template <class Op>
  static FixedMpfr unary(Op op, const FixedMpfr& a) {
    FixedMpfr r;
    {
      Out o(r);
      op(o.v, In(a).v, MPFR_RNDN);
    }
    return r;
  }
  template <class Op>
  static FixedMpfr binary(Op op, const FixedMpfr& a, const FixedMpfr& b) {
    FixedMpfr r;
    {
      Out o(r);
      op(o.v, In(a).v, In(b).v, MPFR_RNDN);
    }
    return r;
  }
  template <class Op>
  static FixedMpfr with_double(Op op, const FixedMpfr& a, double b) {
    FixedMpfr r;
    {
      Out o(r);
      op(o.v, In(a).v, b, MPFR_RNDN);
    }
    return r;
  }
  template <class Op>
  static FixedMpfr double_with(Op op, double a, const FixedMpfr& b) {
    FixedMpfr r;
    {
      Out o(r);
      op(o.v, a, In(b).v, MPFR_RNDN);
    }
    return r;
  }

  friend FixedMpfr operator-(const FixedMpfr& a) {
    FixedMpfr r = a;
    if (r.kind != MPFR_NAN_KIND) r.kind = -r.kind;
    return r;
  }
  friend FixedMpfr operator+(const FixedMpfr& a, const FixedMpfr& b) {
    return binary(mpfr_add, a, b);
  }
  friend FixedMpfr operator-(const FixedMpfr& a, const FixedMpfr& b) {
    return binary(mpfr_sub, a, b);
  }
  friend FixedMpfr operator*(const FixedMpfr& a, const FixedMpfr& b) {
    return binary(mpfr_mul, a, b);
  }
  friend FixedMpfr operator/(const FixedMpfr& a, const FixedMpfr& b) {
    return binary(mpfr_div, a, b);
  }
  // With a double: one rounding, as with the double made a FixedMpfr first.
  friend FixedMpfr operator+(const FixedMpfr& a, double b) { return with_double(mpfr_add_d, a, b); }
  friend FixedMpfr operator+(double a, const FixedMpfr& b) { return with_double(mpfr_add_d, b, a); }
  friend FixedMpfr operator-(const FixedMpfr& a, double b) { return with_double(mpfr_sub_d, a, b); }
  friend FixedMpfr operator-(double a, const FixedMpfr& b) { return double_with(mpfr_d_sub, a, b); }
  friend FixedMpfr operator*(const FixedMpfr& a, double b) { return with_double(mpfr_mul_d, a, b); }
  friend FixedMpfr operator*(double a, const FixedMpfr& b) { return with_double(mpfr_mul_d, b, a); }
  friend FixedMpfr operator/(const FixedMpfr& a, double b) { return with_double(mpfr_div_d, a, b); }
  friend FixedMpfr operator/(double a, const FixedMpfr& b) { return double_with(mpfr_d_div, a, b); }

  // NaN compares false, as in IEEE arithmetic.
  friend bool operator==(const FixedMpfr& a, const FixedMpfr& b) {
    return mpfr_equal_p(In(a).v, In(b).v) != 0;
  }
  friend bool operator<(const FixedMpfr& a, const FixedMpfr& b) {
    return mpfr_less_p(In(a).v, In(b).v) != 0;
  }
  friend bool operator>(const FixedMpfr& a, const FixedMpfr& b) { return b < a; }
  friend bool operator<=(const FixedMpfr& a, const FixedMpfr& b) {
    return mpfr_lessequal_p(In(a).v, In(b).v) != 0;
  }
  friend bool operator>=(const FixedMpfr& a, const FixedMpfr& b) { return b <= a; }
  // Against a double without converting it (the templates test against 0 and 1/2 often).
  friend bool operator==(const FixedMpfr& a, double b) {
    return a.kind != MPFR_NAN_KIND && b == b && mpfr_cmp_d(In(a).v, b) == 0;
  }
  friend bool operator<(const FixedMpfr& a, double b) {
    return a.kind != MPFR_NAN_KIND && b == b && mpfr_cmp_d(In(a).v, b) < 0;
  }
  friend bool operator>(const FixedMpfr& a, double b) {
    return a.kind != MPFR_NAN_KIND && b == b && mpfr_cmp_d(In(a).v, b) > 0;
  }
  friend bool operator<=(const FixedMpfr& a, double b) {
    return a.kind != MPFR_NAN_KIND && b == b && mpfr_cmp_d(In(a).v, b) <= 0;
  }
  friend bool operator>=(const FixedMpfr& a, double b) {
    return a.kind != MPFR_NAN_KIND && b == b && mpfr_cmp_d(In(a).v, b) >= 0;
  }

  // Found by argument-dependent lookup from the templates, beside std::abs and wide's.
  friend FixedMpfr abs(const FixedMpfr& v) { return unary(mpfr_abs, v); }
  // Correctly rounded; +-0 and +inf give themselves, a negative v or NaN gives NaN.
  friend FixedMpfr square_root(const FixedMpfr& v) { return unary(mpfr_sqrt, v); }
  // v * 2^e, exact.
  friend FixedMpfr times_power_of_two(const FixedMpfr& v, int e) {
    FixedMpfr r;
    {
      Out o(r);
      mpfr_mul_2si(o.v, In(v).v, e, MPFR_RNDN);
    }
    return r;
  }
};

// The precision of the fits and rows that wide cannot carry (formulation.h says where). 160 bits
// would do on the data measured (the derivative step within 4e-14 of its bound's scale, the
// rows' variances within 1e-15), but the step's magnification grows as the closest pair's gap
// to the power 2 - NORDER: 256 bits still serve pairs a hundred times closer, for about a
// quarter more time than 160 (four limbs in place of three).
inline constexpr int kDeepBits = 256;
using deep = FixedMpfr<kDeepBits>;

template <>
inline deep epsilon_of<deep>() {
  return deep::power_of_two(1 - kDeepBits);
}

}  // namespace flexfit::smoother
