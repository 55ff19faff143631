// state_space_lanes.h - pairs of numbers that go through the state-space kernels side by side.
//
// The forward and the backward filter are two chains of dependent rotations, each step waiting
// on a square root and a division; carried as the two lanes of one value they share every
// instruction, and each hides the other's latency. For double a pair is an SSE2 register
// (baseline x86-64: the same correctly rounded operations as scalar code, two at a time); for
// wide it is two numbers computed one after the other.
#pragma once

#include <emmintrin.h>

#include <cmath>

#include "numeric/forced_inline.h"
#include "numeric/wide_float.h"
#include "numeric/wide_sqrt.h"

namespace flexfit::smoother {

// Lanes<F>::type is the pair of F: a register for double, two numbers for any other type.
template <class F>
struct ScalarPair;
template <class F>
struct Lanes {
  using type = ScalarPair<F>;
};

// Two doubles as GCC's vector type (the register of SSE2's packed operations); DoublePair itself
// carries an aliasing attribute that template arguments drop.
typedef double DoublePair __attribute__((vector_size(16)));

template <>
struct Lanes<double> {
  using type = DoublePair;
};

// Two numbers of a software type (wide, or a multiple-double type), computed one after the
// other.
template <class F>
struct ScalarPair {
  F v[2];
  FLEXFIT_FORCED_INLINE friend ScalarPair operator+(const ScalarPair& a, const ScalarPair& b) {
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1]}};
  }
  FLEXFIT_FORCED_INLINE friend ScalarPair operator-(const ScalarPair& a, const ScalarPair& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1]}};
  }
  FLEXFIT_FORCED_INLINE friend ScalarPair operator*(const ScalarPair& a, const ScalarPair& b) {
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1]}};
  }
  FLEXFIT_FORCED_INLINE friend ScalarPair operator/(const ScalarPair& a, const ScalarPair& b) {
    return {{a.v[0] / b.v[0], a.v[1] / b.v[1]}};
  }
  FLEXFIT_FORCED_INLINE friend ScalarPair operator-(const ScalarPair& a) {
    return {{-a.v[0], -a.v[1]}};
  }
};
using WidePair = ScalarPair<wide>;

template <class F>
using LanePair = typename Lanes<F>::type;

// Both lanes f; the two lanes a and b; lane i.
inline DoublePair both(double f) {
  return DoublePair{f, f};
}
template <class F>
ScalarPair<F> both(F f) {
  return {{f, f}};
}
inline DoublePair pair(double a, double b) {
  return DoublePair{a, b};
}
template <class F>
ScalarPair<F> pair(F a, F b) {
  return {{a, b}};
}
inline double lane(DoublePair v, int i) {
  return v[i];
}
template <class F>
F lane(const ScalarPair<F>& v, int i) {
  return v.v[i];
}
inline void set_lane(DoublePair& v, int i, double f) {
  v[i] = f;
}
template <class F>
void set_lane(ScalarPair<F>& v, int i, F f) {
  v.v[i] = f;
}

// The pair (p[0], p[1]) and back.
inline DoublePair load_pair(const double* p) {
  return _mm_loadu_pd(p);
}
template <class F>
ScalarPair<F> load_pair(const F* p) {
  return {{p[0], p[1]}};
}
inline void store_pair(double* p, DoublePair v) {
  _mm_storeu_pd(p, v);
}
template <class F>
void store_pair(F* p, const ScalarPair<F>& v) {
  p[0] = v.v[0];
  p[1] = v.v[1];
}

inline DoublePair square_root(DoublePair v) {
  return _mm_sqrt_pd(v);
}
template <class F>
ScalarPair<F> square_root(const ScalarPair<F>& v) {
  return {{square_root(v.v[0]), square_root(v.v[1])}};
}

// Whether both lanes lie in [low, high] (false for NaN).
inline bool both_within(DoublePair v, double low, double high) {
  return _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(v, both(low)), _mm_cmple_pd(v, both(high)))) == 3;
}
template <class F>
bool both_within(const ScalarPair<F>& v, F low, F high) {
  return v.v[0] >= low && v.v[0] <= high && v.v[1] >= low && v.v[1] <= high;
}

}  // namespace flexfit::smoother
