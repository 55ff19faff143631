// wide_sqrt.h - the correctly rounded square root of wide, and square_root for double and wide.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/wide_float.h"

namespace flexfit::smoother {

namespace wide_sqrt_detail {

using u128 = unsigned __int128;

// 256-bit unsigned integers as (high, low) halves: only what the rounding test needs.
struct U256 {
  u128 hi, lo;
};

inline U256 product(u128 a, u128 b) {
  const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  const u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
  const u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
  const u128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  U256 r;
  r.lo = (mid << 64) | static_cast<std::uint64_t>(p00);
  r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  return r;
}

inline bool less_equal(U256 a, U256 b) {
  return a.hi < b.hi || (a.hi == b.hi && a.lo <= b.lo);
}

}  // namespace wide_sqrt_detail

// sqrt(v) rounded to nearest, as IEEE 754 asks of every square root: the compiler's runtime has
// no binary128 square root, and a library's need not be correctly rounded. +-0 and +inf give
// themselves, a negative v or NaN gives NaN.
inline wide wide_sqrt(wide v) {
  using wide_sqrt_detail::u128;
  using wide_sqrt_detail::U256;
  if (!(v > 0)) return v == 0 ? v : (v - v) / (v - v);  // +-0 stays, negative or NaN: NaN
  if (v - v != 0) return v;                             // +inf
  u128 bits;
  std::memcpy(&bits, &v, sizeof bits);
  const u128 one = static_cast<u128>(1) << 112;
  int exponent = static_cast<int>(bits >> 112) & 0x7fff;
  u128 significand = bits & (one - 1);
  if (exponent == 0) {  // subnormal: normalise
    exponent = 1;
    while ((significand & one) == 0) {
      significand <<= 1;
      --exponent;
    }
  } else {
    significand |= one;
  }
  // v = significand * 2^e with 2^112 <= significand < 2^114 and e even.
  int e = exponent - 16383 - 112;
  if (e & 1) {
    significand <<= 1;
    --e;
  }
  // sqrt(significand * 2^112), in [2^112, 2^113], is the integer s to find: a double guess,
  // two Newton steps in wide (each doubles the bits), then the exact test of rounding to nearest
  // on 4 * significand * 2^112 against (2s - 1)^2 and (2s + 1)^2 (never equal: one is odd).
  const wide scaled = static_cast<wide>(significand) * static_cast<wide>(0x1p-112);  // [1, 4)
  wide r = std::sqrt(static_cast<double>(scaled));
  r = (r + scaled / r) / 2;
  r = (r + scaled / r) / 2;
  u128 s = static_cast<u128>(r * static_cast<wide>(0x1p112));
  const U256 four_n = {significand >> 14, significand << 114};
  while (!less_equal(four_n, wide_sqrt_detail::product(2 * s + 1, 2 * s + 1))) ++s;
  while (!less_equal(wide_sqrt_detail::product(2 * s - 1, 2 * s - 1), four_n)) --s;
  // result = s * 2^(e/2 - 56), s < 2^113 or s = 2^113 (both exact in wide)
  const int scale = e / 2 - 56;
  wide result = static_cast<wide>(s);
  // 2^scale in steps that stay inside double's range; every step is exact.
  int left = scale;
  while (left > 1000) {
    result *= static_cast<wide>(0x1p1000);
    left -= 1000;
  }
  while (left < -1000) {
    result *= static_cast<wide>(0x1p-1000);
    left += 1000;
  }
  return result * static_cast<wide>(std::ldexp(1.0, left));
}

// The correctly rounded square root in the type of the fit.
inline double square_root(double v) {
  return std::sqrt(v);
}
inline wide square_root(wide v) {
  return wide_sqrt(v);
}

}  // namespace flexfit::smoother
