// double_double.h - an unevaluated sum of two doubles (about 106 bits), for rows that cancel.
#pragma once

#include <cmath>

#include "numeric/forced_inline.h"
#include "numeric/wide_float.h"

namespace flexfit::smoother {

// The value is hi + lo with hi = hi + lo rounded to nearest, so hi is also the value rounded to
// double. Only double operations in a fixed order, products split by Dekker (no fused
// multiply-add), so every machine gives the same bits. Each operation is exact but for a few
// units of 2^-106 relative: the bounds Joldes, Muller and Popescu (2017) prove for these
// algorithms are 2 (sum with a double), 3 (sum), 1.5 (product with a double), 7 (product),
// 3.5 (quotient by a double) and 15 (quotient), in units of 2^-106. The range is double's, less
// the top 2^27 (a split of a magnitude beyond 2^996 overflows); below 2^-968 a value keeps fewer
// than 106 bits (its lower part falls among the subnormal numbers). Infinities become NaN.
struct dd {
  double hi, lo;

  dd() = default;
  // Implicit, as for the other floating types: the templates write F x = 0 and 1 / f.
  constexpr dd(double v) : hi(v), lo(0) {}
  constexpr dd(double h, double l) : hi(h), lo(l) {}
  explicit constexpr operator double() const { return hi; }

  friend dd operator-(dd a) { return {-a.hi, -a.lo}; }
  friend dd operator+(dd a, dd b);
  friend dd operator+(dd a, double b);
  friend dd operator+(double a, dd b) { return b + a; }
  friend dd operator-(dd a, dd b) { return a + -b; }
  friend dd operator-(dd a, double b) { return a + -b; }
  friend dd operator-(double a, dd b) { return -b + a; }
  friend dd operator*(dd a, dd b);
  friend dd operator*(dd a, double b);
  friend dd operator*(double a, dd b) { return b * a; }
  friend dd operator/(dd a, dd b);
  friend dd operator/(dd a, double b);
  friend dd operator/(double a, dd b) { return dd(a) / b; }

  // hi decides unless the two are equal; NaN compares false as in double.
  friend bool operator==(dd a, dd b) { return a.hi == b.hi && a.lo == b.lo; }
  friend bool operator<(dd a, dd b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }
  friend bool operator>(dd a, dd b) { return b < a; }
  friend bool operator<=(dd a, dd b) { return a.hi < b.hi || (a.hi == b.hi && a.lo <= b.lo); }
  friend bool operator>=(dd a, dd b) { return b <= a; }
};

namespace dd_detail {

// a + b = s + e exactly (Knuth), for any a, b.
FLEXFIT_FORCED_INLINE inline dd two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b = s + e exactly where |a| >= |b| (Dekker).
FLEXFIT_FORCED_INLINE inline dd fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a = hi + lo with each half of 26 significant bits at most, so their products are exact.
FLEXFIT_FORCED_INLINE inline dd split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b = p + e exactly (Dekker), while a * b neither overflows nor underflows.
FLEXFIT_FORCED_INLINE inline dd two_product(double a, double b) {
  const double p = a * b;
  const dd as = split(a), bs = split(b);
  return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

}  // namespace dd_detail

// Every operation is inlined where optimized (forced_inline.h), whatever else its file holds.
// The algorithms: sum with a double DWPlusFP, sum AccurateDWPlusDW, product with a double
// DWTimesFP1, product DWTimesDW1, quotient by a double DWDivFP1, quotient DWDivDW1 (the
// paper's names). The sloppy sum, whose error grows without bound under cancellation, is not
// used: the rows cancel.
FLEXFIT_FORCED_INLINE inline dd operator+(dd a, double b) {
  const dd s = dd_detail::two_sum(a.hi, b);
  return dd_detail::fast_two_sum(s.hi, a.lo + s.lo);
}

FLEXFIT_FORCED_INLINE inline dd operator+(dd a, dd b) {
  const dd s = dd_detail::two_sum(a.hi, b.hi);
  const dd t = dd_detail::two_sum(a.lo, b.lo);
  const dd v = dd_detail::fast_two_sum(s.hi, s.lo + t.hi);
  return dd_detail::fast_two_sum(v.hi, t.lo + v.lo);
}

FLEXFIT_FORCED_INLINE inline dd operator*(dd a, double b) {
  const dd c = dd_detail::two_product(a.hi, b);
  const dd t = dd_detail::fast_two_sum(c.hi, a.lo * b);
  return dd_detail::fast_two_sum(t.hi, t.lo + c.lo);
}

FLEXFIT_FORCED_INLINE inline dd operator*(dd a, dd b) {
  const dd c = dd_detail::two_product(a.hi, b.hi);
  const double cross = a.hi * b.lo + a.lo * b.hi;
  return dd_detail::fast_two_sum(c.hi, c.lo + cross);
}

FLEXFIT_FORCED_INLINE inline dd operator/(dd a, double b) {
  const double th = a.hi / b;
  const dd p = dd_detail::two_product(th, b);
  const double delta = ((a.hi - p.hi) - p.lo) + a.lo;
  return dd_detail::fast_two_sum(th, delta / b);
}

FLEXFIT_FORCED_INLINE inline dd operator/(dd a, dd b) {
  const double th = a.hi / b.hi;
  const dd r = b * th;
  const dd pi = dd_detail::two_sum(a.hi, -r.hi);
  const double delta = pi.hi + ((pi.lo - r.lo) + a.lo);
  return dd_detail::fast_two_sum(th, delta / b.hi);
}

// Found by argument-dependent lookup from the templates, beside std::abs and wide's.
inline dd abs(dd v) {
  if (v.hi < 0) return -v;
  return v.hi == 0 ? dd(0) : v;  // -0 gives +0, NaN stays NaN
}

// One Newton step from double's correctly rounded root, with the residual v - r^2 formed
// exactly in its leading part: good to a few units of 2^-106. +-0 and +inf give themselves, a
// negative v or NaN gives NaN.
inline dd square_root(dd v) {
  if (!(v.hi > 0)) return v.hi == 0 ? v : dd((v.hi - v.hi) / (v.hi - v.hi));
  if (v.hi - v.hi != 0) return v;  // +inf
  const double r = std::sqrt(v.hi);
  const dd r2 = dd_detail::two_product(r, r);
  const double residual = ((v.hi - r2.hi) - r2.lo) + v.lo;
  return dd_detail::fast_two_sum(r, residual / (2 * r));
}

// v * 2^e, exact while both parts stay normal numbers.
inline dd times_power_of_two(dd v, int e) {
  return {std::ldexp(v.hi, e), std::ldexp(v.lo, e)};
}

template <>
inline dd epsilon_of<dd>() {
  return dd(0x1p-104);
}

}  // namespace flexfit::smoother
