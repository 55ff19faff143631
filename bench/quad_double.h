// quad_double.h - the qd library's quad-double (about 212 bits) as a floating type of the
// interval step's rows, measured as a choice beside the product's own types (not used by them).
#pragma once

#include <qd/qd_real.h>

#include <cmath>

#include "smoother/plane_rotation.h"
#include "smoother/wide_float.h"

namespace flexfit::smoother {

// The quad-double numbers of the qd library, in the shape the templates expect of a floating
// type. Only double operations in a fixed order, products split by Dekker (the library is built
// without fused multiply-add, and x86-64 does its doubles in SSE2, so no control word matters):
// the same bits on every machine. Sums use the library's IEEE-style sum, whose error is a few
// units of 2^-209 of the result (its default, faster sum bounds the error by the operands alone,
// which the rows' cancellation makes large); products and quotients its default ones, a few units
// of 2^-209 relative. The range is double's, less the top 2^27 (a split of a magnitude beyond
// 2^996 overflows); below about 2^-860 a value keeps fewer bits. Infinities become NaN.
struct quad {
  qd_real v;

  quad() : v(0.0) {}
  // Implicit, as for the other floating types: the templates write F x = 0 and 1 / f.
  quad(double d) : v(d) {}
  explicit quad(const qd_real& q) : v(q) {}
  explicit operator double() const { return v[0]; }

  friend quad operator-(const quad& a) { return quad(-a.v); }
  friend quad operator+(const quad& a, const quad& b) { return quad(qd_real::ieee_add(a.v, b.v)); }
  friend quad operator+(const quad& a, double b) { return quad(a.v + b); }
  friend quad operator+(double a, const quad& b) { return quad(b.v + a); }
  friend quad operator-(const quad& a, const quad& b) { return quad(qd_real::ieee_add(a.v, -b.v)); }
  friend quad operator-(const quad& a, double b) { return quad(a.v + -b); }
  friend quad operator-(double a, const quad& b) { return quad(-b.v + a); }
  friend quad operator*(const quad& a, const quad& b) { return quad(a.v * b.v); }
  friend quad operator*(const quad& a, double b) { return quad(a.v * b); }
  friend quad operator*(double a, const quad& b) { return quad(b.v * a); }
  friend quad operator/(const quad& a, const quad& b) { return quad(a.v / b.v); }
  friend quad operator/(const quad& a, double b) { return quad(a.v / b); }
  friend quad operator/(double a, const quad& b) { return quad(qd_real(a) / b.v); }

  // NaN compares false, as in double.
  friend bool operator==(const quad& a, const quad& b) { return a.v == b.v; }
  friend bool operator<(const quad& a, const quad& b) { return a.v < b.v; }
  friend bool operator>(const quad& a, const quad& b) { return a.v > b.v; }
  friend bool operator<=(const quad& a, const quad& b) { return a.v <= b.v; }
  friend bool operator>=(const quad& a, const quad& b) { return a.v >= b.v; }

  // Found by argument-dependent lookup from the templates, beside std::abs and wide's.
  friend quad abs(const quad& a) {
    if (a.v[0] < 0) return -a;
    return a.v[0] == 0 ? quad(0.0) : a;  // -0 gives +0, NaN stays NaN
  }
  // +-0 gives itself, a negative value or NaN gives NaN.
  friend quad square_root(const quad& a) {
    if (!(a.v[0] > 0)) return a.v[0] == 0 ? a : quad((a.v[0] - a.v[0]) / (a.v[0] - a.v[0]));
    if (a.v[0] - a.v[0] != 0) return a;  // +inf
    return quad(sqrt(a.v));
  }
  // v * 2^e, exact while every part stays a normal number.
  friend quad times_power_of_two(const quad& a, int e) { return quad(ldexp(a.v, e)); }
};

template <>
inline quad epsilon_of<quad>() {
  return quad(0x1p-206);
}

// double's range serves, as for dd: above 2^-960 the squares' four parts stay normal numbers.
template <>
struct SquareRange<quad> {
  static quad low() { return quad(SquareRange<double>::low()); }
  static quad high() { return quad(SquareRange<double>::high()); }
};

}  // namespace flexfit::smoother
