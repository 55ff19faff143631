// local_basis.h - LOCALBASIS: values of the B-splines nonzero on one knot interval.
#pragma once

#include <array>
#include <span>

namespace flexfit::smoother {

// LOCALBASIS: b(1..m) = the values at xi of the m normalized B-splines of order m that are
// nonzero on [t(m), t(m + 1)], from the 2m local knots t(1..2m) (Cox-de Boor recurrence).
// m <= 10 (fixed scratch).
template <class T>
void LOCALBASIS(std::span<const T> t, int m, T xi, std::span<T> b) {
  std::array<T, 10> dr{};
  std::array<T, 10> dl{};
  b[0] = 1;
  for (int j = 1; j <= m - 1; ++j) {
    dr[j - 1] = t[m + j - 1] - xi;
    dl[j - 1] = xi - t[m - j];
    T saved = 0;
    for (int r = 1; r <= j; ++r) {
      const T term = b[r - 1] / (dr[r - 1] + dl[j - r]);
      b[r - 1] = saved + dr[r - 1] * term;
      saved = dl[j - r] * term;
    }
    b[j] = saved;
  }
}

}  // namespace flexfit::smoother
