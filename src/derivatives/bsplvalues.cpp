// BSPLVALUES: the k B-splines that can be nonzero at a point (Cox-de Boor recurrence).
#include "derivatives/bsplvalues.h"

#include <array>
#include <cstddef>

namespace flexfit::derivatives {

void BSPLVALUES(std::span<const double> t, int k, double x, int left, std::span<double> b) {
  // dr[j-1] = t(left + j) - x and dl[j-1] = x - t(left + 1 - j) in the 1-based numbering,
  // where 1-based left is this left + 1. Not cleared: each element is written before it is read.
  std::array<double, kMaxSplineOrder> dr;
  std::array<double, kMaxSplineOrder> dl;
  const auto knot = [&](int i) { return t[static_cast<std::size_t>(i)]; };
  b[0] = 1.0;
  // Raise the order one step at a time: after step j, b[0..j] are the order-(j+1) values.
  for (int j = 1; j <= k - 1; ++j) {
    dr[j - 1] = knot(left + j) - x;
    dl[j - 1] = x - knot(left + 1 - j);
    double saved = 0.0;
    for (int i = 1; i <= j; ++i) {
      const double term = b[i - 1] / (dr[i - 1] + dl[j - i]);
      b[i - 1] = saved + dr[i - 1] * term;
      saved = dl[j - i] * term;
    }
    b[j] = saved;
  }
}

}  // namespace flexfit::derivatives
