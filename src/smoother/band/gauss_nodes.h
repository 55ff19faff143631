// gauss_nodes.h - GAUSSNODES: the m-point Gauss-Legendre rule on an interval.
#pragma once

#include <array>
#include <span>
#include <tuple>

#include "math/domain_functions.h"
#include "numeric/order_limits.h"
#include "numeric/wide_float.h"

namespace flexfit::smoother {

// Newton's stopping test on the roots. The double figure is the program's own; a wider type
// needs a tighter one, or its nodes would keep double accuracy (Newton doubles the digits per
// step, so the square root of the type's epsilon leaves the last step exact to rounding).
template <class T>
T gauss_newton_tolerance() {
  using std::sqrt;
  return sqrt(epsilon_of<T>());
}
template <>
inline double gauss_newton_tolerance<double>() {
  return 3e-14;
}
template <>
inline wide gauss_newton_tolerance<wide>() {
  return static_cast<wide>(0x1p-56);  // the square root of wide's epsilon 2^-112
}

// The part of the m-point rule that does not depend on the interval: for root i (counted from
// 0, i < (m + 1) / 2) the Legendre root z[i] and scale[i] = (1 - z^2) * pp^2 of its last Newton
// step. Computing it once per order instead of once per interval gives the same bits.
template <class T>
struct UnitGaussRule {
  int m = 0;
  std::array<T, kMaxGaussRoots> z{};
  std::array<T, kMaxGaussRoots> scale{};
};

// The cosine guess that starts Newton's steps for root i (from 1) of the m-point rule, in
// double from the argument formed in T. It depends on T, m and i alone, so each is formed once
// (at the first call, for every order at once): the correctly rounded cosine costs about a
// microsecond, which every ROUGHBAND would otherwise pay for each root.
template <class T>
double gauss_start(int m, int i) {
  constexpr int kRoots = static_cast<int>(std::tuple_size_v<decltype(UnitGaussRule<T>::z)>);
  static const auto starts = [] {
    std::array<std::array<double, kRoots>, 2 * kRoots + 1> table{};
    for (int order = 1; order <= 2 * kRoots; ++order) {
      const T mt = static_cast<T>(order);
      for (int root = 1; root <= (order + 1) / 2; ++root)
        table[order][root - 1] = math::cosine(static_cast<double>(
            T(3.1415926540000001) * (static_cast<T>(root) - T(0.25)) / (mt + T(0.5))));
    }
    return table;
  }();
  return starts[m][i - 1];
}

template <class T>
void unit_gauss_rule(int m, UnitGaussRule<T>& rule) {
  const T mt = static_cast<T>(m);
  rule.m = m;
  for (int i = 1; i <= (m + 1) / 2; ++i) {
    T z = static_cast<T>(gauss_start<T>(m, i));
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
    } while (!(abs(z - z_old) <= gauss_newton_tolerance<T>()));
    rule.z[i - 1] = z;
    rule.scale[i - 1] = (1 - z * z) * (pp * pp);
  }
}

// The rule of `unit` moved onto [a, b]: nodes(1..m) ascending and weights(1..m).
template <class T>
void scaled_gauss_rule(const UnitGaussRule<T>& unit, T a, T b, std::span<T> nodes,
                       std::span<T> weights) {
  const int m = unit.m;
  const T xm = (a + b) * T(0.5);
  const T xl = (b - a) * T(0.5);
  for (int i = 1; i <= (m + 1) / 2; ++i) {
    const T z = unit.z[i - 1];
    nodes[i - 1] = xm - xl * z;
    nodes[m - i] = xm + xl * z;
    weights[i - 1] = 2 * xl / unit.scale[i - 1];
    weights[m - i] = weights[i - 1];
  }
}

// GAUSSNODES: nodes(1..m) ascending and weights(1..m) of the m-point Gauss-Legendre rule on
// [a, b], exact for polynomials of degree 2m - 1. Roots come from Newton steps on the
// Legendre recurrence started at the cosine guess. m <= 10.
template <class T>
void GAUSSNODES(int m, T a, T b, std::span<T> nodes, std::span<T> weights) {
  UnitGaussRule<T> unit;
  unit_gauss_rule<T>(m, unit);
  scaled_gauss_rule<T>(unit, a, b, nodes, weights);
}

}  // namespace flexfit::smoother
