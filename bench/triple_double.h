// triple_double.h - an unevaluated sum of three doubles (about 159 bits), timed as a choice for
// the interval step's rows beside the product's own types. Only its cost is measured here: its
// error is not bounded, and nothing but the benchmark uses it.
#pragma once

#include <cmath>

#include "smoother/double_double.h"
#include "smoother/plane_rotation.h"
#include "smoother/wide_float.h"

namespace flexfit::smoother {

// x0 + x1 + x2, each part below half a unit of the one before; only double operations in a fixed
// order, products split by Dekker (no fused multiply-add).
struct td {
  double x0, x1, x2;

  td() = default;
  td(double v) : x0(v), x1(0), x2(0) {}
  td(double a, double b, double c) : x0(a), x1(b), x2(c) {}
  explicit operator double() const { return x0; }
};

namespace td_detail {

using dd_detail::fast_two_sum;
using dd_detail::two_product;
using dd_detail::two_sum;

// a + b + c with |a| >= |b| >= |c| roughly, renormalized into three parts.
FLEXFIT_FORCED_INLINE inline td renormalize(double a, double b, double c) {
  const dd t = fast_two_sum(b, c);
  const dd u = fast_two_sum(a, t.hi);
  const dd v = fast_two_sum(u.lo, t.lo);
  return {u.hi, v.hi, v.lo};
}

}  // namespace td_detail

FLEXFIT_FORCED_INLINE inline td operator-(const td& a) {
  return {-a.x0, -a.x1, -a.x2};
}

// The parts summed pairwise, their errors carried down, the four leading terms renormalized.
FLEXFIT_FORCED_INLINE inline td operator+(const td& a, const td& b) {
  using namespace td_detail;
  const dd s0 = two_sum(a.x0, b.x0), s1 = two_sum(a.x1, b.x1), s2 = two_sum(a.x2, b.x2);
  const dd t1 = two_sum(s1.hi, s0.lo);
  const dd t2 = two_sum(s2.hi, s1.lo);
  const dd t3 = two_sum(t2.hi, t1.lo);
  const double rest = (t2.lo + t3.lo) + s2.lo;
  const dd top = fast_two_sum(s0.hi, t1.hi);
  const dd mid = two_sum(top.lo, t3.hi);
  return td_detail::renormalize(top.hi, mid.hi, mid.lo + rest);
}
FLEXFIT_FORCED_INLINE inline td operator+(const td& a, double b) {
  using namespace td_detail;
  const dd s0 = two_sum(a.x0, b);
  const dd t1 = two_sum(a.x1, s0.lo);
  const dd t2 = two_sum(a.x2, t1.lo);
  return td_detail::renormalize(s0.hi, t1.hi, t2.hi + t2.lo);
}
FLEXFIT_FORCED_INLINE inline td operator+(double a, const td& b) {
  return b + a;
}
FLEXFIT_FORCED_INLINE inline td operator-(const td& a, const td& b) {
  return a + -b;
}
FLEXFIT_FORCED_INLINE inline td operator-(const td& a, double b) {
  return a + -b;
}
FLEXFIT_FORCED_INLINE inline td operator-(double a, const td& b) {
  return -b + a;
}

// The three leading partial products exactly, the rest in double.
FLEXFIT_FORCED_INLINE inline td operator*(const td& a, const td& b) {
  using namespace td_detail;
  const dd p00 = two_product(a.x0, b.x0), p01 = two_product(a.x0, b.x1),
           p10 = two_product(a.x1, b.x0);
  double low = a.x0 * b.x2 + a.x1 * b.x1 + a.x2 * b.x0 + (p01.lo + p10.lo);
  const dd t = two_sum(p01.hi, p10.hi);
  const dd u = two_sum(t.hi, p00.lo);
  low = low + (t.lo + u.lo);
  return td_detail::renormalize(p00.hi, u.hi, low);
}
FLEXFIT_FORCED_INLINE inline td operator*(const td& a, double b) {
  using namespace td_detail;
  const dd p0 = two_product(a.x0, b), p1 = two_product(a.x1, b);
  const dd t = two_sum(p1.hi, p0.lo);
  return td_detail::renormalize(p0.hi, t.hi, a.x2 * b + p1.lo + t.lo);
}
FLEXFIT_FORCED_INLINE inline td operator*(double a, const td& b) {
  return b * a;
}

// Long division: three quotient digits, each from the remainder's leading part.
inline td operator/(const td& a, const td& b) {
  const double q0 = a.x0 / b.x0;
  const td r1 = a - b * q0;
  const double q1 = r1.x0 / b.x0;
  const td r2 = r1 - b * q1;
  const double q2 = r2.x0 / b.x0;
  return td_detail::renormalize(q0, q1, q2);
}
inline td operator/(const td& a, double b) {
  return a / td(b);
}
inline td operator/(double a, const td& b) {
  return td(a) / b;
}

// Lexicographic on the parts: the representation is unique once renormalized.
inline bool operator==(const td& a, const td& b) {
  return a.x0 == b.x0 && a.x1 == b.x1 && a.x2 == b.x2;
}
inline bool operator<(const td& a, const td& b) {
  return a.x0 < b.x0 || (a.x0 == b.x0 && (a.x1 < b.x1 || (a.x1 == b.x1 && a.x2 < b.x2)));
}
inline bool operator>(const td& a, const td& b) {
  return b < a;
}
inline bool operator<=(const td& a, const td& b) {
  return !(b < a) && a.x0 == a.x0 && b.x0 == b.x0;
}
inline bool operator>=(const td& a, const td& b) {
  return b <= a;
}

inline td abs(const td& v) {
  if (v.x0 < 0) return -v;
  return v.x0 == 0 ? td(0) : v;
}

// Two Newton steps from double's root.
inline td square_root(const td& v) {
  if (!(v.x0 > 0)) return v.x0 == 0 ? v : td((v.x0 - v.x0) / (v.x0 - v.x0));
  if (v.x0 - v.x0 != 0) return v;  // +inf
  td r = std::sqrt(v.x0);
  for (int i = 0; i < 2; ++i) r = r + (v - r * r) / (r * 2.0);
  return r;
}

inline td times_power_of_two(const td& v, int e) {
  return {std::ldexp(v.x0, e), std::ldexp(v.x1, e), std::ldexp(v.x2, e)};
}

template <>
inline td epsilon_of<td>() {
  return td(0x1p-155);
}

template <>
struct SquareRange<td> {
  static td low() { return td(SquareRange<double>::low()); }
  static td high() { return td(SquareRange<double>::high()); }
};

}  // namespace flexfit::smoother
