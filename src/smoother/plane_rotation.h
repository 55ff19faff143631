// plane_rotation.h - the Givens rotation that zeroes one entry against another, guarded in range.
#pragma once

#include "smoother/deep_float.h"
#include "smoother/double_double.h"
#include "smoother/wide_float.h"
#include "smoother/wide_sqrt.h"

namespace flexfit::smoother {

// A rotation of a pair (p, q) of rows: p' = c p + s q, q' = c q - s p.
template <class F>
struct PlaneRotation {
  F c, s;
};

// Where a^2 + b^2 can be formed without losing digits to overflow or underflow.
template <class F>
struct SquareRange;
template <>
struct SquareRange<double> {
  static constexpr double low() { return 0x1p-960; }
  static constexpr double high() { return 0x1p960; }
};
template <>
struct SquareRange<wide> {
  static constexpr wide low() {
    const wide t = static_cast<wide>(0x1p-1000);
    return t * t * t * t * t * t * t * t * t * t * t * t * t * t * t * t;  // 2^-16000
  }
  static constexpr wide high() { return 1 / low(); }
};
// double's range serves: above 2^-960 the squares keep all their 106 bits, and below 2^960 their
// roots split without overflow.
template <>
struct SquareRange<dd> {
  static constexpr dd low() { return dd(SquareRange<double>::low()); }
  static constexpr dd high() { return dd(SquareRange<double>::high()); }
};
// MPFR's exponents reach past 2^+-10^9: any magnitude the fits meet squares safely.
template <int Bits>
struct SquareRange<FixedMpfr<Bits>> {
  static constexpr FixedMpfr<Bits> low() { return FixedMpfr<Bits>::power_of_two(-1000000); }
  static constexpr FixedMpfr<Bits> high() { return FixedMpfr<Bits>::power_of_two(1000000); }
};

// The rotation that takes (a, b) to (r, 0), r = sqrt(a^2 + b^2) >= 0; b = 0 gives the identity.
// Outside the safe range of the squares the larger of the two is factored out first.
template <class F>
PlaneRotation<F> rotation_zeroing(F a, F b, F& r) {
  if (b == 0) {
    r = a;
    return {F(1), F(0)};
  }
  const F sum = a * a + b * b;
  constexpr F low = SquareRange<F>::low(), high = SquareRange<F>::high();
  if (sum >= low && sum <= high) {
    r = square_root(sum);
  } else {
    const F aa = abs(a), ab = abs(b);
    const F big = aa > ab ? aa : ab;
    const F ratio = (aa > ab ? ab : aa) / big;
    r = big * square_root(1 + ratio * ratio);
  }
  const F inv = 1 / r;
  return {a * inv, b * inv};
}

// (p, q) by the rotation, for one entry of each row.
template <class F>
inline void rotate(const PlaneRotation<F>& g, F& p, F& q) {
  const F p0 = p;
  p = g.c * p0 + g.s * q;
  q = g.c * q - g.s * p0;
}

}  // namespace flexfit::smoother
