// gauss_nodes.h - GAUSSNODES: the m-point Gauss-Legendre rule on an interval.
#pragma once

#include <cmath>
#include <span>

#include "textio/math_functions.h"

namespace flexfit::smoother {

// GAUSSNODES: nodes(1..m) ascending and weights(1..m) of the m-point Gauss-Legendre rule on
// [a, b], exact for polynomials of degree 2m - 1. Roots come from Newton steps on the
// Legendre recurrence started at the cosine guess.
template <class T>
void GAUSSNODES(int m, T a, T b, std::span<T> nodes, std::span<T> weights) {
  const T xm = (a + b) * T(0.5);
  const T xl = (b - a) * T(0.5);
  const T mt = static_cast<T>(m);
  for (int i = 1; i <= (m + 1) / 2; ++i) {
    T z = static_cast<T>(textio::cosine(static_cast<double>(
        T(3.1415926540000001) * (static_cast<T>(i) - T(0.25)) / (mt + T(0.5)))));
    T pp;
    T z_old;
    do {
      T p1 = 1;
      T p2 = 0;
      for (int j = 1; j <= m; ++j) {
        const T p3 = p2;
        p2 = p1;
        p1 = (static_cast<T>(2 * j - 1) * z * p2 - static_cast<T>(j - 1) * p3) / static_cast<T>(j);
      }
      pp = mt * (z * p1 - p2) / (z * z - 1);
      z_old = z;
      z = z_old - p1 / pp;
    } while (!(std::abs(z - z_old) <= T(3e-14)));
    nodes[i - 1] = xm - xl * z;
    nodes[m - i] = xm + xl * z;
    weights[i - 1] = 2 * xl / ((1 - z * z) * (pp * pp));
    weights[m - i] = weights[i - 1];
  }
}

}  // namespace flexfit::smoother
