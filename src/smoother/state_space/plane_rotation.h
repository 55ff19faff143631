// plane_rotation.h - the Givens rotation that zeroes one entry against another, lane by lane.
#pragma once

#include "numeric/deep_float.h"
#include "numeric/double_double.h"
#include "numeric/forced_inline.h"
#include "numeric/wide_float.h"
#include "numeric/wide_sqrt.h"
#include "smoother/state_space/state_space_lanes.h"

namespace flexfit::smoother {

// A rotation of a pair (p, q) of rows: p' = c p + s q, q' = c q - s p.
template <class V>
struct PlaneRotation {
  V c, s;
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

// One lane of rotation_zeroing, for values whose squares leave the safe range: the larger of
// the two is factored out first; a = b = 0 gives the identity.
template <class F>
void rotation_lane(F a, F b, F& c, F& s, F& r) {
  const F aa = abs(a), ab = abs(b);
  const F big = aa > ab ? aa : ab;
  if (big == 0) {
    c = 1;
    s = 0;
    r = 0;
    return;
  }
  const F sum = a * a + b * b;
  if (sum >= SquareRange<F>::low() && sum <= SquareRange<F>::high()) {
    r = square_root(sum);
  } else {
    const F ratio = (aa > ab ? ab : aa) / big;
    r = big * square_root(1 + ratio * ratio);
  }
  c = a / r;
  s = b / r;
}

// rotation_zeroing lane by lane, out of line: squares out of range, or both entries 0.
template <class F, class V = LanePair<F>>
[[gnu::noinline, gnu::cold]] PlaneRotation<V> rotation_by_lane(V a, V b, V& r) {
  PlaneRotation<V> g;
  for (int i = 0; i < 2; ++i) {
    F c, s, d;
    rotation_lane<F>(lane(a, i), lane(b, i), c, s, d);
    set_lane(g.c, i, c);
    set_lane(g.s, i, s);
    set_lane(r, i, d);
  }
  return g;
}

// The rotation that takes (a, b) to (r, 0), r = sqrt(a^2 + b^2) >= 0, in each lane.
template <class F, class V = LanePair<F>>
FLEXFIT_FORCED_INLINE inline PlaneRotation<V> rotation_zeroing(V a, V b, V& r) {
  const V sum = a * a + b * b;
  if (both_within(sum, SquareRange<F>::low(), SquareRange<F>::high())) [[likely]] {
    r = square_root(sum);
    const V inv = both(F(1)) / r;
    return {a * inv, b * inv};
  }
  return rotation_by_lane<F>(a, b, r);
}

// (p, q) by the rotation, for one entry of each row.
template <class V>
FLEXFIT_FORCED_INLINE inline void rotate(const PlaneRotation<V>& g, V& p, V& q) {
  const V p0 = p;
  p = g.c * p0 + g.s * q;
  q = g.c * q - g.s * p0;
}

}  // namespace flexfit::smoother
