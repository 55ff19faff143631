// wide_float.h - the wide floating type of the accurate path, and what std:: lacks for it.
#pragma once

#include <cmath>
#include <limits>

#if !defined(__x86_64__) || !defined(__SIZEOF_FLOAT128__)
#error "the accurate path needs the IEEE binary128 type of x86-64 (__float128)"
#endif

namespace flexfit::smoother {

// IEEE binary128: a 113-bit significand, computed in software by the compiler's runtime, so every
// machine gives the same bits. x87 long double (64 bits) is too narrow for the fits that double
// loses, and double-double too narrow for the derivative step that follows them.
using wide = __float128;

// The numerical templates call abs unqualified: it finds std::abs for the standard types, the
// overload below for wide (a built-in type, so argument-dependent lookup cannot), and the
// multiprecision type's own of a test reference by argument-dependent lookup.
using std::abs;
inline wide abs(wide v) {
  if (v < 0) return -v;
  return v == 0 ? wide(0) : v;  // -0 gives +0, NaN stays NaN
}

// Machine epsilon of a floating type; std::numeric_limits has no entry for wide in ISO C++.
template <class T>
T epsilon_of() {
  return std::numeric_limits<T>::epsilon();
}
template <>
inline wide epsilon_of<wide>() {
  return static_cast<wide>(0x1p-112);
}

}  // namespace flexfit::smoother
