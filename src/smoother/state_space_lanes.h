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

#include "smoother/wide_float.h"
#include "smoother/wide_sqrt.h"

namespace flexfit::smoother {

// Lanes<F>::type is the pair of F.
template <class F>
struct Lanes;

// Two doubles as GCC's vector type (the register of SSE2's packed operations); DoublePair itself
// carries an aliasing attribute that template arguments drop.
typedef double DoublePair __attribute__((vector_size(16)));

template <>
struct Lanes<double> {
  using type = DoublePair;
};

struct WidePair {
  wide v[2];
  friend WidePair operator+(const WidePair& a, const WidePair& b) {
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1]}};
  }
  friend WidePair operator-(const WidePair& a, const WidePair& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1]}};
  }
  friend WidePair operator*(const WidePair& a, const WidePair& b) {
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1]}};
  }
  friend WidePair operator/(const WidePair& a, const WidePair& b) {
    return {{a.v[0] / b.v[0], a.v[1] / b.v[1]}};
  }
  friend WidePair operator-(const WidePair& a) { return {{-a.v[0], -a.v[1]}}; }
};

template <>
struct Lanes<wide> {
  using type = WidePair;
};

template <class F>
using LanePair = typename Lanes<F>::type;

// Both lanes f; the two lanes a and b; lane i.
inline DoublePair both(double f) {
  return DoublePair{f, f};
}
inline WidePair both(wide f) {
  return {{f, f}};
}
inline DoublePair pair(double a, double b) {
  return DoublePair{a, b};
}
inline WidePair pair(wide a, wide b) {
  return {{a, b}};
}
inline double lane(DoublePair v, int i) {
  return v[i];
}
inline wide lane(const WidePair& v, int i) {
  return v.v[i];
}
inline void set_lane(DoublePair& v, int i, double f) {
  v[i] = f;
}
inline void set_lane(WidePair& v, int i, wide f) {
  v.v[i] = f;
}

// The pair (p[0], p[1]) and back.
inline DoublePair load_pair(const double* p) {
  return _mm_loadu_pd(p);
}
inline WidePair load_pair(const wide* p) {
  return {{p[0], p[1]}};
}
inline void store_pair(double* p, DoublePair v) {
  _mm_storeu_pd(p, v);
}
inline void store_pair(wide* p, const WidePair& v) {
  p[0] = v.v[0];
  p[1] = v.v[1];
}

inline DoublePair square_root(DoublePair v) {
  return _mm_sqrt_pd(v);
}
inline WidePair square_root(const WidePair& v) {
  return {{wide_sqrt(v.v[0]), wide_sqrt(v.v[1])}};
}

// Whether both lanes lie in [low, high] (false for NaN).
inline bool both_within(DoublePair v, double low, double high) {
  return _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(v, both(low)), _mm_cmple_pd(v, both(high)))) == 3;
}
inline bool both_within(const WidePair& v, wide low, wide high) {
  return v.v[0] >= low && v.v[0] <= high && v.v[1] >= low && v.v[1] <= high;
}

}  // namespace flexfit::smoother
