// library_data.h - data sets for the tests of the library's calls.
#pragma once

#include <cmath>
#include <vector>

namespace flexfit::testing {

struct Observations {
  std::vector<double> x, y;
};

// n observations of a wavy curve with deterministic scatter at uneven abscissae in scrambled
// order, every seventh a tie with the one before it; `seed` shifts the curve and the scatter.
inline Observations wavy(int n, unsigned seed) {
  Observations o;
  unsigned s = seed * 2654435761u + 1;
  for (int i = 0; i < n; ++i) {
    s = s * 1103515245u + 12345u;
    const double u = static_cast<double>((s >> 8) & 0xFFFF) / 65536.0 - 0.5;
    const int k = (i * 7919) % n;  // scrambled order (7919 is prime)
    const double x = i % 7 == 6 ? o.x.back() : k + 0.3 * std::sin(1.7 * k + seed);
    o.x.push_back(x);
    o.y.push_back(std::sin(0.2 * x + seed) + 0.3 * u);
  }
  return o;
}

}  // namespace flexfit::testing
